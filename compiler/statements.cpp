// Statements and blocks. Every statement ends with ";", which the dispatcher
// reads; forward jumps are emitted with operand 0 and patched at their target.
#include <string>

#include "compiler/keywords.h"
#include "compiler/messages.h"
#include "compiler/parser.h"
#include "lexer/tokenizer.h"
#include "program/code_buffer.h"
#include "program/code_words.h"
#include "program/symbol_table.h"

namespace solvane {

namespace {

// Saves both chain heads and opens them for a loop; puts them back on every exit.
class LoopChains {
 public:
  explicit LoopChains(Compiler& compiler)
      : compiler_(compiler),
        breakChain_(compiler.breakChain),
        continueChain_(compiler.continueChain) {
    compiler.breakChain = 0;
    compiler.continueChain = 0;
  }
  ~LoopChains() {
    compiler_.breakChain = breakChain_;
    compiler_.continueChain = continueChain_;
  }
  LoopChains(const LoopChains&) = delete;
  LoopChains& operator=(const LoopChains&) = delete;

 private:
  Compiler& compiler_;
  int32_t breakChain_;
  int32_t continueChain_;
};

bool isName(InputSource& source, int token, std::string_view text) {
  return token == TK_NAME && source.tokenText() == text;
}

}  // namespace

// statement: ( keyword-statement | call | assignment ) ";"
int Parser::compileStatement() {
  if (source_.nextToken() != TK_NAME) {
    return fail(msg::withArgument(msg::kStatementStartsBadly, source_.tokenText()));
  }
  const std::string first = source_.tokenText();
  if (int code = compileNamedStatement(first)) return code;
  if (source_.nextToken() != TK_SEMICOLON) {
    return fail(msg::withArgument(msg::kStatementSemicolon, first));
  }
  // Older sources end a nested prototype with two semicolons.
  if ((first == kw::kFunc || first == kw::kPublic) && declaredPrototype_) {
    if (source_.nextToken() != TK_SEMICOLON) source_.backspaceToken();
  }
  return 0;
}

// The statement that begins with the name `first`, without its ";". A keyword
// picks its compiler; any other name must be a function to call or a variable
// to assign.
int Parser::compileNamedStatement(const std::string& first) {
  int code = 0;
  if (first == kw::kVar) {
    code = compileVariableDecl();
  } else if (first == kw::kFunc) {
    code = compileFunctionDecl(false);
  } else if (first == kw::kPublic) {
    code = compilePublicStatement();
  } else if (first == kw::kBreak) {
    code = compileBreak();
  } else if (first == kw::kWhile) {
    code = compileWhile();
  } else if (first == kw::kContinue) {
    code = compileContinue();
  } else if (first == kw::kSwitch) {
    code = compileSwitchStatement();
  } else if (first == kw::kReturn) {
    code = compileReturn();
  } else if (first == kw::kIf) {
    code = compileIf();
  } else if (first == kw::kRespond) {
    code = compileRespond();
  } else {
    Definition* definition = lookupName(compiler_.lookupScope, first);
    if (definition == nullptr) {
      return fail(msg::withArgument(msg::kUndefinedStatementName, first));
    }
    if (definition->isFunction) {
      code = compileFunctionCall(*definition);
      if (code == 0) code_.emitPop();
    } else if (definition->isFrameVariable) {
      source_.backspaceToken();
      code = CompileVarAssignment();
    } else {
      return fail(msg::withArgument(msg::kUnknownStatementToken, first));
    }
  }
  return code != 0 ? calledFrom(msg::kFromStatement, code) : 0;
}

// block: "{" { statement } "}" [ ending-name ]
int Parser::compileBlock(std::string_view endingName) {
  Nesting nesting(depth_);
  if (nesting.tooDeep()) return fail(msg::kNestingTooDeep);
  if (source_.nextToken() != TK_LBRACE) return fail(msg::kBlockBrace);
  while (source_.nextToken() != TK_RBRACE) {
    source_.backspaceToken();
    if (int code = compileStatement()) return calledFrom(msg::kFromBlock, code);
  }
  if (endingName.empty()) return 0;
  if (isName(source_, source_.nextToken(), endingName)) return 0;
  return fail(std::string(msg::kEndingName) + std::string(endingName));
}

// assignment: name ( "=" | "=#" ) expression
int Parser::CompileVarAssignment() {
  if (source_.nextToken() != TK_NAME) return fail(msg::kAssignmentStartsBadly);
  const Definition* target = lookupName(compiler_.lookupScope, source_.tokenText());
  if (target == nullptr) return fail(msg::kAssignmentUndefined);
  if (!target->isFrameVariable) return fail(msg::kAssignToNonVariable);
  const int assign = source_.nextToken();
  if (assign != TK_ASSIGN && assign != TK_ASSIGN_NUM) return fail(msg::kAssignmentEqualSign);
  if (int code = compileExpression()) return calledFrom(msg::kFromAssignment, code);
  if (assign == TK_ASSIGN_NUM) code_.emitNumeric();
  if (int code = code_.emitStoreVariable(*target, source_)) {
    return calledFrom(msg::kFromAssignment, code);
  }
  return 0;
}

// if-stmt: "$IF" "(" expression ")" block [ "$ELSE" block ]
int Parser::compileIf() {
  if (source_.nextToken() != TK_LPAREN) return fail(msg::kIfParen);
  if (int code = compileExpression()) return calledFrom(msg::kFromIf, code);
  const uint32_t skipThen = code_.emitJumpFalseForward();
  if (source_.nextToken() != TK_RPAREN) return fail(msg::kIfCloseParen);
  if (source_.nextToken() != TK_LBRACE) return fail(msg::kIfBraces);
  source_.backspaceToken();
  if (int code = compileBlock("")) return calledFrom(msg::kFromIf, code);

  if (!isName(source_, source_.nextToken(), kw::kElse)) {
    source_.backspaceToken();
    code_.patchToHere(skipThen);
    return 0;
  }
  if (source_.nextToken() != TK_LBRACE) return fail(msg::kElseBraces);
  source_.backspaceToken();
  const uint32_t skipElse = code_.emitJumpForward();
  code_.patchToHere(skipThen);
  if (int code = compileBlock("")) return calledFrom(msg::kFromElse, code);
  code_.patchToHere(skipElse);
  return 0;
}

// while-stmt: "$WHILE" "(" expression ")" block
//
// The loop's exit test is the first jump of its break chain, so resolving the
// chain patches it together with every $BREAK of the body.
int Parser::compileWhile() {
  LoopChains chains(compiler_);
  if (source_.nextToken() != TK_LPAREN) return fail(msg::kWhileParen);
  const uint32_t condition = code_.count;
  if (int code = compileExpression()) return calledFrom(msg::kFromWhile, code);
  code_.emitJumpFalseForward();
  compiler_.linkBreak();
  if (source_.nextToken() != TK_RPAREN) return fail(msg::kWhileCloseParen);
  if (int code = compileBlock("")) return calledFrom(msg::kFromWhile, code);
  code_.emitJumpTo(condition);
  compiler_.resolveBreaks(code_.count);
  compiler_.resolveContinues(condition);
  return 0;
}

// break-stmt: "$BREAK"
int Parser::compileBreak() {
  if (compiler_.breakChain == -1) return fail(msg::kBreakOutside);
  code_.emitJumpForward();
  compiler_.linkBreak();
  return 0;
}

// continue-stmt: "$CONTINUE"
int Parser::compileContinue() {
  if (compiler_.continueChain == -1) return fail(msg::kContinueOutside);
  code_.emitJumpForward();
  compiler_.linkContinue();
  return 0;
}

// return-stmt: "$RETURN" [ expression ]
//
// The value goes to the frame slot just past the parameters.
int Parser::compileReturn() {
  const Definition* function = compiler_.currentFunction;
  if (function == nullptr) return fail(msg::kReturnOutside);
  const uint32_t parameters = static_cast<uint32_t>(function->countParameters());
  const uint32_t locals = static_cast<uint32_t>(function->countLocals());
  const int next = source_.nextToken();
  source_.backspaceToken();
  if (next != TK_SEMICOLON) {
    if (int code = compileExpression()) return calledFrom(msg::kFromReturn, code);
    code_.emit(makeWord(kStoreFP, parameters));
  }
  code_.emit(returnWord(locals, parameters));
  return 0;
}

}  // namespace solvane
