// A QualifiedResolution: what the lookup of a qualified name such as "f@x" last
// found, kept with the interned name, so that a repeat use reads it instead of
// searching the scopes that the name reaches through again. A program calls the
// nested functions of earlier functions by such names, and each search would
// go through the scopes of functions compiled long before, and the root's and
// the system dictionary's indexes, again.
//
// Invariant: while `generation` equals the name table's resolution generation,
// `definition` is what the walk of the name from any scope of the tree whose top
// is `top` gives (nullptr included). The generation moves on whenever a scope or
// an entry named like a part of a kept name comes or goes, and when a tree
// below another one is released, so every kept resolution then turns stale. A
// folded scope stands for its parent, which changes no walk, so folding leaves
// the generation as it is.
#pragma once

#include <cstdint>

namespace solvane {

struct Definition;
struct Dictionary;

struct QualifiedResolution {
  const Dictionary* top = nullptr;  // none yet
  Definition* definition = nullptr;
  uint64_t generation = 0;
};

}  // namespace solvane
