// A NameIndex: the newest entry of each name in a list too long to walk, for the
// scopes' definitions and child scopes. Entries carry interned names (see
// NameTable), so a slot is just the entry and the key is its name's address.
//
// Invariant: for every name that an indexed entry has, the index holds the newest
// indexed entry of that name. Nothing is ever taken out of an index: a scope
// that loses an indexed entry builds its index anew.
#pragma once

#include <cstdint>

#include "program/counted_text.h"
#include "program/open_hash_table.h"

namespace solvane {

template <typename Entry>
class NameIndex {
 public:
  // The newest indexed entry whose name is the interned `name`, or nullptr.
  Entry* find(CountedText name) const {
    Entry* const* slot = table_.find(hashPointer(name.data()), sameName(name.data()));
    return slot == nullptr ? nullptr : *slot;
  }

  // `entry` is newer than every indexed entry of its name and replaces it.
  void addNewest(Entry& entry) {
    table_.insert(hashOf(&entry), sameName(entry.name.data())).first = &entry;
  }

  // `entry` is older than every indexed entry of its name, and stays out of
  // reach of the searches if one is indexed already.
  void addOldest(Entry& entry) {
    auto [slot, found] = table_.insert(hashOf(&entry), sameName(entry.name.data()));
    if (!found) slot = &entry;
  }

 private:
  struct Slots {
    using Slot = Entry*;
    static uint64_t hashOf(Slot slot) { return hashPointer(slot->name.data()); }
    static constexpr std::size_t kMaxLoadPercent = 50;
  };

  static uint64_t hashOf(const Entry* entry) { return hashPointer(entry->name.data()); }
  static auto sameName(const char* key) {
    return [key](const Entry* entry) { return entry->name.data() == key; };
  }

  OpenHashTable<Slots> table_;
};

}  // namespace solvane
