/*
 * Answers lookups in the index of a compiled text: what stands at an offset, which body encloses
 * it and what a function is called in full. Entities refer to each other by their positions in
 * `entities`; owner links lead outward to build qualified names, and function lists lead inward to
 * find bodies. Names declared in the script are views into the text, which must outlive them.
 */
#include "lsp/document_index.h"

#include <algorithm>

#include "program/name_table.h"

namespace solvane::lsp {

std::string_view DocumentIndex::name(const Entity& entity) const {
  if (entity.kind == EntityKind::SystemFunction) return row(entity).name;
  return text.substr(entity.nameSpan.begin, entity.nameSpan.end - entity.nameSpan.begin);
}

std::string DocumentIndex::qualifiedName(int function) const {
  std::string qualified(name(entities[static_cast<std::size_t>(function)]));
  for (int owner = entities[static_cast<std::size_t>(function)].owner; owner != kNoEntity;
       owner = entities[static_cast<std::size_t>(owner)].owner) {
    qualified = std::string(name(entities[static_cast<std::size_t>(owner)])) + kQualifierSeparator +
                qualified;
  }
  return qualified;
}

// Prototypes are skipped, and of several definitions with the same qualified name the first in
// `entities` wins.
int DocumentIndex::definedFunction(std::string_view name) const {
  for (std::size_t id = 0; id < entities.size(); ++id) {
    const Entity& entity = entities[id];
    if (entity.kind == EntityKind::Function && !entity.isPrototype &&
        qualifiedName(static_cast<int>(id)) == name) {
      return static_cast<int>(id);
    }
  }
  return kNoEntity;
}

// A place stores only its begin; the end follows from the length of the entity's name unless
// unlikeEnds records another for that begin and entity.
Occurrence DocumentIndex::occurrenceOf(const Place& place) const {
  const auto unlike = unlikeEnds.find({place.begin, place.entity});
  const std::size_t end =
      unlike != unlikeEnds.end()
          ? unlike->second
          : place.begin + name(entities[static_cast<std::size_t>(place.entity)]).size();
  return {{place.begin, end}, place.entity};
}

// The binary search needs `occurrences` sorted by begin.
std::optional<Occurrence> DocumentIndex::occurrenceAt(std::size_t offset) const {
  // The last occurrence that begins at or before the offset, or the one before
  // it when the cursor stands just after a word that another one follows.
  const auto after =
      std::upper_bound(occurrences.begin(), occurrences.end(), offset,
                       [](std::size_t at, const Place& place) { return at < place.begin; });
  if (after == occurrences.begin()) return std::nullopt;
  // With a four-byte name at 10 and the next place at 20, offset 14 still finds the first, and 15
  // finds nothing.
  const Occurrence candidate = occurrenceOf(*(after - 1));
  if (candidate.span.contains(offset) || candidate.span.end == offset) return candidate;
  return std::nullopt;
}

// Each round goes one level deeper, until no function of the scope reached has a body around the
// offset. A body of {10, 30} holds 11 to 30 but not 10.
int DocumentIndex::bodyAt(std::size_t offset) const {
  int scope = kNoEntity;
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (int function : functionsOf(scope)) {
      const std::optional<Span>& body = parts(entities[static_cast<std::size_t>(function)]).body;
      if (body && body->begin < offset && offset <= body->end) {
        scope = function;
        deeper = true;
        break;
      }
    }
  }
  return scope;
}

std::span<const int> DocumentIndex::functionsOf(int scope) const {
  return ids(scope == kNoEntity ? topLevel
                                : parts(entities[static_cast<std::size_t>(scope)]).functions);
}

}  // namespace solvane::lsp
