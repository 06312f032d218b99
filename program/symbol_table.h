// The symbol tables: a tree of scopes (DICTIONARY), each holding named entries
// (DEFINITION), and the COMPILER state that says where declarations go and where
// lookups start. Every list grows at its head, so every walk runs newest first.
//
// Four things are kept beside the lists so that a lookup need not walk them:
// each scope's index of a long list (ScopeIndex, in symbol_table.cpp), each
// name's binding to what a lookup from the innermost open scope finds
// (ScopeBindings), each qualified name's kept resolution (QualifiedResolution)
// and the storage of the last folded scope (the spare scope). Every change of
// a scope goes through one operation of Dictionary, which tells each of them:
//
// change                       index             bindings            resolutions      spare
// ---------------------------  ----------------  ------------------  ---------------  --------
// an entry is added            goes in, if       bound, if the       stale, if its    -
//   (addDefinition...)         built             scope is open       name is a part
// a child is added             the child before  none: the child     stale, if its    used for
//   (addChildDictionary)       it goes in        opens at its first  name is a part   the child
//                                                lookup
// the newest child is removed  rebuilt, if the   none: an empty      stale, if its    -
//   (removeFirstChild)         child was in it   scope binds nothing name is a part
// the newest child is folded   none: the newest  the child is closed none: it stands  keeps its
//   (foldEmptyFirstChild)      is never in it                        for its parent   storage
// a tree below another goes    released with it  its scopes are      all stale        released
//   (~Dictionary of its top)                     closed
//
// Nothing else changes a scope: entries are never removed or renamed, and a
// child is removed only while it is the newest and empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "program/name_table.h"
#include "program/scope_link.h"

namespace solvane {

class CodeBuffer;
struct SystemFunction;
struct SymbolStore;
struct ScopeIndex;
class ScopeBindings;

// A singly linked list, newest first, of entries that belong to the storage of
// the tree that holds the list.
template <typename Entry>
struct EntryList {
  Entry* head = nullptr;
  uint32_t size = 0;

  void pushFront(Entry& entry) {
    entry.next = head;
    head = &entry;
    ++size;
  }
};

// An entry of a function's parameter list. The list serves for the count and
// the parameters' names and default values, so an entry holds no more than
// that; the variables that a body finds are definitions of its scope.
struct NameEntry {
  NameEntry* next = nullptr;
  CountedText name;
  CountedText defaultValue;  // a formal parameter's, empty if none is given
};

struct Definition;
using DefinitionList = EntryList<Definition>;
using NameList = EntryList<NameEntry>;

struct Definition {
  int32_t value = -1;
  Definition* next = nullptr;
  // Interned in the name table of the tree that holds the entry.
  CountedText name;
  // The list's padding holds the local count, which keeps a definition, of which a
  // program has one per name it declares, at 48 bytes.
  [[no_unique_address]] NameList parameters;
  // The function's local variables serve only for their count; the variables
  // themselves are definitions of the function's scope.
  uint32_t localCount = 0;
  uint8_t isPrototype : 1 = 0;
  uint8_t isFunction : 1 = 0;
  uint8_t isFrameVariable : 1 = 0;
  uint8_t isLocal : 1 = 0;
  uint8_t isSystem : 1 = 0;
  uint8_t isPublic : 1 = 0;
  uint8_t returnType = 0;
  uint8_t parameterTypes[5] = {};

  Definition() = default;
  explicit Definition(CountedText entryName) : name(entryName) {}
  ~Definition();  // warns when still linked, as a list must unlink first
  Definition(const Definition&) = delete;
  Definition& operator=(const Definition&) = delete;

