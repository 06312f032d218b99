#include "program/symbol_table.h"

#include "platform/platform.h"
#include "program/catalogue.h"
#include "program/code_buffer.h"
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

// The compiler state

Compiler::Compiler(CodeBuffer& codeBuffer, Dictionary& systemDictionary)
    : code(codeBuffer), system(systemDictionary) {
  resetCompiler();
}

Compiler::~Compiler() {
  delete root;
}

void Compiler::resetCompiler() {
  suppressSignature = 0;
  code.reset();
  currentFunction = nullptr;
  delete root;
  root = new Dictionary(kRootDictionaryName, &system);
  declarationScope = root;
  lookupScope = root;
  breakChain = -1;
  continueChain = -1;
}

// The first declared parameter gets the highest offset; as each variable goes to
// the head of the scope, the scope lists them in declaration order.
void Compiler::enterParameters(Definition& function, Dictionary& scope) {
  int32_t offset = 0;
  for (const Definition* entry = function.parameters.head; entry != nullptr; entry = entry->next) {
    Definition* variable = scope.addDefinition(entry->name);
    variable->isFrameVariable = 1;
    variable->value = offset++;
  }
}

// The scope being discarded is the newest child of its parent and still empty.
void Compiler::discardDeclarationScope() {
  Dictionary* discarded = declarationScope;
  declarationScope = discarded->parent;
  declarationScope->removeFirstChild(discarded);
}

void Compiler::linkBreak() {
  code.linkChain(breakChain);
}

void Compiler::linkContinue() {
  code.linkChain(continueChain);
}

void Compiler::resolveBreaks(uint32_t target) {
  code.resolveChain(breakChain, target);
}

void Compiler::resolveContinues(uint32_t target) {
  code.resolveChain(continueChain, target);
}

}  // namespace solvane
