/*
 * Turns the parser's callbacks into a DocumentIndex: declarations append entities, and the names
 * read append occurrences. `entities_` maps the compilation's definitions to entity ids, which is
 * how a later callback finds what an earlier one added. openedBody and closedBody bracket a body,
 * and the variables mapped in between leave the map at its close. finish() comes last: it reads
 * the functions' final flags, lays out the id lists, orders the occurrences and moves the index
 * out, so it serves only once.
 */
#include "lsp/index_builder.h"

#include <algorithm>

#include "program/symbol_table.h"

namespace solvane::lsp {

// An id is the entity's position in `entities`, so ids rise in the order of adding, on which
// listIds relies.
int IndexBuilder::add(const Entity& added, const Definition& definition) {
  const int id = static_cast<int>(index_.entities.size());
  index_.entities.push_back(added);
  entities_[&definition] = id;
  return id;
}

int IndexBuilder::entityOf(const Definition& definition) {
  if (const auto found = entities_.find(&definition); found != entities_.end())
    return found->second;
  // A definition that is neither mapped nor a system function has no entity, and callers must test
  // for kNoEntity before they use the id.
  if (!definition.isSystem) return kNoEntity;
  Entity system;
  system.kind = EntityKind::SystemFunction;
  const SystemFunction* row = findSystemFunction(definition.name);
  if (row == nullptr) return kNoEntity;
  // The row's distance from the first one: the fourth row gives 3, the subscript that
  // DocumentIndex::row uses.
  system.detail = static_cast<uint32_t>(row - catalogue().data());
  return add(system, definition);
}

FunctionParts* IndexBuilder::partsOf(int id) {
  if (id == kNoEntity || entity(id).kind != EntityKind::Function) return nullptr;
  return &index_.functionParts[entity(id).detail];
}

// Needs an entity already added with its name, whose length is compared here. A name from 40 to 45
// with a five-byte entity name is kept as its begin alone; one from 40 to 47 also stores the end
// 47 under {40, id}.
void IndexBuilder::occurs(const SourceLocation& where, int id) {
  const Span span = lines_.spanOf(where);
  index_.occurrences.push_back({span.begin, id});
  if (span.end - span.begin != index_.name(entity(id)).size()) {
    index_.unlikeEnds[{span.begin, id}] = span.end;
  }
}

void IndexBuilder::declaredFunction(const FunctionDeclaration& declaration) {
  Entity declared;
  declared.nameSpan = lines_.spanOf(declaration.name);
  // The innermost open body owns what is declared in it.
  declared.owner = openBodies_.empty() ? kNoEntity : openBodies_.back();
  const SourceLocation& start =
      declaration.publicKeyword != nullptr ? *declaration.publicKeyword : declaration.funcKeyword;
  // Taken before the parts are appended: with 3 present, the detail is 3 and the new parts land
  // there. Their end at the name is final for a prototype; openedBody and closedBody move it for a
  // body.
  declared.detail = static_cast<uint32_t>(index_.functionParts.size());
  index_.functionParts.emplace_back().declaration = {lines_.spanOf(start).begin,
                                                     declared.nameSpan.end};
  const int id = add(declared, declaration.function);
  declaring_ = id;
  declaringParameters_.clear();
  // The link is written on the earlier entity, and a later declaration that names the same
  // prototype replaces it.
  if (declaration.prototype != nullptr) {
    if (FunctionParts* earlier = partsOf(entityOf(*declaration.prototype))) {
      earlier->definition = id;
    }
  }
  // The flags are left for finish(), so the definition must live until then.
  functions_.emplace_back(id, &declaration.function);
  occurs(declaration.name, id);
}

int IndexBuilder::addVariable(EntityKind kind, const Definition& function,
                              const SourceLocation& name) {
  const int owner = entityOf(function);
  FunctionParts* const parts = partsOf(owner);
  if (parts == nullptr) return kNoEntity;
  Entity declared;
  declared.kind = kind;
  declared.nameSpan = lines_.spanOf(name);
  declared.owner = owner;
  const int id = static_cast<int>(index_.entities.size());
  // Not through add(): the definitions that a body's names resolve to are mapped by addBodyName,
  // so that closedBody can remove them.
  index_.entities.push_back(declared);
  if (kind == EntityKind::Parameter && owner == declaring_) declaringParameters_.push_back(id);
  occurs(name, id);
  return id;
}

void IndexBuilder::declaredParameter(const Definition& function, const NameEntry& parameter,
                                     int /*index*/, const SourceLocation& name,
                                     const SourceLocation* defaultValue) {
  const int id = addVariable(EntityKind::Parameter, function, name);
  if (id != kNoEntity && defaultValue != nullptr) {
    // Without a default the detail stays kNoDetail, which defaultText() answers with nullptr.
    entity(id).detail = static_cast<uint32_t>(index_.defaultTexts.size());
    index_.defaultTexts.emplace_back(parameter.defaultValue);
  }
}

void IndexBuilder::declaredLocal(const Definition& function, const Definition& local,
                                 const SourceLocation& name) {
  if (const int id = addVariable(EntityKind::Local, function, name); id != kNoEntity) {
    addBodyName(local, id);
  }
}

// Call this only after openedBody has noted where the body's names start; a variable added earlier
// would stay mapped when that body closes.
void IndexBuilder::addBodyName(const Definition& variable, int id) {
  entities_[&variable] = id;
  bodyNames_.push_back(&variable);
}

void IndexBuilder::resolvedName(const Definition& definition, const SourceLocation& name) {
  if (const int id = entityOf(definition); id != kNoEntity) occurs(name, id);
}

void IndexBuilder::openedBody(const Definition& function, const SourceLocation& brace,
                              uint32_t /*address*/) {
  const int id = entityOf(function);
  FunctionParts* const parts = partsOf(id);
  if (parts == nullptr) return;
  // A body reaches to the end of the text until its ending name is read.
  parts->body = Span{lines_.spanOf(brace).begin, lines_.text().size()};
  parts->declaration.end = lines_.text().size();
  openBodies_.push_back(id);
  // Pushed and popped together with `openBodies_`. If the outer body has noted 5 names, the inner
  // one starts at 5, and its close erases from there on and keeps the first 5.
  bodyStarts_.push_back(bodyNames_.size());
}

// The names of the body resolve to the parameters' variables, not to the
// entries of the declaration.
void IndexBuilder::enteredParameter(const Definition& function, int index,
                                    const Definition& variable) {
  // Parameters are collected only for the function declared last, so its body must enter them
  // before another function is declared.
  if (entityOf(function) != declaring_) return;
  if (static_cast<std::size_t>(index) < declaringParameters_.size()) {
    addBodyName(variable, declaringParameters_[static_cast<std::size_t>(index)]);
  }
}

void IndexBuilder::closedBody(const Definition& function, const SourceLocation& endingName) {
  const int id = entityOf(function);
  FunctionParts* const parts = partsOf(id);
  if (parts == nullptr) return;
  const Span ending = lines_.spanOf(endingName);
  if (parts->body) parts->body->end = ending.end;
  parts->declaration.end = ending.end;
  if (!openBodies_.empty() && openBodies_.back() == id) {
    openBodies_.pop_back();
    // The entries are erased before the resize, which drops the pointers that find them.
    for (std::size_t at = bodyStarts_.back(); at < bodyNames_.size(); ++at) {
      entities_.erase(bodyNames_[at]);
    }
    bodyNames_.resize(bodyStarts_.back());
    bodyStarts_.pop_back();
  }
  // The ending name counts as an occurrence, so a hover over it finds the function.
  occurs(endingName, id);
}

IdList* IndexBuilder::listOf(const Entity& listed) {
  if (listed.kind == EntityKind::SystemFunction) return nullptr;
  if (listed.owner == kNoEntity) return &index_.topLevel;
  // An owner is a function in every case, taken from `openBodies_` or checked by addVariable, so
  // its detail leads to parts.
  FunctionParts& owner = index_.functionParts[entity(listed.owner).detail];
  switch (listed.kind) {
    case EntityKind::Function:
      return &owner.functions;
    case EntityKind::Parameter:
      return &owner.parameters;
    case EntityKind::Local:
      return &owner.locals;
    case EntityKind::SystemFunction:
      break;
  }
  return nullptr;
}

// Every entity but a system function is in the list of its kind of the
// function that declares it, or at the top level, and each list holds its ids
// in the order declared, which is theirs: so the lists are counted, given
// their places one after another, and filled, in one vector of the final size.
void IndexBuilder::listIds() {
  std::size_t total = 0;
  for (const Entity& each : index_.entities) {
    if (IdList* list = listOf(each)) ++list->size;
  }
  // With 2 top-level functions and then a function of 3 parameters and 1 local, the lists begin at
  // 0, 2 and 5, and its nested functions at 6. The size returns to 0 to serve as the fill position
  // below, and ends as the count again.
  const auto place = [&total](IdList& list) {
    list.begin = static_cast<uint32_t>(total);
    total += list.size;
    list.size = 0;
  };
  place(index_.topLevel);
  for (FunctionParts& parts : index_.functionParts) {
    place(parts.parameters);
    place(parts.locals);
    place(parts.functions);
  }
  index_.listed.resize(total);
  for (std::size_t id = 0; id < index_.entities.size(); ++id) {
    if (IdList* list = listOf(index_.entities[id])) {
      index_.listed[list->begin + list->size++] = static_cast<int>(id);
    }
  }
}

DocumentIndex IndexBuilder::finish() {
  for (const auto& [id, definition] : functions_) {
    Entity& declared = entity(id);
    declared.isPublic = definition->isPublic != 0;
    declared.isPrototype = definition->isPrototype != 0;
    // A body noted for a function that is still a prototype at the end is dropped, so that no
    // prototype has one.
    if (declared.isPrototype) index_.functionParts[declared.detail].body.reset();
  }
  listIds();
  // The names come mostly in the order of the text; a sort would take a buffer
  // of half of them even then.
  const auto before = [](const Place& a, const Place& b) { return a.begin < b.begin; };
  if (!std::is_sorted(index_.occurrences.begin(), index_.occurrences.end(), before)) {
    // Stable, so occurrences with the same begin keep the order in which they were told.
    std::stable_sort(index_.occurrences.begin(), index_.occurrences.end(), before);
  }
  return std::move(index_);
}

}  // namespace solvane::lsp