  int countParameters() const { return static_cast<int>(parameters.size); }
  void addLocal() { ++localCount; }
  int countLocals() const { return static_cast<int>(localCount); }
  bool lacksParameter(int position) const;
  // A prototype has no code, so it never becomes an entry point. Inline, as the
  // module's entry-point table asks every definition.
  bool isPublicFunction() const { return isFunction && !isSystem && isPublic && !isPrototype; }
};
static_assert(sizeof(Definition) <= 48, "a program holds one definition per declared name");

// The scope that collects the imported system functions, and the global scope.
inline constexpr std::string_view kSystemDictionaryName = "system";
inline constexpr std::string_view kRootDictionaryName = "root";

// A scope built by its constructor is the top of a tree: it owns the storage of
// every entry, parameter entry and child scope made below it, an arena that is
// released whole when the top is destroyed. Its names are interned in the name
// table of the parent's chain, or in a table of its own when it has no parent,
// so that all the scopes a lookup walks share one table.
//
// Entries and child scopes must be added through the operations below, which
// keep the name indexes that the searches use.
struct Dictionary : ScopeLink {
  Dictionary* parent = nullptr;
  // The number of scopes above this one, 0 for a scope without a parent.
  const uint32_t depth;

  explicit Dictionary(std::string_view scopeName, Dictionary* parentScope = nullptr);
  ~Dictionary();  // a top releases its tree's storage; no other scope is destroyed
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

  // The entries, newest first.
  const DefinitionList& definitions() const { return definitions_; }
  // The newest child scope (or the link of a folded one), whose siblings follow
  // it newest first.
  ScopeLink* firstChild() const { return firstChild_; }
  uint32_t childCount() const { return childCount_; }

  Definition* addDefinition(std::string_view entryName);
  Definition* addFunctionDefinition(std::string_view entryName);
  Dictionary* addChildDictionary(std::string_view childName);
  // The same for a name interned in names(), which saves hashing it again.
  Definition* addInternedDefinition(CountedText interned);
  Definition* addInternedFunctionDefinition(CountedText interned);
  Dictionary* addInternedChildDictionary(CountedText interned);
  // A new head of `function`'s parameters, made in this scope's tree, which must
  // be the tree that holds `function`.
  NameEntry* addParameter(Definition& function, std::string_view parameterName);
  // Stored with the tree, for a parameter's default value.
  CountedText keepText(std::string_view text);

  Definition* findDefinition(std::string_view entryName) const;
  // The newest child scope with this name, or nullptr. A folded child stands for
  // this scope: being empty, it adds nothing to a search that passes through it.
  Dictionary* findChild(std::string_view childName) const;
  // The same searches for a name interned in names(): they compare addresses
  // only. The empty handle, which names() gives for a text it lacks, finds
  // nothing.
  Definition* findInternedDefinition(CountedText interned) const;
  Dictionary* findInternedChild(CountedText interned) const;
  NameTable& names() const;
  // The open scopes of names(), which the lookups from the innermost of them read.
  ScopeBindings& bindings() const;
  // The parentless scope at the end of this scope's chain of parents, which owns
  // the name table.
  Dictionary& outermost() const;
  // The scope that was built by its constructor at the top of this scope's tree.
  const Dictionary& top() const;

  // Replaces the newest child, when it is still empty and never grew an index,
  // by a folded link of its name, and keeps its storage for the next child: a
  // program of small functions holds a scope per function that nothing fills.
  void foldEmptyFirstChild();
  // Unlinks the newest child, which must be `child`. Its storage stays with the
  // tree until the tree is released.
  void removeFirstChild(ScopeLink* child);
  // The parentless scope named "system", where the lookups meet the catalogue.
  bool isSystemDictionary() const;

 private:
  Dictionary(SymbolStore& store, CountedText internedName, Dictionary* parentScope);
  // A search may build an index, which changes no result.
  ScopeIndex& index() const;
  // The newest child link of the interned name; the list must not be empty.
  ScopeLink* findInternedLink(CountedText interned) const;
  Dictionary* scopeOf(ScopeLink* child) const;
  void indexDefinitions() const;
  void indexChildren() const;
  // Tells the kept resolutions of qualified names that a scope or an entry of
  // this name came or went.
  void changedName(CountedText interned) const;

