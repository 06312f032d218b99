// The CONSTANT_POOL: every literal text of a program interned once, known by a
// fixed index. Slot 0 is reserved and empty; indexes follow first appearance.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "program/code_words.h"
#include "program/counted_text.h"
#include "program/open_hash_table.h"
#include "program/text_store.h"

namespace solvane {

class CodeBuffer;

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
  // A view of the slot's text, which never changes; "Undefined" when out of range.
  std::string_view constantText(uint32_t index) const;
  void emitFetchConstant(const Constant& constant, CodeBuffer& code) const;

  uint32_t count() const { return count_; }
  uint32_t capacity() const { return static_cast<uint32_t>(handles_.size()); }
  // The text of a slot below count(), for as long as the pool lives.
  std::string_view text(uint32_t index) const { return texts_.text(handles_[index]); }
  // More constants, slot 0 included, than an operand can index.
  bool tooLarge() const { return count_ > maxConstants; }

  // The most constants a module may hold, so that every index fits an operand;
  // lowered by tests.
  uint32_t maxConstants = kOperandLimit;

 private:
  // The index over the texts of slots 1 .. count-1: each slot of the hash table
  // holds the hash of a constant's text and the handle of its record in the
  // store, which holds the constant's index as its tag, so that a search that
  // finds a constant reads one slot and one record. Handle 0 is slot 0's record,
  // never entered, so it marks an empty slot.
  struct IndexSlots {
    struct Slot {
      uint32_t hash = 0;
      TextStore::Handle handle = 0;
    };
    static bool isEmpty(const Slot& slot) { return slot.handle == 0; }
    static uint64_t hashOf(const Slot& slot) { return slot.hash; }
    static constexpr std::size_t kMaxLoadPercent = 75;
  };

  // Adds a quarter of the capacity, at least one slot.
  void grow();
  auto matching(std::string_view text, uint32_t hash) const {
    return [this, text, hash](const IndexSlots::Slot& slot) {
      return slot.hash == hash && texts_.text(slot.handle) == text;
    };
  }

  Constant constantAt(TextStore::Handle handle) const {
    return {.index = static_cast<int32_t>(texts_.tag(handle)), .text = texts_.text(handle)};
  }

  // The texts of the constants, each tagged with its index; they never move.
  TextStore texts_;
  // `capacity` slots, grown by the pool's own rule; slot i holds the handle of
  // the constant of index i, 0 at and past count.
  std::deque<TextStore::Handle> handles_;
  uint32_t count_ = 1;
  OpenHashTable<IndexSlots> indexOfText_;
};

}  // namespace solvane
