#include "program/scope_bindings.h"

#include "program/symbol_table.h"

namespace solvane {

ScopeBindings::ScopeBindings(const Dictionary& outermost)
    : open_{{&outermost, 0}}, innermost_(&outermost) {}

bool ScopeBindings::isOpen(const Dictionary& scope) const {
  return scope.depth < open_.size() && open_[scope.depth].scope == &scope;
}

// The outermost scope is always open, so the climb from `scope` ends at an open
// scope; the scopes inside that one are closed, and those on the way to `scope`
// opened.
void ScopeBindings::moveTo(const Dictionary& scope) {
  toOpen_.clear();
  const Dictionary* ancestor = &scope;
  for (; !isOpen(*ancestor); ancestor = ancestor->parent) toOpen_.push_back(ancestor);
  keepOpen(ancestor->depth + 1);
  for (auto each = toOpen_.rbegin(); each != toOpen_.rend(); ++each) open(**each);
}

// The entries come newest first, and the scope's newest entry of a name is the
// one to bind: a binding at the scope's own depth was made by a newer one, as
// every binding lay outside the scope before it opened.
void ScopeBindings::open(const Dictionary& scope) {
  open_.push_back({&scope, saved_.size()});
  innermost_ = &scope;
  for (Definition* entry = scope.definitions().head; entry != nullptr; entry = entry->next) {
    NameBinding& binding = NameTable::bindingOf(entry->name);
    if (binding.depth != scope.depth) bind(binding, *entry, scope.depth);
  }
}

void ScopeBindings::keepOpen(std::size_t count) {
  while (open_.size() > count) {
    const OpenScope& closing = open_.back();
    // Every binding at the closing scope's depth was made by one of its entries.
    for (Definition* entry = closing.scope->definitions().head; entry != nullptr;
         entry = entry->next) {
      NameBinding& binding = NameTable::bindingOf(entry->name);
      if (binding.depth == closing.scope->depth) binding = {};
    }
    const std::size_t firstSaved = closing.firstSaved;
    while (saved_.size() > firstSaved) {
      *saved_.back().binding = saved_.back().old;
      saved_.pop_back();
    }
    open_.pop_back();
  }
  innermost_ = open_.back().scope;
}

void ScopeBindings::closeFrom(const Dictionary& scope) {
  if (isOpen(scope)) keepOpen(scope.depth);
}

// An entry of an open scope with open scopes inside it would have to be saved in
// the middle of the line, and those scopes may hide its name or have saved the
// binding it replaces; closing them, for the next lookup from them to open them
// again, keeps the line in order. The outermost scope's entries, which
// nothing saves, are spared this while no inner scope holds their name: they
// are the system functions that a lookup from deep inside imports.
void ScopeBindings::added(const Dictionary& scope, Definition& entry) {
  if (!isOpen(scope)) return;  // its entries are bound when it opens
  NameBinding& binding = NameTable::bindingOf(entry.name);
  if (!isInnermost(scope) && (scope.depth != 0 || binding.depth != 0)) keepOpen(scope.depth + 1);
  bind(binding, entry, scope.depth);
}

// Only a binding to an outer scope's entry is saved: one that was empty, or made
// at this depth, is emptied when the scope closes. A scope that defines many
// names which nothing outside it holds, as the global scope does, so saves none.
void ScopeBindings::bind(NameBinding& binding, Definition& entry, uint32_t depth) {
  if (depth != 0 && binding.definition != nullptr && binding.depth != depth) {
    saved_.push_back({&binding, binding});
  }
  binding = {&entry, depth};
}

}  // namespace solvane
