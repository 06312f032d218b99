// The server's index of one compiled text: every function, parameter, local and
// system function that the text names, and every place where a name declares or
// uses one of them. It is built from what the parser tells a Recorder, and
// it is a copy: it outlives the compilation, whose objects are fresh each time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/text_positions.h"
#include "program/catalogue.h"

namespace solvane::lsp {

enum class EntityKind : uint8_t { Function, Parameter, Local, SystemFunction };

inline constexpr int kNoEntity = -1;

// The ids of a function's parameters, locals or nested functions, held apart
// so that the many entities that have none of them take one pointer for each.
class IdList {
 public:
  void push_back(int id) {
    if (!ids_) ids_ = std::make_unique<std::vector<int>>();
    ids_->push_back(id);
  }
  std::size_t size() const { return ids_ ? ids_->size() : 0; }
  bool empty() const { return size() == 0; }
  int operator[](std::size_t at) const { return (*ids_)[at]; }
  const int* begin() const { return ids_ ? ids_->data() : nullptr; }
  const int* end() const { return ids_ ? ids_->data() + ids_->size() : nullptr; }
  std::reverse_iterator<const int*> rbegin() const { return std::reverse_iterator(end()); }
  std::reverse_iterator<const int*> rend() const { return std::reverse_iterator(begin()); }

 private:
  std::unique_ptr<std::vector<int>> ids_;
};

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
  int definition = kNoEntity;  // of a prototype: the function that gives it its body
  IdList parameters;           // in declaration order
  IdList locals;
  IdList functions;
  // Parameters: the default text, where the declaration gives one; held apart,
  // as few entities have one.
  std::unique_ptr<const std::string> defaultText;
  // System functions.
  const SystemFunction* row = nullptr;
};

// A name in the text: a declaration of the entity, or a use of it.
struct Occurrence {
  Span span;
  int entity = kNoEntity;
};

// The entities grow in blocks: a vector of them would hold its old elements and
// twice as many new ones at once each time it grew, which for a big text is the
// peak of the server's memory.
struct DocumentIndex {
  std::deque<Entity> entities;
  std::vector<Occurrence> occurrences;  // in the order of the text
  IdList topLevel;                      // the functions declared outside every body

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
  const IdList& functionsOf(int scope) const;
};

}  // namespace solvane::lsp
