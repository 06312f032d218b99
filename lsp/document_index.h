// The server's index of one compiled text: every function, parameter, local and
// system function that the text names, and every place where a name declares or
// uses one of them. It is built from what the parser tells a Recorder, and
// it is a copy: it outlives the compilation, whose objects are fresh each time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lsp/text_positions.h"
#include "program/catalogue.h"

namespace solvane::lsp {

enum class EntityKind : uint8_t { Function, Parameter, Local, SystemFunction };

inline constexpr int kNoEntity = -1;

// The ids of a function's parameters, locals or nested functions, in the
// order declared: `size` of them in DocumentIndex::listed from `begin`.
struct IdList {
  uint32_t begin = 0;
  uint32_t size = 0;
};

// What only a function has, held apart so that the parameters and the locals,
// most of the entities, go without it.
struct FunctionParts {
  // The whole declaration, from "$FUNC" to the ending name (to the name for a
  // prototype), and the body from its "{"; a body that the text left open ends
  // at the end of the text.
  Span declaration;
  std::optional<Span> body;
  int definition = kNoEntity;  // of a prototype: the function that gives it its body
  IdList parameters;           // in declaration order
  IdList locals;
  IdList functions;
};

inline constexpr uint32_t kNoDetail = UINT32_MAX;

// An entity's name is its declaring name in the analysis's text, which
// outlives the index, or its catalogue row's; what only some kinds have is
// found through `detail`, so that an entity takes 20 bytes (see DocumentIndex).
struct Entity {
  EntityKind kind = EntityKind::Function;
  bool isPublic = false;
  bool isPrototype = false;
  int owner = kNoEntity;  // the function that declares it, none at the top level
  Span nameSpan;          // the declaring name; empty for a system function
  // A function's parts, a system function's row in the catalogue, a
  // parameter's default text, where the declaration gives one.
  uint32_t detail = kNoDetail;
};
static_assert(sizeof(Entity) == 20);

// A name in the text: a declaration of the entity, or a use of it.
struct Occurrence {
  Span span;
  int entity = kNoEntity;
};

// An occurrence as the index holds it. A name is as long as its entity's
// nearly always, so only where it begins is kept, and the end of one that is
// not in DocumentIndex::unlikeEnds.
struct Place {
  uint32_t begin = 0;
  int entity = kNoEntity;
};
static_assert(sizeof(Place) == 8);

// The entities and the names grow in blocks: a vector of them would hold its old
// elements and twice as many new ones at once each time it grew, which for a big
// text is the peak of the server's memory.
struct DocumentIndex {
  std::string_view text;  // the analysis's
  std::deque<Entity> entities;
  std::deque<FunctionParts> functionParts;  // by the functions' details
  std::deque<std::string> defaultTexts;     // by the parameters' details
  std::deque<Place> occurrences;            // in the order of the text
  // The ends of the occurrences whose names are not as long as their
  // entities', by where they begin and their entity.
  std::map<std::pair<uint32_t, int>, uint32_t> unlikeEnds;
  IdList topLevel;          // the functions declared outside every body
  std::vector<int> listed;  // the ids of every IdList, one after another

  std::string_view name(const Entity& entity) const;
  // The parts of a function.
  const FunctionParts& parts(const Entity& function) const {
    return functionParts[function.detail];
  }
  // The row of a system function.
  const SystemFunction& row(const Entity& system) const { return catalogue()[system.detail]; }
  // The default text of a parameter, nullptr where it has none.
  const std::string* defaultText(const Entity& parameter) const {
    return parameter.detail == kNoDetail ? nullptr : &defaultTexts[parameter.detail];
  }

  // The name by which a function is reached from the top level: "outer@inner".
  std::string qualifiedName(int function) const;
  // The function with a body that has this qualified name, or kNoEntity.
  int definedFunction(std::string_view qualifiedName) const;
  // The name that covers an offset, or that ends right at it, as where the
  // cursor stands after a word; nothing where there is none.
  std::optional<Occurrence> occurrenceAt(std::size_t offset) const;
  Occurrence occurrenceOf(const Place& place) const;
  // The innermost function whose body holds an offset; kNoEntity at the top level.
  int bodyAt(std::size_t offset) const;
  std::span<const int> ids(const IdList& list) const {
    return std::span<const int>(listed).subspan(list.begin, list.size);
  }
  // The functions declared in a scope: a function's, or the top level for kNoEntity.
  std::span<const int> functionsOf(int scope) const;
};

}  // namespace solvane::lsp
