// The CONSTANT_POOL: every literal text of a program interned once, known by a
// fixed index. Slot 0 is reserved and empty; indexes follow first appearance.
//
// Invariant: texts_[i] is the text of slot i for every i below count(), and the
// index holds the number of each of slots 1 .. count-1; texts are never moved, changed or removed
// before the pool is destroyed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "program/arena.h"
#include "program/code_buffer.h"
#include "program/code_words.h"
#include "program/counted_text.h"
#include "program/open_hash_table.h"

namespace solvane {

// A slot of the pool as the pool hands it out: its index and its text, which
// the pool holds.
struct Constant {
  int32_t index = -1;
  CountedText text;
};

class ConstantPool {
 public:
  ConstantPool();
  ConstantPool(const ConstantPool&) = delete;
  ConstantPool& operator=(const ConstantPool&) = delete;

  // The slot holding exactly this text, added first if it is new.
  Constant addConstant(std::string_view text);
  std::optional<Constant> findConstant(std::string_view text) const;
  // Readies the index for the constants that a source of this many bytes is
  // likely to hold, so that it need not grow on the way there.
  void expectSourceBytes(uint64_t bytes);
  // A view of the slot's text, which never changes; "Undefined" when out of range.
  std::string_view constantText(uint32_t index) const;
  // An index too large for the operand is left out, never truncated: it lies at
  // or past maxConstants, so the program is refused as too large. Inline, as
  // every literal is emitted here.
  void emitFetchConstant(const Constant& constant, CodeBuffer& code) const {
    const auto index = static_cast<uint32_t>(constant.index);
    code.emit(makeWord(kFetchConstant, index < maxConstants ? index : 0));
  }

  uint32_t count() const { return static_cast<uint32_t>(texts_.size()); }
  // The text of a slot below count(), for as long as the pool lives.
  std::string_view text(uint32_t index) const { return texts_[index]; }
  // More constants, slot 0 included, than an operand can index.
  bool tooLarge() const { return count() > maxConstants; }

  // The most constants a module may hold, so that every index fits an operand;
  // lowered by tests.
  uint32_t maxConstants = kOperandLimit;

 private:
  // A slot of the index is a constant's number; its text is hashed again only
  // when the index grows, which is rare once it is sized for the source, and then
  // by growIndex.
  struct Slots {
    using Slot = uint32_t;
    const std::vector<CountedText>* texts;
    uint64_t hashOf(Slot index) const { return hashText((*texts)[index]); }
    static constexpr std::size_t kMaxLoadPercent = 75;
  };

  // Places every constant but slot 0's again, in an index of twice the slots.
  void growIndex();
  auto matching(std::string_view text) const {
    return [this, text](uint32_t index) {
      const CountedText stored = texts_[index];
      return stored.size() == text.size() && sameBytes(stored.data(), text.data(), text.size());
    };
  }

  Arena storage_;
  std::vector<CountedText> texts_;
  OpenHashTable<Slots> indexOfText_{Slots{&texts_}};
};

}  // namespace solvane
