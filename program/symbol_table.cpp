#include "program/symbol_table.h"

#include <memory>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "program/arena.h"
#include "program/catalogue.h"
#include "program/code_words.h"
#include "program/name_index.h"
#include "program/name_table.h"
#include "program/scope_bindings.h"

namespace solvane {

namespace {

constexpr const char* kLinkedDefinitionMessage = "DEFINITION destructor error";
constexpr char kSystemParameterLetter = 'a';

ScopeLink* walkChildren(ScopeLink* from, CountedText interned) {
  for (ScopeLink* child = from; child != nullptr; child = child->nextSibling()) {
    if (child->name.data() == interned.data()) return child;
  }
  return nullptr;
}

}  // namespace

// Storage

// A list of up to this many entries is walked; a longer one gets an index. Most
// scopes hold a few parameters and locals, for which a walk that compares
// addresses is as fast as a hash and costs no memory.
constexpr uint32_t kWalkLimit = 16;

// The indexes of one scope, each built by the first search that finds its list
// longer than the walk limit: the lookups from the open scopes read the names'
// bindings instead of searching, most programs never search a scope's children,
// and a scope per function makes the root's lists as long as the program. Once
// built, a definition goes into the index as it is added. A child goes in only
// when the next one arrives, and a search tries the newest child before the
// index: the compiler discards a scope right after adding it, so unlinking that
// scope leaves the index as it is.
struct ScopeIndex {
  explicit ScopeIndex(SymbolStore& treeStore) : store(treeStore) {}

  SymbolStore& store;
  NameIndex<Definition> definitions;
  NameIndex<ScopeLink> children;
  bool definitionsIndexed = false;
  bool childrenIndexed = false;
};

// What a tree of scopes is made of, owned by its top scope: an arena for the
// entries and child scopes, the indexes of the scopes that outgrew a walk (and
// the empty one of every other scope, which is never built), and the name
// table and its bindings, the tree's own or the ones of the chain above its top,
// together with the parentless scope that owns them.
struct SymbolStore {
  SymbolStore(Dictionary& topScope, Dictionary* parentScope)
      : top(topScope),
        outermost(parentScope == nullptr ? topScope : parentScope->outermost()),
        ownNames(parentScope == nullptr ? std::make_unique<NameTable>() : nullptr),
        names(parentScope == nullptr ? *ownNames : parentScope->names()),
        ownBindings(parentScope == nullptr ? std::make_unique<ScopeBindings>(topScope) : nullptr),
        bindings(parentScope == nullptr ? *ownBindings : parentScope->bindings()) {}

