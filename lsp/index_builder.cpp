#include "lsp/index_builder.h"

#include <algorithm>

#include "program/symbol_table.h"

namespace solvane::lsp {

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

void IndexBuilder::declaredFunction(const FunctionDeclaration& declaration) {
  Entity declared;
  declared.name = declaration.function.name;
  declared.nameSpan = lines_.spanOf(declaration.name);
  declared.owner = openBodies_.empty() ? kNoEntity : openBodies_.back();
  const SourceLocation& start =
      declaration.publicKeyword != nullptr ? *declaration.publicKeyword : declaration.funcKeyword;
  declared.declaration = {lines_.spanOf(start).begin, declared.nameSpan.end};
  const int owner = declared.owner;
  const int id = add(std::move(declared), declaration.function);
  (owner == kNoEntity ? index_.topLevel : entity(owner).functions).push_back(id);
  if (declaration.prototype != nullptr) {
    if (const int earlier = entityOf(*declaration.prototype); earlier != kNoEntity) {
      entity(earlier).definition = id;
    }
  }
  functions_.emplace_back(id, &declaration.function);
  occurs(declaration.name, id);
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
                                     int /*index*/, const SourceLocation& name,
                                     const SourceLocation* defaultValue) {
  const int id = addVariable(EntityKind::Parameter, function, parameter.name, name);
  if (id != kNoEntity && defaultValue != nullptr) {
    entity(id).defaultText = std::make_unique<const std::string>(parameter.defaultValue);
  }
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

void IndexBuilder::openedBody(const Definition& function, const SourceLocation& brace,
                              uint32_t /*address*/) {
  const int id = entityOf(function);
  if (id == kNoEntity) return;
  // A body reaches to the end of the text until its ending name is read.
  entity(id).body = Span{lines_.spanOf(brace).begin, lines_.text().size()};
  entity(id).declaration.end = lines_.text().size();
  openBodies_.push_back(id);
}

// The names of the body resolve to the parameters' variables, not to the
// entries of the declaration.
void IndexBuilder::enteredParameter(const Definition& function, int index,
                                    const Definition& variable) {
  const int id = entityOf(function);
  if (id == kNoEntity) return;
  const IdList& parameters = entity(id).parameters;
  if (static_cast<std::size_t>(index) < parameters.size()) {
    entities_[&variable] = parameters[static_cast<std::size_t>(index)];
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

DocumentIndex IndexBuilder::finish() {
  for (const auto& [id, definition] : functions_) {
    Entity& declared = entity(id);
    declared.isPublic = definition->isPublic != 0;
    declared.isPrototype = definition->isPrototype != 0;
    if (declared.isPrototype) declared.body.reset();
  }
  std::stable_sort(
      index_.occurrences.begin(), index_.occurrences.end(),
      [](const Occurrence& a, const Occurrence& b) { return a.span.begin < b.span.begin; });
  return std::move(index_);
}

}  // namespace solvane::lsp
