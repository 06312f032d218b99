// A ScopeLink: the part of a scope that its parent's list of children holds,
// newest first. A scope that ended its function empty leaves only this link
// behind (a folded scope), so that a search by name still meets it where the
// scope stood.
//
// Invariant: a link whose tag is kScopeTag is the base of a Dictionary; one
// whose tag is kFoldedScopeTag is a folded scope, which has no entries and no
// children, and whose parent is the scope that lists it.
#pragma once

#include <cstdint>

#include "program/counted_text.h"

namespace solvane {

inline constexpr char kScopeTag[4] = {'d', 'i', 'c', '\0'};
inline constexpr char kFoldedScopeTag[4] = {'f', 'l', 'd', '\0'};

struct ScopeLink {
  char tag[4] = {kScopeTag[0], kScopeTag[1], kScopeTag[2], kScopeTag[3]};
  uint32_t childCount = 0;  // of a Dictionary; a folded scope has none
  CountedText name;
  ScopeLink* nextSibling = nullptr;

  bool isFolded() const { return tag[0] == kFoldedScopeTag[0]; }
};
static_assert(sizeof(ScopeLink) <= 24, "a program holds one link per function");

}  // namespace solvane