  const Dictionary& top;
  Dictionary& outermost;
  std::unique_ptr<NameTable> ownNames;
  NameTable& names;
  std::unique_ptr<ScopeBindings> ownBindings;
  ScopeBindings& bindings;
  Arena arena;
  ScopeIndex unindexed{*this};
  // The storage of the last scope that was folded, for the next child.
  void* spareScope = nullptr;
  std::vector<std::unique_ptr<ScopeIndex>> indexes;
};

// Definitions

// Entries of a tree are never destroyed one by one; a definition destroyed on its
// own must not be part of a list.
Definition::~Definition() {
  if (next != nullptr) platform::messageBox(kLinkedDefinitionMessage, platform::BoxStyle::TopMost);
}

bool Definition::lacksParameter(int position) const {
  return position >= 0 && parameters.size <= static_cast<uint32_t>(position);
}

// Scopes

Dictionary::Dictionary(std::string_view scopeName, Dictionary* parentScope)
    : parent(parentScope),
      depth(parentScope == nullptr ? 0 : parentScope->depth + 1),
      index_(&(new SymbolStore(*this, parentScope))->unindexed) {
  // A constructor that throws runs no destructor, so the tree's store made above
  // is freed here when its name cannot be stored.
  try {
    name = names().intern(scopeName);
  } catch (...) {
    delete &store();
    throw;
  }
}

Dictionary::Dictionary(SymbolStore& store, CountedText internedName, Dictionary* parentScope)
    : parent(parentScope), depth(parentScope->depth + 1), index_(&store.unindexed) {
  name = internedName;
}

// The bindings and the kept resolutions outlive a tree below another one, so its
// open scopes are closed first, and what was resolved into it is forgotten.
Dictionary::~Dictionary() {
  if (&store().top != this) return;
  if (parent != nullptr) {
    bindings().closeFrom(*this);
    names().forgetResolutions();
  }
  delete &store();
}

SymbolStore& Dictionary::store() const {
  return index_->store;
}

NameTable& Dictionary::names() const {
  return store().names;
}

ScopeBindings& Dictionary::bindings() const {
  return store().bindings;
}

Dictionary& Dictionary::outermost() const {
  return store().outermost;
}

const Dictionary& Dictionary::top() const {
  return store().top;
}

void Dictionary::changedName(CountedText interned) const {
  if (NameTable::hasMark(interned, NameMark::kPartOfResolution)) names().forgetResolutions();
}

ScopeIndex& Dictionary::index() const {
  SymbolStore& tree = store();
  if (index_ == &tree.unindexed)
    index_ = tree.indexes.emplace_back(std::make_unique<ScopeIndex>(tree)).get();
  return *index_;
}

Definition* Dictionary::addDefinition(std::string_view entryName) {
  return addInternedDefinition(names().intern(entryName));
}

// Every entry goes through here, which keeps the indexes and the bindings that
// the lookups rely on.
Definition* Dictionary::addInternedDefinition(CountedText interned) {
  Definition* entry = store().arena.make<Definition>(interned);
  changedName(interned);
  definitions_.pushFront(*entry);
  bindings().added(*this, *entry);
  if (index_->definitionsIndexed) index_->definitions.addNewest(*entry);
  return entry;
}

Definition* Dictionary::addFunctionDefinition(std::string_view entryName) {
  return addInternedFunctionDefinition(names().intern(entryName));
}

Definition* Dictionary::addInternedFunctionDefinition(CountedText interned) {
  Definition* entry = addInternedDefinition(interned);
  entry->isFunction = 1;
  return entry;
}

Dictionary* Dictionary::addChildDictionary(std::string_view childName) {
  return addInternedChildDictionary(names().intern(childName));
}

Dictionary* Dictionary::addInternedChildDictionary(CountedText interned) {
  void* place = std::exchange(store().spareScope, nullptr);
  if (place == nullptr) place = store().arena.allocate(sizeof(Dictionary), alignof(Dictionary));
  Dictionary* child = new (place) Dictionary(store(), interned, this);
  if (&store().top != this) NameTable::mark(interned, NameMark::kNamesInnerChild);
  changedName(interned);
  if (index_->childrenIndexed && firstChild_ != nullptr) {
    index_->children.addNewest(*firstChild_);
  }
  child->setNextSibling(firstChild_);
  firstChild_ = child;
  ++childCount_;
  return child;
}

void Dictionary::indexDefinitions() const {
  ScopeIndex& built = index();
  for (Definition* each = definitions_.head; each != nullptr; each = each->next) {
    built.definitions.addOldest(*each);
  }
  built.definitionsIndexed = true;
}

// Indexes every child, the newest one included.
void Dictionary::indexChildren() const {
  ScopeIndex& built = index();
  built.children = {};
  for (ScopeLink* each = firstChild_; each != nullptr; each = each->nextSibling()) {
    built.children.addOldest(*each);
  }
  built.childrenIndexed = true;
}

NameEntry* Dictionary::addParameter(Definition& function, std::string_view parameterName) {
  NameEntry* entry = store().arena.make<NameEntry>();
  entry->name = names().intern(parameterName);
  function.parameters.pushFront(*entry);
  return entry;
}

CountedText Dictionary::keepText(std::string_view text) {
  return store().arena.copy(text);
}

Definition* Dictionary::findDefinition(std::string_view entryName) const {
  return findInternedDefinition(names().find(entryName));
}

Dictionary* Dictionary::findChild(std::string_view childName) const {
  return findInternedChild(names().find(childName));
}

Definition* Dictionary::findInternedDefinition(CountedText interned) const {
  if (interned.data() == nullptr) return nullptr;
  if (!index_->definitionsIndexed) {
    if (definitions_.size <= kWalkLimit) {
      for (Definition* entry = definitions_.head; entry != nullptr; entry = entry->next) {
        if (entry->name.data() == interned.data()) return entry;
      }
      return nullptr;
    }
    indexDefinitions();
  }
  return index_->definitions.find(interned);
}

Dictionary* Dictionary::findInternedChild(CountedText interned) const {
  if (interned.data() == nullptr || firstChild_ == nullptr) return nullptr;
  return scopeOf(findInternedLink(interned));
}

ScopeLink* Dictionary::findInternedLink(CountedText interned) const {
  if (firstChild_->name.data() == interned.data()) return firstChild_;
  if (!index_->childrenIndexed) {
    if (childCount_ <= kWalkLimit) return walkChildren(firstChild_->nextSibling(), interned);
    indexChildren();
  }
  return index_->children.find(interned);
}

// A search that enters a folded scope goes on from its parent, as it would
// after finding nothing in the empty scope.
Dictionary* Dictionary::scopeOf(ScopeLink* child) const {
  if (child == nullptr) return nullptr;
  return child->isFolded() ? const_cast<Dictionary*>(this) : static_cast<Dictionary*>(child);
}

void Dictionary::foldEmptyFirstChild() {
  if (firstChild_ == nullptr || firstChild_->isFolded()) return;
  auto* child = static_cast<Dictionary*>(firstChild_);
  SymbolStore& tree = store();
  if (child->firstChild_ != nullptr || child->definitions_.head != nullptr ||
      child->index_ != &tree.unindexed) {
    return;
  }
  tree.bindings.closeFrom(*child);
  // The newest child is never in the children's index, so the index stays valid.
  ScopeLink* folded = tree.arena.make<ScopeLink>();
  folded->markFolded();
  folded->name = child->name;
  folded->setNextSibling(child->nextSibling());
  firstChild_ = folded;
  tree.spareScope = child;
}

void Dictionary::removeFirstChild(ScopeLink* child) {
  // The compiler discards a scope right after adding it, so the child is not in
  // the index; only a second removal in a row finds it there and rebuilds it.
  const bool indexed = index_->childrenIndexed && index_->children.find(child->name) == child;
  changedName(child->name);
  firstChild_ = child->nextSibling();
  child->setNextSibling(nullptr);
  --childCount_;
  if (indexed) indexChildren();
}

bool Dictionary::isSystemDictionary() const {
  return parent == nullptr && name == kSystemDictionaryName;
}

// Lookups

namespace {

Dictionary* findInternedDictionary(Dictionary* scope, CountedText interned) {
  for (Dictionary* ancestor = scope; ancestor != nullptr; ancestor = ancestor->parent) {
    if (Dictionary* child = ancestor->findInternedChild(interned)) return child;
  }
  return nullptr;
}

// The last step of a lookup that no scope answered, at the parentless scope
// that ended it: the system dictionary imports the catalogue's row of the name,
// if it has one.
Definition* importOnFirstUse(Dictionary& outermost, std::string_view name) {
  if (!outermost.isSystemDictionary()) return nullptr;
  const SystemFunction* row = findSystemFunction(name);
  return row == nullptr ? nullptr : importSystemFunction(outermost, *row);
}

// An unqualified name from the innermost open scope: its binding, or else the
// catalogue's row. A name that was never interned is held by no scope.
Definition* lookupBound(const Dictionary& scope, CountedText interned, std::string_view name) {
  if (interned.data() != nullptr) {
    if (Definition* entry = NameTable::bindingOf(interned).definition) return entry;
  }
  return importOnFirstUse(scope.outermost(), name);
}

// The walk of an unqualified name from `scope` outwards; `interned` is the name
// as names() holds it (the empty handle if it was never interned), `name` its
// text for the catalogue. Only the parentless scope at the end of the walk can
// be the system dictionary.
Definition* lookupUnqualified(Dictionary* scope, CountedText interned, std::string_view name) {
  if (scope->bindings().isInnermost(*scope)) return lookupBound(*scope, interned, name);
  Dictionary* ancestor = scope;
  for (; ancestor->parent != nullptr; ancestor = ancestor->parent) {
    if (Definition* entry = ancestor->findInternedDefinition(interned)) return entry;
  }
  if (Definition* entry = ancestor->findInternedDefinition(interned)) return entry;
  return importOnFirstUse(*ancestor, name);
}

// An unqualified name is looked up from the scope the compiler is in, so the
// scopes open up to that one, and the lookup reads the binding.
Definition* lookupFromOpenScope(Dictionary* scope, CountedText interned, std::string_view name) {
  scope->bindings().openUpTo(*scope);
  return lookupBound(*scope, interned, name);
}

// Each qualifier moves the search into the nearest scope of that name; a loop
// rather than recursion, as a name may hold any number of them. Every scope on
// the way shares one name table, so each part of the name is looked up there
// once: a part that was never interned is no scope's name. Each part is marked
// as one that a kept resolution depends on; `keepable` tells whether the result
// may be kept, which it may when every part is interned, so that its changes
// are seen, and when no scope below the top can hold the first qualifier, so
// that the result is the same from every scope of `scope`'s tree.
Definition* walkQualified(Dictionary* scope, std::string_view name, bool& keepable) {
  NameTable& names = scope->names();
  keepable = true;
  bool first = true;
  const auto partOf = [&](std::string_view text) {
    const CountedText part = names.find(text);
    if (part.data() == nullptr) {
      keepable = false;
      return part;
    }
    if (first && NameTable::hasMark(part, NameMark::kNamesInnerChild)) keepable = false;
    first = false;
    names.mark(part, NameMark::kPartOfResolution);
    return part;
  };
  for (auto at = name.find(kQualifierSeparator); at != std::string_view::npos;
       at = name.find(kQualifierSeparator)) {
    scope = findInternedDictionary(scope, partOf(name.substr(0, at)));
    if (scope == nullptr) return nullptr;
    name.remove_prefix(at + 1);
  }
  return lookupUnqualified(scope, partOf(name), name);
}

// A qualified name keeps what it resolved to from the scopes of one tree, until
// a change that may alter it comes (see qualified_resolution.h).
Definition* lookupQualified(Dictionary* scope, CountedText qualified) {
  QualifiedResolution& kept = NameTable::resolutionOf(qualified);
  const NameTable& names = scope->names();
  const Dictionary& top = scope->top();
  if (kept.top == &top && kept.generation == names.resolutionGeneration()) {
    return kept.definition;
  }
  bool keepable = false;
  Definition* found = walkQualified(scope, qualified, keepable);
  if (keepable) kept = {&top, found, names.resolutionGeneration()};
  return found;
}

}  // namespace

Dictionary* findDictionary(Dictionary* scope, std::string_view name) {
  return scope == nullptr ? nullptr : findInternedDictionary(scope, scope->names().find(name));
}

// An interned name knows whether it is qualified, so only other names are
// scanned. A qualified name is interned on its first lookup, to keep what it
// resolves to.
Definition* lookupName(Dictionary* scope, std::string_view name) {
  if (scope == nullptr) return nullptr;
  const CountedText whole = scope->names().find(name);
  if (whole.data() != nullptr) return lookupInternedName(scope, whole);
  if (name.find(kQualifierSeparator) == std::string_view::npos) {
    return lookupFromOpenScope(scope, whole, name);
  }
  return lookupQualified(scope, scope->names().intern(name));
}

Definition* lookupInternedName(Dictionary* scope, CountedText interned) {
  if (scope == nullptr) return nullptr;
  if (NameTable::isQualified(interned)) return lookupQualified(scope, interned);
  return lookupFromOpenScope(scope, interned, interned);
}

// The parameters get the names "a", "aa", "aaa", ... in order, so the finished
// list holds the longest name at its head.
Definition* importSystemFunction(Dictionary& system, const SystemFunction& row) {
  Definition* function = system.addFunctionDefinition(row.name);
  function->isSystem = 1;
  function->value = static_cast<int32_t>(makeWord(kOperate, static_cast<uint32_t>(row.subOp)));
  for (int32_t ordinal = 1; ordinal <= row.parameterCount; ++ordinal) {
    system.addParameter(*function,
                        std::string(static_cast<std::size_t>(ordinal), kSystemParameterLetter));
  }
  function->returnType = row.returnType;
  for (std::size_t i = 0; i < sizeof row.parameterTypes; ++i) {
    function->parameterTypes[i] = row.parameterTypes[i];
  }
  return function;
}

}  // namespace solvane
