// FunctionIndex: the bare name of the user function whose first word is at an
// address, for the labels of the listing and the names that its calls show.
//
// Invariant: entries_ is sorted by address and holds one entry per address.
// Where several functions claim one address (only a damaged tree has that), the
// entry is the one that the scope walk of the entry-point table meets first.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "program/symbol_table.h"

namespace solvane {

class FunctionIndex {
 public:
  // Just the function, whose value is its address: a listing of a program of
  // small functions holds one entry per function.
  struct Entry {
    const Definition* function;
  };

  explicit FunctionIndex(const Dictionary& root);

  // The name of the function that starts at `address`; empty if none does.
  std::string_view nameAt(uint32_t address) const;
  // Every entry, lowest address first.
  std::span<const Entry> entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// The name that a function entry shows, and the address of its first word.
std::string_view nameOf(const FunctionIndex::Entry& entry);
inline uint32_t addressOf(const FunctionIndex::Entry& entry) {
  return static_cast<uint32_t>(entry.function->value);
}

}  // namespace solvane
