// Declarations and the program level: the global statements, function
// declarations (prototypes and definitions, nested or not) and $VAR locals.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "compiler/keywords.h"
#include "compiler/messages.h"
#include "compiler/parser.h"
#include "lexer/token_codes.h"
#include "program/code_buffer.h"
#include "program/code_words.h"
#include "program/constant_pool.h"
#include "program/symbol_table.h"

namespace solvane {

namespace {

std::string signatureText(const Definition& function) {
  return std::string(function.name) + "(" + std::to_string(function.countParameters()) + ")";
}

}  // namespace

// program: { global-statement ";" } end-of-input
int Parser::compileProgram(LineReader reader, MessageSink sink, uint8_t suppressSignature) {
  compiler_.resetCompiler();
  compiler_.suppressSignature = suppressSignature;
  source_.initSource(std::move(reader), std::move(sink));
  depth_ = 0;
  declaredPrototype_ = false;
  forwardCalls_.clear();
  recovered_ = false;
  forgetRecording();
  code_.emit(kHeaderWord);

  // Only the real end of the source ends the program: a TK_END for a bad
  // character goes on to be refused as a statement.
  int token = source_.nextToken();
  while (token != TK_END || !source_.atRealEnd()) {
    if (compileGlobalStatement(token) != 0) {
      if (!recoverFromError()) return 1;
      token = skipToNextDeclaration();
      continue;
    }
    token = source_.nextToken();
  }
  if (checkProgramComplete() != 0) return 1;
  return recovered_ ? 1 : 0;
}

// Whether the compilation goes on after a failed global statement, which only
// a caller that set a listener asks for.
bool Parser::recoverFromError() {
  if (!afterError_ || !afterError_()) return false;
  recovered_ = true;
  return true;
}

// After a failed global statement, the compilation goes on at the first "$FUNC"
// or "$PUBLIC" outside every block, counting from the token the failure was
// found at, which may itself be one (a ";" missing after an ending name), and
// from the blocks that the failure left open. The constructs that failed have
// put back the scopes, chains and depths they set, so the compiler stands at
// the program level again.
int Parser::skipToNextDeclaration() {
  int blocks = std::exchange(unclosedBlocks_, 0);
  declaredPrototype_ = false;
  forgetRecording();
  source_.clearReports();
  if (!source_.tokenPutBack()) source_.backspaceToken();
  for (;;) {
    const int token = source_.nextToken();
    if (token == TK_END && source_.atRealEnd()) return token;
    if (token == TK_LBRACE) {
      ++blocks;
    } else if (token == TK_RBRACE) {
      blocks = std::max(blocks - 1, 0);
    } else if (blocks == 0 && token == TK_NAME &&
               (source_.tokenText() == kw::kFunc || source_.tokenText() == kw::kPublic)) {
      return token;
    }
  }
}

// What the recording of the constructs being compiled holds, which a new
// program, or a new declaration after a failed one, starts without.
void Parser::forgetRecording() {
  values_.clear();
  recordedOperators_.clear();
  recordedStatements_.clear();
  publicKeyword_.reset();
}

// global-statement: ( public-stmt | function-stmt | var-decl ) ";"
int Parser::compileGlobalStatement(int token) {
  if (token != TK_NAME) return fail(msg::kIllegalStatementType);
  const std::string_view keyword = source_.tokenText();
  if (keyword == kw::kPublic) {
    if (compilePublicStatement() != 0) return 1;
    return expectStatementEnd(source_.nextToken(), msg::kSemicolonAfterPublic);
  }
  if (keyword == kw::kFunc) {
    if (compileFunctionStatement() != 0) return 1;
    return expectStatementEnd(source_.nextToken(), msg::kSemicolonAfterFunction);
  }
  // There is no current function here, so this always reports its error.
  if (keyword == kw::kVar) return compileVariableDecl() != 0 ? 1 : 0;
  return fail(msg::kIllegalStatement);
}

// What the engine cannot load fails at the end: operands hold 24 bits, and a call
// must not jump to a function that was only ever declared. A compilation that
// goes on past its errors hears of every such function, first called first.
int Parser::checkProgramComplete() {
  if (code_.tooLarge() || pool_.tooLarge()) {
    fail(msg::kProgramTooLarge);
    if (afterError_) afterError_();
    return 1;
  }
  const std::vector<const Definition*> missing = neverDefined();
  if (missing.empty()) return 0;
  if (!afterError_) return failWith(msg::kNeverDefined, missing.front()->name);
  for (const Definition* prototype : missing) {
    failWith(msg::kNeverDefined, prototype->name);
    if (!afterError_()) break;
    source_.clearReports();
  }
  return 1;
}

// The prototypes called and never defined, in the order of their first calls.
std::vector<const Definition*> Parser::neverDefined() const {
  std::vector<std::pair<uint32_t, const Definition*>> calledFirst;
  for (const auto& [prototype, calls] : forwardCalls_) {
    if (calls.definition != nullptr || calls.addresses.empty()) continue;
    calledFirst.emplace_back(calls.addresses.front(), prototype);
  }
  std::sort(calledFirst.begin(), calledFirst.end());
  std::vector<const Definition*> prototypes;
  for (const auto& [address, prototype] : calledFirst) prototypes.push_back(prototype);
  return prototypes;
}

// function-stmt: "$FUNC" function-decl
int Parser::compileFunctionStatement() {
  return compileFunctionDecl(false);
}

// public-stmt: "$PUBLIC" "$FUNC" function-decl
int Parser::compilePublicStatement() {
  if (recorder_ != nullptr) publicKeyword_ = source_.tokenLocation();
  if (int code = expectName(kw::kFunc, msg::kFuncAfterPublic)) return code;
  return compileFunctionDecl(true);
}

// function-decl: name "(" formal-parameters ")" ( ";" | body )
int Parser::compileFunctionDecl(bool isPublic) {
  Restore nesting(depth_, depth_ + 1);
  if (depth_ > kMaxNesting) return fail(msg::kNestingTooDeep);
  // Public mode applies from here on, before the name is read.
  if (source_.publicMode()) isPublic = true;

  // The "$FUNC" was read last.
  const SourceLocation start = recorder_ != nullptr ? source_.tokenLocation() : SourceLocation{};
  const uint32_t address = code_.count;
  if (int code = expect(TK_NAME, msg::kFunctionName)) return code;
  const CountedText name = compiler_.declarationScope->names().intern(source_.tokenText());
  const Definition* found = lookupInternedName(compiler_.declarationScope, name);
  if (found != nullptr && !found->isPrototype) return fail(msg::kAlreadyDefined);
  const Definition* prototype = found;

  Dictionary* enclosing = compiler_.declarationScope;
  Definition& function = *enclosing->addInternedFunctionDefinition(name);
  if (recorder_ != nullptr) recordFunctionDeclared(function, prototype, start, address);
  Restore scope(compiler_.declarationScope, enclosing->addInternedChildDictionary(name));

  if (int code = expect(TK_LPAREN, msg::kParenAfterName)) {
    return declarationFailed(function, prototype, code);
  }
  int count = 0;
  if (int code = compileFormalParameters(function, prototype, count)) {
    return declarationFailed(function, prototype, code);
  }
  // A definition that follows a public prototype is public like it.
  if (isPublic || (prototype != nullptr && prototype->isPublic)) function.isPublic = 1;
  if (prototype != nullptr && !prototype->lacksParameter(count)) {
    return declarationFailed(function, prototype, fail(msg::kPrototypeMore));
  }

  // The ";" of a prototype belongs to the caller, which reads it as the
  // statement's end.
  const int token = peekToken();
  if (token == TK_SEMICOLON) {
    if (prototype != nullptr) {
      return declarationFailed(function, prototype, fail(msg::kPrototypeTwice));
    }
    function.isPrototype = 1;
    compiler_.discardDeclarationScope();
    declaredPrototype_ = true;
    if (recorder_ != nullptr) recordFunctionEnded(function);
    return 0;
  }
  if (token != TK_LBRACE) {
    return declarationFailed(function, prototype, fail(msg::kBraceOrSemicolon));
  }
  if (int code = compileFunctionBody(function, prototype)) return code;
  if (recorder_ != nullptr) recordFunctionEnded(function);
  // A body that declared nothing leaves an empty scope, which searches treat
  // like its parent; folding it keeps a program of small functions small.
  enclosing->foldEmptyFirstChild();
  return 0;
}

// A declaration that fails before its body still defines its name, so that a
// compilation that goes on past the failure finds it: its calls, and those of
// its prototype, go to an address of the module's own. The module is never
// written, as the compilation has failed.
int Parser::declarationFailed(Definition& function, const Definition* prototype, int code) {
  if (function.value < 0) function.value = 0;
  if (prototype != nullptr) resolveForwardCalls(*prototype, function);
  return code;
}

// formal-parameters: [ parameter { "," parameter } [ "," ] ]
// parameter: name [ "=" string ]
int Parser::compileFormalParameters(Definition& function, const Definition* prototype, int& count) {
  while (!accept(TK_RPAREN)) {
    if (int code = expect(TK_NAME, msg::kFormalName)) return code;
    if (count >= kMaxParameters) return fail(msg::kTooManyFormals);
    if (prototype != nullptr && prototype->lacksParameter(count)) {
      return fail(msg::kPrototypeFewer);
    }
    Dictionary& scope = *compiler_.declarationScope;
    NameEntry& parameter = *scope.addParameter(function, source_.tokenText());
    if (recorder_ != nullptr) recordParameterName();
    ++count;
    const bool hasDefault = accept(TK_ASSIGN);
    if (hasDefault) {
      if (prototype != nullptr) return fail(msg::kDefaultInPrototype);
      if (int code = expect(TK_STRING, msg::kDefaultLiteral)) return code;
      parameter.defaultValue = scope.keepText(source_.tokenText());
    }
    if (recorder_ != nullptr) recordParameter(function, parameter, count - 1, hasDefault);
    if (!accept(TK_COMMA) && peekToken() != TK_RPAREN) return fail(msg::kFormalSeparator);
  }
  return 0;
}

// body: block name [ expression ]
//
// A nested function's code stands inside its enclosing function's, so a Jump
// skips over it. The body sees neither the loops nor the switches of the
// function around it: both chains are closed while it is compiled.
int Parser::compileFunctionBody(Definition& function, const Definition* prototype) {
  const bool nested = compiler_.currentFunction != nullptr;
  const uint32_t skip = nested ? code_.emitJumpForward() : 0;

  function.value = static_cast<int32_t>(code_.count);
  if (prototype != nullptr) resolveForwardCalls(*prototype, function);
  compiler_.enterParameters(function, *compiler_.declarationScope);
  // The "{" was read last, as the declaration looked ahead for it.
  if (recorder_ != nullptr) recordBodyOpened(function);
  Restore current(compiler_.currentFunction, &function);
  Restore lookup(compiler_.lookupScope, compiler_.declarationScope);
  Restore breaks(compiler_.breakChain, -1);
  Restore continues(compiler_.continueChain, -1);

  const std::string signature =
      compiler_.suppressSignature ? std::string() : signatureText(function);
  pool_.emitFetchConstant(pool_.addConstant(signature), code_);

  if (int code = compileBlock(function.name)) return calledFrom(msg::kFromFunctionDecl, code);
  if (recorder_ != nullptr) recorder_->closedBody(function, source_.tokenLocation());
  // The implicit return; it also compiles a value written after the ending name.
  if (int code = compileReturn()) return calledFrom(msg::kFromFunctionDecl, code);
  if (nested) code_.patchToHere(skip);
  return 0;
}

// var-decl: "$VAR" name
//
// Locals must come first: the function's AllocateLocals word stands right after
// its signature word and counts the locals declared so far.
int Parser::compileVariableDecl() {
  Definition* function = compiler_.currentFunction;
  if (function == nullptr) return fail(msg::kVarOutsideFunction);
  const uint32_t start = static_cast<uint32_t>(function->value);
  if (code_.count == start + 1) code_.emit(makeWord(kAllocateLocals, 0));
  if (code_.count != start + 2 || opcodeOf(code_.getWord(start + 1)) != kAllocateLocals) {
    return fail(msg::kVarAfterCode);
  }
  if (function->countLocals() >= kMaxLocals) return fail(msg::kTooManyLocals);
  code_.setWord(start + 1, code_.getWord(start + 1) + 1);
  const uint32_t k = operandOf(code_.getWord(start + 1));

  if (int code = expect(TK_NAME, msg::kVarName)) return code;
  Definition& variable = *compiler_.lookupScope->addDefinition(source_.tokenText());
  function->addLocal();
  variable.value = -static_cast<int32_t>(k & 0x3FF);
  variable.isFrameVariable = 1;
  variable.isLocal = 1;
  if (recorder_ != nullptr) recorder_->declaredLocal(*function, variable, source_.tokenLocation());
  return 0;
}

}  // namespace solvane
