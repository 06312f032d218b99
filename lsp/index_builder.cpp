#include "lsp/index_builder.h"

#include <algorithm>

#include "compiler/keywords.h"

#include "program/symbol_table.h"

namespace solvane::lsp {

namespace {

// The characters that the tokenizer skips between tokens.
bool isSpace(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == 16 || c == 18 || c == ' ';
}

}  // namespace

int IndexBuilder::add(Entity added, const Definition& definition) {
  const int id = static_cast<int>(index_.entities.size());
  index_.entities.push_back(std::move(added));
  entities_[&definition] = id;
  return id;
}

int IndexBuilder::entityOf(const Definition& definition) {
  if (const auto found = entities_.find(&definition); found != entities_.end())
    return found->second;
  if (!definition.isSystem) return kNoEntity;
  Entity system;
  system.kind = EntityKind::SystemFunction;
  system.name = definition.name;
  system.row = findSystemFunction(definition.name);
  return add(std::move(system), definition);
}

void IndexBuilder::occurs(const SourceLocation& where, int id) {
  index_.occurrences.push_back({lines_.spanOf(where), id});
}

void IndexBuilder::declaredFunction(const Definition& function, const Definition* prototype,
                                    const SourceLocation& start, const SourceLocation& name) {
  Entity declared;
  declared.name = function.name;
  declared.nameSpan = lines_.spanOf(name);
  declared.owner = openBodies_.empty() ? kNoEntity : openBodies_.back();
  declared.declaration = {lines_.spanOf(start).begin, declared.nameSpan.end};
  const int owner = declared.owner;
  const int id = add(std::move(declared), function);
  (owner == kNoEntity ? index_.topLevel : entity(owner).functions).push_back(id);
  if (prototype != nullptr) {
    if (const int earlier = entityOf(*prototype); earlier != kNoEntity) {
      entity(earlier).definition = id;
    }
  }
  functions_.emplace_back(id, &function);
  occurs(name, id);
}

int IndexBuilder::addVariable(EntityKind kind, const Definition& function,
                              std::string_view variable, const SourceLocation& name) {
  const int owner = entityOf(function);
  if (owner == kNoEntity) return kNoEntity;
  Entity declared;
  declared.kind = kind;
  declared.name = variable;
  declared.nameSpan = lines_.spanOf(name);
  declared.owner = owner;
  const int id = static_cast<int>(index_.entities.size());
  index_.entities.push_back(std::move(declared));
  (kind == EntityKind::Local ? entity(owner).locals : entity(owner).parameters).push_back(id);
  occurs(name, id);
  return id;
}

void IndexBuilder::declaredParameter(const Definition& function, const NameEntry& parameter,
                                     const SourceLocation& name) {
  const int id = addVariable(EntityKind::Parameter, function, parameter.name, name);
  if (id != kNoEntity) parameters_.emplace_back(id, &parameter);
}

void IndexBuilder::declaredLocal(const Definition& function, const Definition& local,
                                 const SourceLocation& name) {
  if (const int id = addVariable(EntityKind::Local, function, local.name, name); id != kNoEntity) {
    entities_[&local] = id;
  }
}

void IndexBuilder::resolvedName(const Definition& definition, const SourceLocation& name) {
  if (const int id = entityOf(definition); id != kNoEntity) occurs(name, id);
}

// The parameters that the body's names resolve to are the variables of its
// scope, made from the formal parameters' entries in the same order.
void IndexBuilder::openedBody(const Definition& function, const Dictionary& scope,
                              const SourceLocation& brace) {
  const int id = entityOf(function);
  if (id == kNoEntity) return;
  // A body reaches to the end of the text until its ending name is read.
  entity(id).body = Span{lines_.spanOf(brace).begin, lines_.text().size()};
  entity(id).declaration.end = lines_.text().size();
  openBodies_.push_back(id);
  const std::vector<int>& parameters = entity(id).parameters;
  std::size_t position = 0;
  for (const Definition* variable = scope.definitions().head;
       variable != nullptr && position < parameters.size(); variable = variable->next) {
    entities_[variable] = parameters[position++];
  }
}

void IndexBuilder::closedBody(const Definition& function, const SourceLocation& endingName) {
  const int id = entityOf(function);
  if (id == kNoEntity) return;
  const Span ending = lines_.spanOf(endingName);
  if (entity(id).body) entity(id).body->end = ending.end;
  entity(id).declaration.end = ending.end;
  if (!openBodies_.empty() && openBodies_.back() == id) openBodies_.pop_back();
  occurs(endingName, id);
}

std::size_t IndexBuilder::publicStart(std::size_t funcKeyword) const {
  const std::string_view text = lines_.text().substr(0, funcKeyword);
  std::size_t end = text.size();
  while (end > 0 && isSpace(text[end - 1])) --end;
  if (end < kw::kPublic.size() ||
      text.substr(end - kw::kPublic.size(), kw::kPublic.size()) != kw::kPublic) {
    return funcKeyword;
  }
  return end - kw::kPublic.size();
}

bool IndexBuilder::hasDefault(const Span& name) const {
  const std::string_view text = lines_.text();
  std::size_t at = name.end;
  while (at < text.size() && isSpace(text[at])) ++at;
  return at < text.size() && text[at] == '=' && (at + 1 == text.size() || text[at + 1] != '#');
}

DocumentIndex IndexBuilder::finish() {
  for (const auto& [id, definition] : functions_) {
    Entity& declared = entity(id);
    declared.isPublic = definition->isPublic != 0;
    if (declared.isPublic) declared.declaration.begin = publicStart(declared.declaration.begin);
    declared.isPrototype = definition->isPrototype != 0;
    if (declared.isPrototype) declared.body.reset();
  }
  for (const auto& [id, parameter] : parameters_) {
    Entity& declared = entity(id);
    if (hasDefault(declared.nameSpan)) declared.defaultText = std::string(parameter->defaultValue);
  }
  std::stable_sort(
      index_.occurrences.begin(), index_.occurrences.end(),
      [](const Occurrence& a, const Occurrence& b) { return a.span.begin < b.span.begin; });
  return std::move(index_);
}

}  // namespace solvane::lsp
