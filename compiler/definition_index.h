// A recorder's records of the compilation's definitions, by their addresses:
// an open-addressing table, as nearly every name that a source resolves is
// looked up in one, and a node per entry would cost an allocation each. Its
// entries can be erased, so that a table of what is open stays as small as the
// most that is open at once.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace solvane {

struct Definition;

class DefinitionIndex {
 public:
  static constexpr int kNone = -1;

  // The record of `definition`, or kNone.
  int find(const Definition* definition) const {
    if (slots_.empty()) return kNone;
    for (std::size_t slot = first(definition);; slot = (slot + 1) & mask()) {
      if (slots_[slot].definition == definition) return slots_[slot].record;
      if (slots_[slot].definition == nullptr) return kNone;
    }
  }

  // Sets the record of `definition`, over any it had.
  void set(const Definition* definition, int record) {
    if ((count_ + 1) * 4 > slots_.size() * 3) grow();
    std::size_t slot = first(definition);
    while (slots_[slot].definition != nullptr && slots_[slot].definition != definition) {
      slot = (slot + 1) & mask();
    }
    if (slots_[slot].definition == nullptr) ++count_;
    slots_[slot] = {definition, record};
  }

  // Erases the record of `definition`, if it has one. The entries after it in
  // its run move back into the hole where their probe would pass it, so that
  // no search stops short of them.
  void erase(const Definition* definition) {
    if (slots_.empty()) return;
    std::size_t hole = first(definition);
    while (slots_[hole].definition != definition) {
      if (slots_[hole].definition == nullptr) return;
      hole = (hole + 1) & mask();
    }
    for (std::size_t slot = (hole + 1) & mask(); slots_[slot].definition != nullptr;
         slot = (slot + 1) & mask()) {
      // The distance from the entry's home to the hole and to the entry itself.
      const std::size_t home = first(slots_[slot].definition);
      if (((hole - home) & mask()) < ((slot - home) & mask())) {
        slots_[hole] = slots_[slot];
        hole = slot;
      }
    }
    slots_[hole] = Slot{};
    --count_;
  }

 private:
  struct Slot {
    const Definition* definition = nullptr;
    int record = kNone;
  };

  std::size_t mask() const { return slots_.size() - 1; }
  // Fibonacci hashing: the top bits of the product, as the addresses' low bits
  // are alike.
  std::size_t first(const Definition* definition) const {
    const uint64_t product = reinterpret_cast<uintptr_t>(definition) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(product >> (64 - std::countr_zero(slots_.size())));
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? kFirstSize : old.size() * 2, Slot{});
    count_ = 0;
    for (const Slot& slot : old) {
      if (slot.definition != nullptr) set(slot.definition, slot.record);
    }
  }

  static constexpr std::size_t kFirstSize = 1024;
  // A power of two of them, at most three quarters in use: a source's every
  // function may have an entry, and a search, nearly always for an entry that
  // is there, passes few others at that load.
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace solvane
