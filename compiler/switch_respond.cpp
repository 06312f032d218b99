// The multi-way branch $SWITCH with its labels, and the pattern-triggered reply
// $RESPOND. Both test with a jump that the next label or the end patches.
#include <string>

#include "compiler/keywords.h"
#include "compiler/messages.h"
#include "compiler/parser.h"
#include "lexer/tokenizer.h"
#include "program/code_buffer.h"
#include "program/code_words.h"
#include "program/symbol_table.h"

namespace solvane {

struct Parser::SwitchState {
  uint32_t pendingTest = 0;  // JumpFalse of the last label's test, not yet patched
  bool inCase = false;       // a $CASE or $GCASE label has been seen
  bool defaultSeen = false;
};

namespace {

// Opens the break chain for a switch and puts the enclosing head back on exit.
// The continue chain stays the enclosing loop's.
class SwitchChain {
 public:
  explicit SwitchChain(Compiler& compiler) : compiler_(compiler), saved_(compiler.breakChain) {
    compiler.breakChain = 0;
  }
  ~SwitchChain() { compiler_.breakChain = saved_; }
  SwitchChain(const SwitchChain&) = delete;
  SwitchChain& operator=(const SwitchChain&) = delete;

 private:
  Compiler& compiler_;
  int32_t saved_;
};

}  // namespace

// switch-stmt: "$SWITCH" "(" expression ")" "{" { label | statement } "}" "$ENDSWITCH"
//
// The value stays on the stack: every test begins with a Dup of it, and nothing
// removes it at the end.
int Parser::compileSwitchStatement() {
  Nesting nesting(depth_);
  if (nesting.tooDeep()) return fail(msg::kNestingTooDeep);
  SwitchChain chain(compiler_);
  if (source_.nextToken() != TK_LPAREN) return fail(msg::kSwitchParen);
  if (int code = compileExpression()) return calledFrom(msg::kFromSwitch, code);
  if (source_.nextToken() != TK_RPAREN) return fail(msg::kSwitchCloseParen);
  if (source_.nextToken() != TK_LBRACE) return fail(msg::kSwitchBrace);

  SwitchState state;
  for (int token = source_.nextToken(); token != TK_RBRACE; token = source_.nextToken()) {
    const bool isLabelName = token == TK_NAME;
    int code = 0;
    if (isLabelName && (source_.tokenText() == kw::kCase || source_.tokenText() == kw::kGrepCase)) {
      code = compileCaseLabel(source_.tokenText() == kw::kGrepCase, state);
    } else if (isLabelName && source_.tokenText() == kw::kDefault) {
      code = compileDefaultLabel(state);
    } else if (!state.inCase) {
      code = fail(msg::kSwitchStartsBadly);
    } else {
      source_.backspaceToken();
      if ((code = compileStatement()) != 0) code = calledFrom(msg::kFromSwitch, code);
    }
    if (code != 0) return code;
  }

  const int sentinel = source_.nextToken();
  if (sentinel != TK_NAME || source_.tokenText() != kw::kEndSwitch) return fail(msg::kEndSwitch);
  code_.patchPending(state.pendingTest);
  compiler_.resolveBreaks(code_.count);
  return 0;
}

// case-label: ( "$CASE" | "$GCASE" ) expression ":"
//
// A body that runs into the next label jumps past that label's test. $GCASE
// swaps the label below the value, so $GREP gets the pattern first.
int Parser::compileCaseLabel(bool isGrep, SwitchState& state) {
  if (state.defaultSeen) return calledFrom(msg::kFromSwitch, fail(msg::kLabelAfterDefault));
  uint32_t fallThrough = state.inCase ? code_.emitJumpForward() : 0;
  code_.patchPending(state.pendingTest);
  code_.emitDup();
  if (int code = compileExpression()) {
    // The one "Called from" line reported as a primary error.
    source_.reportError(msg::kFromSwitch, 1);
    return code;
  }
  if (source_.nextToken() != TK_COLON) return fail(msg::kLabelColon);
  state.pendingTest = isGrep ? code_.emitGrepCaseTest() : code_.emitCaseTest();
  code_.patchPending(fallThrough);
  state.inCase = true;
  return 0;
}

// default-label: "$DEFAULT" ":"
int Parser::compileDefaultLabel(SwitchState& state) {
  if (state.defaultSeen) return calledFrom(msg::kFromSwitch, fail(msg::kLabelAfterDefault));
  code_.patchPending(state.pendingTest);
  if (source_.nextToken() != TK_COLON) return fail(msg::kLabelColon);
  state.defaultSeen = true;
  return 0;
}

// respond-stmt: "$RESPOND" "(" expression "," expression ")"
//
// When the pattern matches what was heard, the text is said and the loop starts
// its next pass: the reply ends with a jump to the loop's condition.
int Parser::compileRespond() {
  if (compiler_.continueChain == -1) return fail(msg::kRespondOutside);
  if (source_.nextToken() != TK_LPAREN) return fail(msg::kRespondParen);
  if (int code = compileExpression()) return calledFrom(msg::kFromRespondPattern, code);
  code_.emit(kListenTextWord);
  code_.emit(kGrepWord);
  const uint32_t noMatch = code_.emitJumpFalseForward();
  if (source_.nextToken() != TK_COMMA) return fail(msg::kRespondComma);
  if (int code = compileExpression()) return calledFrom(msg::kFromRespondText, code);
  code_.emit(kSayWord);
  code_.emitPop();
  compileContinue();
  code_.patchToHere(noMatch);
  if (source_.nextToken() != TK_RPAREN) return fail(msg::kRespondCloseParen);
  return 0;
}

}  // namespace solvane
