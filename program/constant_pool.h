// The CONSTANT_POOL: every literal text of a program interned once, known by a
// fixed index. Slot 0 is reserved and empty; indexes follow first appearance.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "program/code_words.h"

namespace solvane {

class CodeBuffer;

struct Constant {
  char tag[4] = {'C', 'O', 'N', '\0'};
  std::string text;
  int32_t index = -1;
};

class ConstantPool {
 public:
  // Written when the pool is built and read by nothing, like every table's tag.
  char tag[4] = {'c', 'o', 'n', '\0'};

  ConstantPool();

  // The slot holding exactly this text, added first if it is new. The reference
  // stays valid only until the next addConstant.
  const Constant& addConstant(std::string_view text);
  const Constant* findConstant(std::string_view text) const;
  // A view of the slot's text, which never changes; "Undefined" when out of range.
  std::string_view constantText(uint32_t index) const;
  void emitFetchConstant(const Constant& constant, CodeBuffer& code) const;

  uint32_t count() const { return count_; }
  uint32_t capacity() const { return static_cast<uint32_t>(entries_.size()); }
  const std::string& text(uint32_t index) const { return entries_[index].text; }
  // More constants, slot 0 included, than an operand can index.
  bool tooLarge() const { return count_ > maxConstants; }

  // The most constants a module may hold, so that every index fits an operand;
  // lowered by tests.
  uint32_t maxConstants = kOperandLimit;

 private:
  // Adds a quarter of the capacity, at least one slot.
  void grow();

  // `capacity` slots, grown by the pool's own rule. A deque never moves its
  // slots, so the index can view their texts instead of holding copies.
  std::deque<Constant> entries_;
  uint32_t count_ = 1;
  std::unordered_map<std::string_view, uint32_t> indexOfText_;  // slots 1 .. count-1
};

}  // namespace solvane
