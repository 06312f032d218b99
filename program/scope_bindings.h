// ScopeBindings: the open scopes of one name table, a line of scopes from the
// table's outermost scope down to the innermost open one, and for every name of
// the table its binding (see NameBinding): what the newest-first walk from the
// innermost open scope outwards finds. The compiler looks up nearly every name
// from the scope it is compiling in, so such a lookup reads one binding instead
// of walking the scopes; a lookup from any other scope walks them as before.
//
// Invariant: the open scope at position i of the line has depth i, and each is
// the parent of the next, the outermost scope (depth 0) always first. Every
// name's binding is the newest entry of that name in the innermost open scope
// that holds one, with that scope's depth, or empty if no open scope holds one.
// Every open scope but the outermost, which is never closed, has saved, oldest
// first, each binding to an outer scope's entry that one of its entries
// replaced; closing it empties the bindings at its depth and puts those back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "program/name_table.h"

namespace solvane {

struct Definition;
struct Dictionary;

class ScopeBindings {
 public:
  // The line holds `outermost` alone, which owns the name table and has no
  // entries yet.
  explicit ScopeBindings(const Dictionary& outermost);
  ScopeBindings(const ScopeBindings&) = delete;
  ScopeBindings& operator=(const ScopeBindings&) = delete;

  bool isInnermost(const Dictionary& scope) const { return innermost_ == &scope; }

  // Closes and opens scopes until `scope`, whose names are in this table, is the
  // innermost open one. The compiler moves from a scope to a child or back to
  // its parent, so each scope is opened and closed about once.
  void openUpTo(const Dictionary& scope) {
    if (!isInnermost(scope)) moveTo(scope);
  }

  // Closes `scope` and every scope inside it, if it is open: before its storage
  // is released or used for another scope. Not for the outermost scope.
  void closeFrom(const Dictionary& scope);

  // Tells the bindings that `entry` has become the newest entry of `scope`.
  void added(const Dictionary& scope, Definition& entry);

 private:
  struct Saved {
    NameBinding* binding;
    NameBinding old;
  };
  struct OpenScope {
    const Dictionary* scope;
    std::size_t firstSaved;  // its first entry in saved_
  };

  bool isOpen(const Dictionary& scope) const;
  void moveTo(const Dictionary& scope);
  // `scope` is a child of the innermost open scope.
  void open(const Dictionary& scope);
  // Closes the innermost scopes until `count` stay open.
  void keepOpen(std::size_t count);
  void bind(NameBinding& binding, Definition& entry, uint32_t depth);

  std::vector<OpenScope> open_;
  std::vector<Saved> saved_;
  // The scopes that moveTo opens, innermost first; a member to reuse its memory.
  std::vector<const Dictionary*> toOpen_;
  const Dictionary* innermost_;
};

}  // namespace solvane
