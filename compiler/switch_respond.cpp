// The multi-way branch $SWITCH with its labels, and the pattern-triggered reply
// $RESPOND. Both test with a jump that the next label or the end patches.
#include <string>

#include "compiler/keywords.h"
#include "compiler/messages.h"
#include "compiler/parser.h"
#include "lexer/token_codes.h"
#include "program/code_buffer.h"
#include "program/code_words.h"
#include "program/symbol_table.h"

namespace solvane {

struct Parser::SwitchState {
  uint32_t pendingTest = 0;  // JumpFalse of the last label's test, not yet patched
  bool inCase = false;       // a $CASE or $GCASE label has been seen
  bool defaultSeen = false;
};

// switch-stmt: "$SWITCH" "(" expression ")" "{" { label | statement } "}" "$ENDSWITCH"
//
// The value stays on the stack: every test begins with a Dup of it, and nothing
// removes it at the end.
int Parser::compileSwitchStatement() {
  Restore nesting(depth_, depth_ + 1);
  if (depth_ > kMaxNesting) return fail(msg::kNestingTooDeep);
  // The continue chain stays the enclosing loop's.
  Restore breaks(compiler_.breakChain, 0);
  if (int code = expect(TK_LPAREN, msg::kSwitchParen)) return code;
  int end = 0;
  if (int code = compileExpression(source_.nextToken(), end)) {
    return calledFrom(msg::kFromSwitch, code);
  }
  if (end != TK_RPAREN) return fail(msg::kSwitchCloseParen);
  if (int code = expect(TK_LBRACE, msg::kSwitchBrace)) return code;
  if (recorder_ != nullptr) recordBlockOpened();

  SwitchState state;
  for (int token = source_.nextToken(); token != TK_RBRACE; token = source_.nextToken()) {
    const bool isGrep = isName(token, kw::kGrepCase);
    int code = 0;
    if (isGrep || isName(token, kw::kCase)) {
      code = compileCaseLabel(isGrep, state);
    } else if (isName(token, kw::kDefault)) {
      code = compileDefaultLabel(state);
    } else if (!state.inCase) {
      code = fail(msg::kSwitchStartsBadly);
    } else if ((code = compileStatement(token)) != 0) {
      code = calledFrom(msg::kFromSwitch, code);
    }
    if (code != 0) {
      ++unclosedBlocks_;  // the switch's "{"
      return code;
    }
  }
  if (recorder_ != nullptr) recordBlockClosed();

  if (int code = expectName(kw::kEndSwitch, msg::kEndSwitch)) return code;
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
  if (recorder_ != nullptr) recordLabelStart();
  uint32_t fallThrough = state.inCase ? code_.emitJumpForward() : 0;
  code_.patchPending(state.pendingTest);
  code_.emitDup();
  int end = 0;
  if (int code = compileExpression(source_.nextToken(), end)) {
    // The one "Called from" line reported as a primary error.
    source_.reportError(msg::kFromSwitch, 1);
    return code;
  }
  if (end != TK_COLON) return fail(msg::kLabelColon);
  if (recorder_ != nullptr) recordLabel(isGrep ? kw::kGrepCase : kw::kCase, true);
  state.pendingTest = isGrep ? code_.emitGrepCaseTest() : code_.emitCaseTest();
  code_.patchPending(fallThrough);
  state.inCase = true;
  return 0;
}

// default-label: "$DEFAULT" ":"
int Parser::compileDefaultLabel(SwitchState& state) {
  if (state.defaultSeen) return calledFrom(msg::kFromSwitch, fail(msg::kLabelAfterDefault));
  if (recorder_ != nullptr) recordLabelStart();
  code_.patchPending(state.pendingTest);
  if (int code = expect(TK_COLON, msg::kLabelColon)) return code;
  if (recorder_ != nullptr) recordLabel(kw::kDefault, false);
  state.defaultSeen = true;
  return 0;
}

// respond-stmt: "$RESPOND" "(" expression "," expression ")"
//
// When the pattern matches what was heard, the text is said and the loop starts
// its next pass: the reply ends with a jump to the loop's condition.
int Parser::compileRespond() {
  if (compiler_.continueChain == -1) return fail(msg::kRespondOutside);
  if (int code = expect(TK_LPAREN, msg::kRespondParen)) return code;
  int end = 0;
  if (int code = compileExpression(source_.nextToken(), end))
    return calledFrom(msg::kFromRespondPattern, code);
  code_.emit(kListenTextWord);
  code_.emit(kGrepWord);
  const uint32_t noMatch = code_.emitJumpFalseForward();
  if (end != TK_COMMA) return fail(msg::kRespondComma);
  if (int code = compileExpression(source_.nextToken(), end))
    return calledFrom(msg::kFromRespondText, code);
  code_.emit(kSayWord);
  code_.emitPop();
  compileContinue();
  code_.patchToHere(noMatch);
  if (end != TK_RPAREN) return fail(msg::kRespondCloseParen);
  return 0;
}

}  // namespace solvane
