// OpenHashTable: the one hash table behind the program's indexes, open addressing
// with linear probing over a power-of-two array of slots. A slot is the entry
// itself (a pointer or a small number), so that an index costs a few bytes per
// entry and no allocation of its own. Beside the slots, each has a control
// byte that holds seven bits of its entry's hash, and a search reads a slot,
// and whatever the slot leads to, only where that byte agrees with the hash it
// looks for; so a search meets few entries besides its own, and a new entry
// none at all.
//
// Invariants: a control byte is kEmpty for an empty slot, or else kFullBit with
// seven bits of its entry's hash; at most the traits' share of the slots is in
// use, and never all of them, so every probe sequence ends at an empty slot; an
// entry sits at the first free slot at or after its home slot (hash & mask) at
// the time it was added, and entries are never removed (but for the one that the
// last insert handed out, given back at once), so a search may stop at the
// first empty slot it meets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace solvane {

// The hashes the tables use. A pointer names an interned entry; a text is hashed
// in pieces of eight bytes. Each ends in a multiplication whose high half is folded
// into the low one, so that the low bits, which pick the slot, depend on every
// bit of the input.
inline constexpr uint64_t kHashMultiplier = 0x9e3779b97f4a7c15ULL;

inline uint64_t foldHash(uint64_t product) {
  return product ^ (product >> 32);
}

inline uint64_t hashPointer(const void* pointer) {
  return foldHash(reinterpret_cast<std::uintptr_t>(pointer) * kHashMultiplier);
}

// The last 1 to 8 bytes of a text, taken as one number: two overlapping halves
// for four bytes or more, or else the first, middle and last byte.
inline uint64_t loadTail(const char* bytes, std::size_t length) {
  if (length >= 4) {
    uint32_t low;
    uint32_t high;
    std::memcpy(&low, bytes, 4);
    std::memcpy(&high, bytes + length - 4, 4);
    return (static_cast<uint64_t>(high) << 32) | low;
  }
  return static_cast<uint64_t>(static_cast<unsigned char>(bytes[0])) |
         static_cast<uint64_t>(static_cast<unsigned char>(bytes[length / 2])) << 8 |
         static_cast<uint64_t>(static_cast<unsigned char>(bytes[length - 1])) << 16;
}

// Whether two runs of `length` bytes are the same, compared in pieces of eight
// bytes and then by their tails: names are short, and most differ early.
inline bool sameBytes(const char* left, const char* right, std::size_t length) {
  for (; length >= 8; length -= 8, left += 8, right += 8) {
    uint64_t leftWord;
    uint64_t rightWord;
    std::memcpy(&leftWord, left, 8);
    std::memcpy(&rightWord, right, 8);
    if (leftWord != rightWord) return false;
  }
  return length == 0 || loadTail(left, length) == loadTail(right, length);
}

// A text of more than eight bytes ends with its last eight, which may overlap
// the words hashed before them.
inline uint64_t hashText(std::string_view text) {
  const char* bytes = text.data();
  std::size_t left = text.size();
  uint64_t hash = left * kHashMultiplier;
  if (left > 8) {
    for (; left > 8; left -= 8, bytes += 8) {
      uint64_t word;
      std::memcpy(&word, bytes, 8);
      hash = (hash ^ word) * kHashMultiplier;
      hash ^= hash >> 29;
    }
    bytes -= 8 - left;
    left = 8;
  }
  if (left > 0) hash = (hash ^ loadTail(bytes, left)) * kHashMultiplier;
  return foldHash(hash);
}

// Traits describe the slots:
//   using Slot = ...;                        // trivially copyable
//   uint64_t hashOf(const Slot&) const;      // to place the slots again on growth
//   static constexpr std::size_t kMaxLoadPercent = ...;  // below 100
// A table keeps its traits, so that hashOf may reach what the slots refer to.
template <typename Traits>
class OpenHashTable {
 public:
  using Slot = typename Traits::Slot;

  explicit OpenHashTable(Traits traits = {}) : traits_(traits) {}

  // The slot whose entry `matches` accepts, or nullptr.
  template <typename Matches>
  const Slot* find(uint64_t hash, Matches&& matches) const {
    if (control_.empty()) return nullptr;
    const uint8_t wanted = controlOf(hash);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const uint8_t control = control_[at];
      if (control == wanted && matches(slots_[at])) return &slots_[at];
      if (control == kEmpty) return nullptr;
    }
  }

  // The slot whose entry `matches` accepts, with true; or else an empty slot,
  // now counted as used, with false: the caller fills it at once with an entry
  // of this hash, or gives it back. The reference holds until the next insert.
  template <typename Matches>
  std::pair<Slot&, bool> insert(uint64_t hash, Matches&& matches) {
    if (used_ >= limit_) grow();
    const uint8_t wanted = controlOf(hash);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const uint8_t control = control_[at];
      if (control == wanted && matches(slots_[at])) return {slots_[at], true};
      if (control == kEmpty) {
        control_[at] = wanted;
        ++used_;
        return {slots_[at], false};
      }
    }
  }

  // Empties the slot that the last insert handed out, when the caller cannot
  // fill it: no search has passed over it since, so every probe still ends.
  void giveBack(const Slot& slot) {
    control_[static_cast<std::size_t>(&slot - slots_.get())] = kEmpty;
    --used_;
  }

  // Makes room for `entries` in all, so that the table need not grow on its
  // way there.
  void reserve(std::size_t entries) {
    if (entries < limit_) return;
    std::size_t capacity = kFirstCapacity;
    while (limitOf(capacity) <= entries) capacity *= 2;
    growTo(capacity);
  }

  // Whether the next new entry makes the table grow, for an owner that would
  // rather build the larger table itself.
  bool full() const { return used_ >= limit_; }
  std::size_t size() const { return used_; }
  std::size_t capacity() const { return control_.size(); }

 private:
  static constexpr std::size_t kFirstCapacity = 16;
  static constexpr uint8_t kEmpty = 0;
  static constexpr uint8_t kFullBit = 0x80;

  // Bits 24 to 30 of the hash, which the slot's position does not use in a
  // table of up to 2^24 slots.
  static uint8_t controlOf(uint64_t hash) {
    return static_cast<uint8_t>(kFullBit | ((hash >> 24) & 0x7F));
  }
  static std::size_t limitOf(std::size_t capacity) {
    return capacity * Traits::kMaxLoadPercent / 100;
  }

  void grow() { growTo(control_.empty() ? kFirstCapacity : control_.size() * 2); }

  // A table that cannot get the new slots stays as it was. A slot is read only
  // where its control byte says it is filled.
  void growTo(std::size_t capacity) {
    std::vector<uint8_t> control(capacity, kEmpty);
    auto slots = std::make_unique_for_overwrite<Slot[]>(capacity);
    const std::size_t mask = capacity - 1;
    for (std::size_t old = 0; old < control_.size(); ++old) {
      if (control_[old] == kEmpty) continue;
      const uint64_t hash = traits_.hashOf(slots_[old]);
      std::size_t at = hash & mask;
      while (control[at] != kEmpty) at = (at + 1) & mask;
      control[at] = controlOf(hash);
      slots[at] = slots_[old];
    }
    control_.swap(control);
    slots_ = std::move(slots);
    mask_ = mask;
    limit_ = limitOf(capacity);
  }

  [[no_unique_address]] Traits traits_;
  std::vector<uint8_t> control_;
  std::unique_ptr<Slot[]> slots_;
  std::size_t mask_ = 0;
  std::size_t limit_ = 0;  // the number of used slots at which the table grows
  std::size_t used_ = 0;
};

}  // namespace solvane
