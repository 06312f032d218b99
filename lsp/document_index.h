// The server's index of one compiled text: every function, parameter, local and
// system function that the text names, and every place where a name declares or
// uses one of them. It is built from what the parser tells a Recorder, and
// it is a copy: it outlives the compilation, whose objects are fresh each time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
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
// order declared. Most functions have no more than two of each, which it holds
// in place; a longer list is held apart.
class IdList {
 public:
  IdList() = default;
  IdList(IdList&& other) noexcept
      : size_(std::exchange(other.size_, 0)),
        inPlace_(other.inPlace_),
        more_(std::move(other.more_)) {}
  IdList& operator=(IdList&& other) noexcept {
    size_ = std::exchange(other.size_, 0);
    inPlace_ = other.inPlace_;
    more_ = std::move(other.more_);
    return *this;
  }

  void push_back(int id);
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  int operator[](std::size_t at) const { return begin()[at]; }
  const int* begin() const { return more_ ? more_->data() : inPlace_.data(); }
  const int* end() const { return begin() + size_; }
  std::reverse_iterator<const int*> rbegin() const { return std::reverse_iterator(end()); }
  std::reverse_iterator<const int*> rend() const { return std::reverse_iterator(begin()); }

 private:
  uint32_t size_ = 0;
  std::array<int, 2> inPlace_{};
  std::unique_ptr<std::vector<int>> more_;  // all of them, once there are more than in place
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

// A name in the text: a declaration of the entity, or a use of it.
struct Occurrence {
  Span span;
  int entity = kNoEntity;
};

// The entities and the names grow in blocks: a vector of them would hold its old
// elements and twice as many new ones at once each time it grew, which for a big
// text is the peak of the server's memory.
struct DocumentIndex {
  std::string_view text;  // the analysis's
  std::deque<Entity> entities;
  std::deque<FunctionParts> functionParts;  // by the functions' details
  std::deque<std::string> defaultTexts;     // by the parameters' details
  std::deque<Occurrence> occurrences;       // in the order of the text
  IdList topLevel;                          // the functions declared outside every body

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
  // cursor stands after a word; nullptr where there is none.
  const Occurrence* occurrenceAt(std::size_t offset) const;
  // The innermost function whose body holds an offset; kNoEntity at the top level.
  int bodyAt(std::size_t offset) const;
  // The functions declared in a scope: a function's, or the top level for kNoEntity.
  const IdList& functionsOf(int scope) const;
};

}  // namespace solvane::lsp
