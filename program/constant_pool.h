// The CONSTANT_POOL: every literal text of a program interned once, known by a
// fixed index. Slot 0 is reserved and empty; indexes follow first appearance.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "program/code_buffer.h"
#include "program/code_words.h"
#include "program/counted_text.h"
#include "program/filtered_hash_table.h"
#include "program/open_hash_table.h"
#include "program/segmented_array.h"
#include "program/text_store.h"

namespace solvane {

// A slot of the pool as the pool hands it out: its index and its text, which
// the pool holds. The pool itself keeps only the texts, known by position.
struct Constant {
  char tag[4] = {'C', 'O', 'N', '\0'};
  int32_t index = -1;
  CountedText text;
};

class ConstantPool {
 public:
  // Written when the pool is built and read by nothing, like every table's tag.
  char tag[4] = {'c', 'o', 'n', '\0'};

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

  uint32_t count() const { return count_; }
  uint32_t capacity() const { return capacity_; }
  // The text of a slot below count(), for as long as the pool lives.
  std::string_view text(uint32_t index) const { return texts_.text(handles_[index]); }
  // More constants, slot 0 included, than an operand can index.
  bool tooLarge() const { return count_ > maxConstants; }

  // The most constants a module may hold, so that every index fits an operand;
  // lowered by tests.
  uint32_t maxConstants = kOperandLimit;

 private:
  // Adds a quarter of the capacity, at least one slot.
  void grow();
  // Places every constant but slot 0's again, in an index of twice the slots,
  // or of more where `constants` need them.
  void growIndex(std::size_t constants = 0);
  auto matching(std::string_view text) const {
    return [this, text](TextStore::Handle handle) {
      const CountedText stored = texts_.text(handle);
      return stored.size() == text.size() && sameBytes(stored.data(), text.data(), text.size());
    };
  }

  Constant constantAt(TextStore::Handle handle) const {
    return {.index = static_cast<int32_t>(texts_.tag(handle)), .text = texts_.text(handle)};
  }

  // The texts of the constants, each tagged with its index; they never move.
  TextStore texts_;
  // Where the record of each index below count is, slot 0's included; a grown
  // index hashes the texts again, as growth is rare once the index is sized for
  // the source.
  SegmentedArray<TextStore::Handle> handles_;
  uint32_t count_ = 1;
  // The size that the pool's own rule of growth has reached; at least count.
  uint32_t capacity_;
  // The index over the texts of slots 1 .. count-1: each slot holds the handle
  // of a constant's record, which holds the constant's index as its tag, so a
  // search that finds a constant reads one control byte, one slot and one record.
  FilteredHashTable<TextStore::Handle> indexOfText_;
};

}  // namespace solvane
