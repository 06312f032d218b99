// The NameTable: every name that the symbol tables hold, stored once. Scopes
// compare and hash names by the address of that one copy, so a search through
// them never compares text.
//
// Invariant: for each text there is at most one interned copy, and it stays at
// its address for as long as the table lives; two interned names are the same
// text exactly when their data pointers are equal.
#pragma once

#include <cstdint>
#include <string_view>

#include "program/arena.h"
#include "program/open_hash_table.h"

namespace solvane {

// Splits a qualified name such as "f@g@x" into the scopes it reaches through.
inline constexpr char kQualifierSeparator = '@';

class NameTable {
 public:
  // The interned copy of `text`, made on first use.
  std::string_view intern(std::string_view text);
  // The interned copy, or a view with a null data pointer when `text` was never
  // interned (and so is the name of nothing).
  std::string_view find(std::string_view text) const;

  std::size_t size() const { return table_.size(); }

  // Whether an interned name holds the qualifier separator "@", known without a
  // scan of its text.
  static bool isQualified(std::string_view interned) {
    return (reinterpret_cast<const Record*>(interned.data()) - 1)->qualified;
  }

 private:
  // Each name is stored as this header, then its bytes and a zero byte.
  struct Record {
    uint32_t hash;
    uint32_t length : 31;
    uint32_t qualified : 1;
    std::string_view text() const { return {reinterpret_cast<const char*>(this + 1), length}; }
  };
  struct Slots {
    using Slot = const Record*;
    static bool isEmpty(Slot slot) { return slot == nullptr; }
    static uint64_t hashOf(Slot slot) { return slot->hash; }
    static constexpr std::size_t kMaxLoadPercent = 50;
  };

  static auto matching(std::string_view text, uint32_t hash) {
    return [text, hash](const Record* record) {
      return record->hash == hash && record->text() == text;
    };
  }

  Arena arena_;
  OpenHashTable<Slots> table_;
};

}  // namespace solvane