  SymbolStore& store() const;

  uint32_t childCount_ = 0;
  ScopeLink* firstChild_ = nullptr;
  DefinitionList definitions_;
  // The scope's own indexes once a list grows too long to walk (see
  // symbol_table.cpp), or else the tree's shared empty ones; either way they
  // lead to the tree's storage, so a scope needs no second pointer.
  mutable ScopeIndex* index_;
};
static_assert(sizeof(Dictionary) <= 64, "a program holds one scope per function");

// The nearest scope of that name among the children of `scope` and of each of its
// ancestors, newest child first; nullptr if there is none or `scope` is nullptr.
Dictionary* findDictionary(Dictionary* scope, std::string_view name);

// Resolves a name from `scope` outwards, through the system dictionary and on to
// the catalogue, which imports a system function on first use. "f@g@x" reaches
// into the scopes of other functions.
Definition* lookupName(Dictionary* scope, std::string_view name);
// The same for a name interned in the scope's names(), which saves hashing it.
Definition* lookupInternedName(Dictionary* scope, CountedText interned);

Definition* importSystemFunction(Dictionary& system, const SystemFunction& row);

// Visits `scope` and every scope below it in the order of the module's entry-point
// table: each scope before its children, the children newest first. `prefix` is
// what qualifies the names of a scope's own definitions: the given one for
// `scope`, extended by each child's name and "@" on the way down. Inline, so that
// the visit, which the module and the listing run over every scope, is inlined
// into the walk.
template <typename Visit>
void forEachScope(const Dictionary& scope, Visit&& visit, std::string prefix = {}) {
  // An explicit stack instead of recursion, so that deeply nested functions cannot
  // exhaust the call stack. Each pending scope remembers how long its parent's
  // prefix is; its siblings are pushed before its children, so the children (and
  // their whole subtrees) come off the stack first. The one prefix buffer grows
  // and shrinks as the walk goes down and back.
  struct Pending {
    const ScopeLink* scope;
    std::size_t parentPrefixLength;
  };
  visit(scope, std::string_view(prefix));
  std::vector<Pending> pending;
  if (scope.firstChild() != nullptr) pending.push_back({scope.firstChild(), prefix.size()});
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    if (next.scope->nextSibling() != nullptr) {
      pending.push_back({next.scope->nextSibling(), next.parentPrefixLength});
    }
    // A folded scope has no entries and no children to visit.
    if (next.scope->isFolded()) continue;
    const auto& child = static_cast<const Dictionary&>(*next.scope);
    prefix.resize(next.parentPrefixLength);
    prefix += child.name;
    prefix += kQualifierSeparator;
    visit(child, std::string_view(prefix));
    if (child.firstChild() != nullptr) pending.push_back({child.firstChild(), prefix.size()});
  }
}

// The COMPILER: the one compiler state object, built in compiler_state.cpp.
class Compiler {
 public:
  // Performs a first resetCompiler, as at start-up.
  Compiler(CodeBuffer& code, Dictionary& systemDictionary);
  ~Compiler();
  Compiler(const Compiler&) = delete;
  Compiler& operator=(const Compiler&) = delete;

  void resetCompiler();
  // `scope` must share the name table of the tree that holds `function`.
  void enterParameters(Definition& function, Dictionary& scope);
  void discardDeclarationScope();

  void linkBreak();
  void linkContinue();
  void resolveBreaks(uint32_t target);
  void resolveContinues(uint32_t target);

  CodeBuffer& code;
  Dictionary& system;
  Dictionary* root = nullptr;  // owned
  Dictionary* declarationScope = nullptr;
  Dictionary* lookupScope = nullptr;
  Definition* currentFunction = nullptr;
  int32_t breakChain = -1;
  int32_t continueChain = -1;
  uint8_t suppressSignature = 0;
};

}  // namespace solvane
