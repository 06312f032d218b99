// A ScopeLink: the part of a scope that its parent's list of children holds,
// newest first. A scope that ended its function empty leaves only this link
// behind (a folded scope), so that a search by name still meets it where the
// scope stood.
//
// Invariant: a link that is not folded is the base of a Dictionary; a folded
// one has no entries and no children, and its parent is the scope that lists
// it. Links are at least pointer-aligned, so the lowest bit of the word that
// leads to the next sibling is free to mark the link itself as folded.
#pragma once

#include <cstdint>

#include "program/counted_text.h"

namespace solvane {

struct ScopeLink {
  CountedText name;

  ScopeLink* nextSibling() const { return reinterpret_cast<ScopeLink*>(next_ & ~kFoldedBit); }
  void setNextSibling(ScopeLink* sibling) {
    next_ = reinterpret_cast<uintptr_t>(sibling) | (next_ & kFoldedBit);
  }
  bool isFolded() const { return (next_ & kFoldedBit) != 0; }
  void markFolded() { next_ |= kFoldedBit; }

 private:
  static constexpr uintptr_t kFoldedBit = 1;
  uintptr_t next_ = 0;
};
static_assert(alignof(ScopeLink) > 1, "the lowest bit of a link's address is always clear");
static_assert(sizeof(ScopeLink) <= 16, "a program holds one link per function");

}  // namespace solvane
