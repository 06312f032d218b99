// The COMPILER state, declared with the symbol tables. It alone ties them to the
// code buffer, so it is kept apart from them: the code buffer emits for their
// entries, and the tables themselves need not know the code buffer.
#include <utility>

#include "program/code_buffer.h"
#include "program/symbol_table.h"

namespace solvane {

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
  // Emptied before the new root is made, so that a failure to make it leaves no
  // freed root behind for the destructor. The root is the top of its tree, so
  // deleting it releases the whole tree's storage at once.
  delete std::exchange(root, nullptr);
  root = new Dictionary(kRootDictionaryName, &system);
  declarationScope = root;
  lookupScope = root;
  breakChain = -1;
  continueChain = -1;
}

// The first declared parameter gets the highest offset; as each variable goes to
// the head of the scope, the scope lists them in declaration order. The
// parameters' names were interned in the tree that holds the function, and so
// the scope.
void Compiler::enterParameters(Definition& function, Dictionary& scope) {
  int32_t offset = 0;
  for (const NameEntry* entry = function.parameters.head; entry != nullptr; entry = entry->next) {
    Definition* variable = scope.addInternedDefinition(entry->name);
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
