// Statements and blocks. Every statement ends with ";", which the dispatcher
// reads; forward jumps are emitted with operand 0 and patched at their target.
#include "compiler/keywords.h"
#include "compiler/messages.h"
#include "compiler/parser.h"
#include "lexer/token_codes.h"
#include "program/code_buffer.h"
#include "program/code_words.h"
#include "program/symbol_table.h"

namespace solvane {

// The statements that begin with a keyword. The keyword has been read; the
// dispatcher reads the ";" after what the function compiles.
constexpr Parser::KeywordStatement Parser::kKeywordStatements[] = {
    {kw::kVar, &Parser::compileVariableDecl},
    {kw::kFunc, &Parser::compileFunctionStatement},
    {kw::kPublic, &Parser::compilePublicStatement},
    {kw::kBreak, &Parser::compileBreak},
    {kw::kWhile, &Parser::compileWhile},
    {kw::kContinue, &Parser::compileContinue},
    {kw::kSwitch, &Parser::compileSwitchStatement},
    {kw::kReturn, &Parser::compileReturn},
    {kw::kIf, &Parser::compileIf},
    {kw::kRespond, &Parser::compileRespond},
};

constinit const KeywordIndex Parser::kStatementKeywords{kKeywordStatements,
                                                        &KeywordStatement::keyword};

// statement: ( keyword-statement | call | assignment ) ";"
//
// The caller has read the statement's first token, `token`.
int Parser::compileStatement(int token) {
  if (token != TK_NAME) {
    return failWith(msg::kStatementStartsBadly, source_.tokenText());
  }
  if (const int keyword = source_.keyword(); keyword != KeywordIndex::kNone) {
    const KeywordStatement& statement = kKeywordStatements[keyword];
    if (recorder_ != nullptr) recordStatementStart(statement.keyword);
    if (int code = (this->*statement.compile)()) return calledFrom(msg::kFromStatement, code);
    const int code =
        expectStatementEnd(source_.nextToken(), msg::kStatementSemicolon, statement.keyword);
    if (code == 0 && recorder_ != nullptr) recordStatementEnd();
    return code;
  }
  if (recorder_ != nullptr) recordStatementStart({});
  // Interned, the name outlasts the token for the message at the statement's end.
  const CountedText first = compiler_.lookupScope->names().intern(source_.tokenText());
  int end = 0;
  if (int code = compileCallOrAssignment(first, end)) return code;
  const int code = expectStatementEnd(end, msg::kStatementSemicolon, first);
  if (code == 0 && recorder_ != nullptr) recordStatementEnd();
  return code;
}

// call-or-assignment: call | assignment
//
// A function's name begins a call, whose result is dropped; a variable's name
// begins an assignment to it.
int Parser::compileCallOrAssignment(CountedText name, int& end) {
  Definition* definition = resolveName(name);
  if (definition == nullptr) return failWith(msg::kUndefinedStatementName, name);
  if (definition->isFunction) {
    if (int code = compileFunctionCall(*definition)) return calledFrom(msg::kFromStatement, code);
    code_.emitPop();
    end = source_.nextToken();
    return 0;
  }
  if (!definition->isFrameVariable) {
    return failWith(msg::kUnknownStatementToken, name);
  }
  if (int code = CompileVarAssignment(*definition, end)) {
    return calledFrom(msg::kFromStatement, code);
  }
  return 0;
}

// block: "{" { statement } "}" [ ending-name ]
//
// Nearly every statement is a call or an assignment, whose functions here are
// flattened into the loop over the statements.
[[gnu::flatten]] int Parser::compileBlock(std::string_view endingName) {
  Restore nesting(depth_, depth_ + 1);
  if (depth_ > kMaxNesting) return fail(msg::kNestingTooDeep);
  if (int code = expect(TK_LBRACE, msg::kBlockBrace)) return code;
  if (recorder_ != nullptr) recordBlockOpened();
  for (int token = source_.nextToken(); token != TK_RBRACE; token = source_.nextToken()) {
    if (int code = compileStatement(token)) return leftOpen(msg::kFromBlock, code);
  }
  if (recorder_ != nullptr) recordBlockClosed();
  if (endingName.empty()) return 0;
  if (isName(source_.nextToken(), endingName)) return 0;
  return failWith(msg::kEndingName, endingName);
}

// assignment: name ( "=" | "=#" ) expression
//
// The dispatcher has read the name and found it to be the frame variable
// `target`, so the assignment goes on from the sign.
int Parser::CompileVarAssignment(const Definition& target, int& end) {
  const int assign = source_.nextToken();
  if (assign != TK_ASSIGN && assign != TK_ASSIGN_NUM) return fail(msg::kAssignmentEqualSign);
  if (int code = compileExpression(source_.nextToken(), end)) {
    return calledFrom(msg::kFromAssignment, code);
  }
  if (assign == TK_ASSIGN_NUM) code_.emitNumeric();
  if (recorder_ != nullptr) recordWrite(target, assign == TK_ASSIGN_NUM);
  if (int code = code_.emitStoreVariable(target, source_)) {
    return calledFrom(msg::kFromAssignment, code);
  }
  return 0;
}

// if-stmt: "$IF" "(" expression ")" block [ "$ELSE" block ]
int Parser::compileIf() {
  if (int code = expect(TK_LPAREN, msg::kIfParen)) return code;
  int end = 0;
  if (int code = compileExpression(source_.nextToken(), end)) return calledFrom(msg::kFromIf, code);
  const uint32_t skipThen = code_.emitJumpFalseForward();
  if (end != TK_RPAREN) return fail(msg::kIfCloseParen);
  if (peekToken() != TK_LBRACE) return fail(msg::kIfBraces);
  if (int code = compileBlock("")) return calledFrom(msg::kFromIf, code);

  if (!acceptName(kw::kElse)) {
    code_.patchToHere(skipThen);
    return 0;
  }
  if (peekToken() != TK_LBRACE) return fail(msg::kElseBraces);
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
  Restore breaks(compiler_.breakChain, 0);
  Restore continues(compiler_.continueChain, 0);
  if (int code = expect(TK_LPAREN, msg::kWhileParen)) return code;
  const uint32_t condition = code_.count;
  int end = 0;
  if (int code = compileExpression(source_.nextToken(), end)) {
    return calledFrom(msg::kFromWhile, code);
  }
  code_.emitJumpFalseForward();
  compiler_.linkBreak();
  if (end != TK_RPAREN) return fail(msg::kWhileCloseParen);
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
// The value goes to the frame slot just past the parameters; the ";" is left
// for the caller.
int Parser::compileReturn() {
  const Definition* function = compiler_.currentFunction;
  if (function == nullptr) return fail(msg::kReturnOutside);
  const uint32_t parameters = static_cast<uint32_t>(function->countParameters());
  const uint32_t locals = static_cast<uint32_t>(function->countLocals());
  if (const int token = source_.nextToken(); token == TK_SEMICOLON) {
    source_.backspaceToken();
  } else {
    int end = 0;
    if (int code = compileExpression(token, end)) return calledFrom(msg::kFromReturn, code);
    source_.backspaceToken();
    code_.emit(makeWord(kStoreFP, parameters));
  }
  code_.emit(returnWord(locals, parameters));
  return 0;
}

}  // namespace solvane
