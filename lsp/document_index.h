// The server's index of one compiled text: every function, parameter, local and
// system function that the text names, and every place where a name declares or
// uses one of them. It is built from what the parser tells a Recorder, and
// it is a copy: it outlives the compilation, whose objects are fresh each time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/text_positions.h"
#include "program/catalogue.h"

namespace solvane::lsp {

enum class EntityKind { Function, Parameter, Local, SystemFunction };

inline constexpr int kNoEntity = -1;

struct Entity {
  EntityKind kind = EntityKind::Function;
  std::string name;
  Span nameSpan;          // the declaring name; empty for a system function
  int owner = kNoEntity;  // the function that declares it, none at the top level
  // Functions: the whole declaration, from "$FUNC" to the ending name (to the
  // name for a prototype), and the body from its "{"; a body that the text left
  // open ends at the end of the text.
  Span declaration;
  std::optional<Span> body;
  bool isPublic = false;
  bool isPrototype = false;
  int definition = kNoEntity;   // of a prototype: the function that gives it its body
  std::vector<int> parameters;  // in declaration order
  std::vector<int> locals;
  std::vector<int> functions;
  // Parameters: the default text, where the declaration gives one.
  std::optional<std::string> defaultText;
  // System functions.
  const SystemFunction* row = nullptr;
};

// A name in the text: a declaration of the entity, or a use of it.
struct Occurrence {
  Span span;
  int entity = kNoEntity;
};

struct DocumentIndex {
  std::vector<Entity> entities;
  std::vector<Occurrence> occurrences;  // in the order of the text
  std::vector<int> topLevel;            // the functions declared outside every body

  // The name by which a function is reached from the top level: "outer@inner".
  std::string qualifiedName(int function) const;
  // The function with a body that has this qualified name, or kNoEntity.
  int definedFunction(std::string_view qualifiedName) const;
  // The name that covers an offset, or that ends right at it, as where the
  // cursor stands after a word; nullptr where there is none.
  const Occurrence* occurrenceAt(std::size_t offset) const;
  // The innermost function whose body holds an offset; kNoEntity at the top level.
  int bodyAt(std::size_t offset) const;
  // The functions declared in a scope: a function's, or the top level for kNoEntity.
  const std::vector<int>& functionsOf(int scope) const;
};

}  // namespace solvane::lsp
