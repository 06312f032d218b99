// A FilteredHashTable: open addressing with linear probing over a power-of-two
// array of slots, like OpenHashTable, with one control byte per slot in an
// array of its own in front of the slots. A search walks the small byte array
// and reads a slot, and whatever the slot leads to, only where the byte matches
// seven bits of the hash it looks for; so a new entry, which matches nothing,
// touches a few bytes and the one slot it fills, not every slot on its way.
//
// Invariants: a control byte is 0 for an empty slot, or else kFullBit with the
// top seven bits of its entry's 32-bit hash; at most kMaxLoadPercent of the
// slots are used, and never all of them, so every probe ends at an empty byte;
// an entry sits at the first free slot at or after its home slot (hash & mask)
// at the time it was placed, and entries are never removed. The table keeps no
// hashes: when it is full, its owner empties it into twice the slots and places
// every entry again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace solvane {

template <typename Slot>
class FilteredHashTable {
 public:
  // The slot whose entry `matches` accepts; or else nullptr, with `vacancy` set
  // to the empty slot where an entry of this hash is to be placed.
  template <typename Matches>
  const Slot* find(uint32_t hash, Matches&& matches, std::size_t& vacancy) const {
    vacancy = 0;
    if (control_.empty()) return nullptr;
    const uint8_t wanted = controlOf(hash);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const uint8_t control = control_[at];
      if (control == wanted && matches(slots_[at])) return &slots_[at];
      if (control == 0) {
        vacancy = at;
        return nullptr;
      }
    }
  }

  // Fills the slot that a find of `hash` gave as its vacancy, when nothing was
  // placed since; the table must not be full.
  void fill(std::size_t vacancy, uint32_t hash, Slot slot) {
    control_[vacancy] = controlOf(hash);
    slots_[vacancy] = slot;
    ++used_;
  }

  // Places an entry that the table does not hold; the table must not be full.
  void place(uint32_t hash, Slot slot) {
    std::size_t at = hash & mask_;
    while (control_[at] != 0) at = (at + 1) & mask_;
    fill(at, hash, slot);
  }

  // Whether the next entry needs room that only growEmpty makes.
  bool full() const { return used_ >= limit_; }
  // Gives up every entry for twice the slots (kFirstCapacity at first), or for
  // as many more as `entries` need, all empty; a table that cannot get them stays
  // as it was.
  void growEmpty(std::size_t entries = 0) {
    std::size_t capacity = control_.empty() ? kFirstCapacity : control_.size() * 2;
    while (limitOf(capacity) < entries) capacity *= 2;
    std::vector<uint8_t> control(capacity);
    // A slot is read only where its control byte says it is filled. Entries
    // land all over the slots at once, so their pages are taken in one go.
    auto slots = std::make_unique_for_overwrite<Slot[]>(capacity);
    platform::takeFreshPages(slots.get(), capacity * sizeof(Slot));
    control_.swap(control);
    slots_ = std::move(slots);
    mask_ = capacity - 1;
    limit_ = limitOf(capacity);
    used_ = 0;
  }

  std::size_t size() const { return used_; }
  std::size_t capacity() const { return control_.size(); }

 private:
  static constexpr std::size_t kFirstCapacity = 16;
  // A probe reads only control bytes on the way, so the table may be as full
  // as one whose slots hold their hashes.
  static constexpr std::size_t kMaxLoadPercent = 75;
  static constexpr uint8_t kFullBit = 0x80;

  static std::size_t limitOf(std::size_t capacity) { return capacity * kMaxLoadPercent / 100; }
  static uint8_t controlOf(uint32_t hash) { return static_cast<uint8_t>(kFullBit | (hash >> 25)); }

  std::vector<uint8_t> control_;
  std::unique_ptr<Slot[]> slots_;
  std::size_t mask_ = 0;
  std::size_t limit_ = 0;  // the number of used slots at which the table is full
  std::size_t used_ = 0;
};

}  // namespace solvane
