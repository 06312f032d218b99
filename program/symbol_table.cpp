#include "program/symbol_table.h"

#include <vector>

#include "platform/platform.h"
#include "program/catalogue.h"
#include "program/code_words.h"

namespace solvane {

namespace {

constexpr const char* kLinkedDefinitionMessage = "DEFINITION destructor error";
constexpr char kQualifierSeparator = '@';
constexpr char kSystemParameterLetter = 'a';

}  // namespace

// Lists

Definition* DefinitionList::pushFront(std::string_view name) {
  Definition* entry = new Definition(name);
  entry->next = head;
  head = entry;
  ++size;
  return entry;
}

// Unlinks each entry before destroying it, so that a long list costs no
// recursion and no entry is destroyed while still linked.
void DefinitionList::clear() {
  while (head != nullptr) {
    Definition* entry = head;
    head = entry->next;
    entry->next = nullptr;
    --size;
    delete entry;
  }
}

// Definitions

Definition::~Definition() {
  if (next != nullptr) {
    platform::messageBox(kLinkedDefinitionMessage, platform::BoxStyle::TopMost);
    return;
  }
  parameters.clear();
  locals.clear();
}

Definition* Definition::addParameter(std::string_view parameterName) {
  return parameters.pushFront(parameterName);
}

Definition* Definition::addLocal(std::string_view localName) {
  return locals.pushFront(localName);
}

bool Definition::lacksParameter(int position) const {
  return position >= 0 && parameters.size <= static_cast<uint32_t>(position);
}

// A prototype has no code, so it never becomes an entry point.
bool Definition::isPublicFunction() const {
  return isFunction && !isSystem && isPublic && !isPrototype;
}

// Scopes

Dictionary::Dictionary(std::string_view scopeName, Dictionary* parentScope)
    : name(scopeName), parent(parentScope) {}

Dictionary::~Dictionary() {
  definitions.clear();
  while (firstChild != nullptr) {
    Dictionary* child = firstChild;
    firstChild = child->nextSibling;
    child->nextSibling = nullptr;
    delete child;
  }
}

Definition* Dictionary::addDefinition(std::string_view entryName) {
  Definition* entry = definitions.pushFront(entryName);
  newestDefinition_.insert_or_assign(entry->name, entry);
  return entry;
}

Definition* Dictionary::addFunctionDefinition(std::string_view entryName) {
  Definition* entry = addDefinition(entryName);
  entry->isFunction = 1;
  return entry;
}

Dictionary* Dictionary::addChildDictionary(std::string_view childName) {
  Dictionary* child = new Dictionary(childName, this);
  child->nextSibling = firstChild;
  firstChild = child;
  const auto [slot, added] = newestChild_.try_emplace(child->name, child);
  if (!added) {
    child->olderNamesake_ = slot->second;
    slot->second = child;
  }
  return child;
}

Definition* Dictionary::findDefinition(std::string_view entryName) const {
  const auto found = newestDefinition_.find(entryName);
  return found == newestDefinition_.end() ? nullptr : found->second;
}

Dictionary* Dictionary::findChild(std::string_view childName) const {
  const auto found = newestChild_.find(childName);
  return found == newestChild_.end() ? nullptr : found->second;
}

void Dictionary::removeFirstChild(Dictionary* child) {
  firstChild = child->nextSibling;
  child->nextSibling = nullptr;
  // The key views the name of a child, so the entry is rebuilt over the older
  // namesake rather than kept.
  newestChild_.erase(child->name);
  if (Dictionary* older = child->olderNamesake_) newestChild_.emplace(older->name, older);
  delete child;
}

bool Dictionary::isSystemDictionary() const {
  return parent == nullptr && name == kSystemDictionaryName;
}

// Lookups

Dictionary* findDictionary(Dictionary* scope, std::string_view name) {
  for (Dictionary* ancestor = scope; ancestor != nullptr; ancestor = ancestor->parent) {
    if (Dictionary* child = ancestor->findChild(name)) return child;
  }
  return nullptr;
}

Definition* lookupName(Dictionary* scope, std::string_view name) {
  // Each qualifier moves the search into the nearest scope of that name; a loop
  // rather than recursion, as a name may hold any number of them.
  for (auto at = name.find(kQualifierSeparator); at != std::string_view::npos;
       at = name.find(kQualifierSeparator)) {
    scope = findDictionary(scope, name.substr(0, at));
    if (scope == nullptr) return nullptr;
    name.remove_prefix(at + 1);
  }
  for (Dictionary* ancestor = scope; ancestor != nullptr; ancestor = ancestor->parent) {
    if (Definition* entry = ancestor->findDefinition(name)) return entry;
    if (ancestor->isSystemDictionary()) {
      const SystemFunction* row = findSystemFunction(name);
      return row == nullptr ? nullptr : importSystemFunction(*ancestor, *row);
    }
  }
  return nullptr;
}

// The parameters get the names "a", "aa", "aaa", ... in order, so the finished
// list holds the longest name at its head.
Definition* importSystemFunction(Dictionary& system, const SystemFunction& row) {
  Definition* function = system.addFunctionDefinition(row.name);
  function->isSystem = 1;
  function->value = static_cast<int32_t>(makeWord(kOperate, static_cast<uint32_t>(row.subOp)));
  for (int32_t ordinal = 1; ordinal <= row.parameterCount; ++ordinal) {
    function->addParameter(std::string(static_cast<std::size_t>(ordinal), kSystemParameterLetter));
  }
  function->returnType = row.returnType;
  for (std::size_t i = 0; i < sizeof row.parameterTypes; ++i) {
    function->parameterTypes[i] = row.parameterTypes[i];
  }
  return function;
}

// The scope walk

void forEachScope(const Dictionary& scope, const ScopeVisitor& visit, std::string prefix) {
  // An explicit stack instead of recursion, so that deeply nested functions cannot
  // exhaust the call stack. Each pending scope remembers how long its parent's
  // prefix is; its siblings are pushed before its children, so the children (and
  // their whole subtrees) come off the stack first.
  struct Pending {
    const Dictionary* scope;
    std::size_t parentPrefixLength;
  };
  visit(scope, prefix);
  std::vector<Pending> pending;
  if (scope.firstChild != nullptr) pending.push_back({scope.firstChild, prefix.size()});
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    if (next.scope->nextSibling != nullptr) {
      pending.push_back({next.scope->nextSibling, next.parentPrefixLength});
    }
    prefix.resize(next.parentPrefixLength);
    prefix += next.scope->name;
    prefix += kQualifierSeparator;
    visit(*next.scope, prefix);
    if (next.scope->firstChild != nullptr) {
      pending.push_back({next.scope->firstChild, prefix.size()});
    }
  }
}

}  // namespace solvane
