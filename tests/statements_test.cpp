// Statements and blocks: the code shape of each statement, the jump chains of
// loops, and the errors of the dispatcher and of each statement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "body.h"
#include "words.h"

namespace solvane::test {
namespace {

using Words = std::vector<uint32_t>;

const uint32_t a = fetch(kA), b = fetch(kB), c = fetch(kC);
constexpr uint32_t S = kBodyStart;  // address of the body's first word

struct ShapeCase {
  const char* body;
  Words words;
};

class StatementShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(StatementShapes, CompileToTheirCodeShape) {
  EXPECT_EQ(bodyWords(GetParam().body), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, StatementShapes,
    testing::Values(
        ShapeCase{"", {}}, ShapeCase{"$SAY(a);", {a, kSay, kPop}},
        // A call statement may discard any result, also a non-string one.
        ShapeCase{"$Myself();", {operate(170), kPop}}, ShapeCase{"a = b;", {b, store(kA)}},
        ShapeCase{"a =# b;", {b, kNumeric, store(kA)}},
        ShapeCase{"$IF (a) { };", {a, jumpFalse(S + 2)}},
        ShapeCase{"$IF (a) { $SAY(b); };", {a, jumpFalse(S + 5), b, kSay, kPop}},
        ShapeCase{"$IF (a) { $SAY(b); } $ELSE { $SAY(c); };",
                  {a, jumpFalse(S + 6), b, kSay, kPop, jump(S + 9), c, kSay, kPop}},
        ShapeCase{"$WHILE (a) { };", {a, jumpFalse(S + 3), jump(S)}},
        ShapeCase{"$WHILE (a) { $SAY(b); };", {a, jumpFalse(S + 6), b, kSay, kPop, jump(S)}},
        // Every $BREAK joins the loop's exit test in one chain to the loop's end.
        ShapeCase{"$WHILE (a) { $BREAK; $BREAK; $BREAK; };",
                  {a, jumpFalse(S + 6), jump(S + 6), jump(S + 6), jump(S + 6), jump(S)}},
        ShapeCase{"$WHILE (a) { $CONTINUE; $SAY(b); };",
                  {a, jumpFalse(S + 7), jump(S), b, kSay, kPop, jump(S)}},
        // An inner loop has chains of its own; the outer ones come back after it.
        ShapeCase{"$WHILE (a) { $WHILE (b) { $BREAK; $CONTINUE; }; $BREAK; $CONTINUE; };",
                  {a, jumpFalse(S + 10), b, jumpFalse(S + 7), jump(S + 7), jump(S + 2), jump(S + 2),
                   jump(S + 10), jump(S), jump(S)}},
        ShapeCase{"$RETURN;", {ret(0, 4)}}, ShapeCase{"$RETURN a;", {a, store(4), ret(0, 4)}},
        ShapeCase{"$VAR x; $RETURN x;", {allocateLocals(1), fetch(-1), store(4), ret(1, 4)}}));

TEST(Statements, ReturnCountsParametersAndLocals) {
  const Compiled result = compile("$FUNC f(p, q) { $VAR x; $RETURN p; } f;");
  ASSERT_EQ(result.status, 0) << joined(result.messages);
  EXPECT_EQ(result.words, (Words{kHeader, fetchConstant(1), allocateLocals(1), fetch(1), store(2),
                                 ret(1, 2), ret(1, 2)}));
}

struct StatementError {
  const char* body;
  const char* primary;
};

class StatementErrors : public testing::TestWithParam<StatementError> {};

TEST_P(StatementErrors, ReportThePrimaryError) {
  const Compiled result = compileBody(GetParam().body);
  EXPECT_EQ(result.status, 1);
  ASSERT_FALSE(result.messages.empty());
  EXPECT_EQ(result.messages[0], std::string("%") + GetParam().primary) << joined(result.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, StatementErrors,
    testing::Values(
        StatementError{";", "Statement starts badly: ';'"},
        StatementError{"5;", "Statement starts badly: '5'"},
        // A character that begins no token is reported where it stands.
        StatementError{"?a = 1;", "Statement starts badly: '?'"},
        StatementError{"zz();", "Undefined name 'zz' at start of statement"},
        StatementError{"$ELSE { };", "Undefined name '$ELSE' at start of statement"},
        StatementError{"$say(a);", "Undefined name '$say' at start of statement"},
        StatementError{"$SAY(a)", "Expected semi-colon at end of statement: '$SAY'"},
        // "}" does not end an expression.
        StatementError{"a = b", "Unknown operator symbol"},
        StatementError{"$IF (a) { }", "Expected semi-colon at end of statement: '$IF'"},
        StatementError{"$WHILE (a) { }", "Expected semi-colon at end of statement: '$WHILE'"},
        StatementError{"a b;", "Assignment statement missing an equal sign"},
        StatementError{"a == b;", "Assignment statement missing an equal sign"},
        StatementError{"$IF a", "Expected open parenthesis after $IF"},
        StatementError{"$IF (a { };", "Unknown operator symbol"},
        StatementError{"$IF (a; { };", "Expected close parenthesis after $IF expression"},
        StatementError{"$IF (a) $SAY(b);", "Block following $IF must be enclosed in braces"},
        StatementError{"$IF (a) { } $ELSE $IF (b) { };",
                       "Block following $ELSE must be enclosed in braces"},
        StatementError{"$WHILE a", "Expected open parenthesis after $WHILE"},
        StatementError{"$WHILE (a; { };", "Expected close parenthesis after $WHILE expression"},
        StatementError{"$WHILE (a) $SAY(b);", "Expected open brace to start a code block"},
        StatementError{"$BREAK;", "$BREAK outside of $WHILE or $SWITCH"},
        StatementError{"$CONTINUE;", "$CONTINUE outside of $WHILE"},
        StatementError{"$SWITCH (a) { $CASE 1: $CONTINUE; } $ENDSWITCH;",
                       "$CONTINUE outside of $WHILE"}));

TEST(Statements, JumpsWithoutATargetEmitNothing) {
  const Compiled result = compile("$FUNC f() { $BREAK; } f;");
  const std::vector<std::string> expected = {
      "%$BREAK outside of $WHILE or $SWITCH",
      " Error in ",
      "main program",
      "\n   at line number 1\n",
      "The last token encountered was '$BREAK'\n",
      "The line being parsed was '$FUNC f() { $BREAK; } f;'\n",
      "Called from compileStatement",
      "Called from compileBlock",
      "Called from compileFunctionDecl",
  };
  EXPECT_EQ(result.messages, expected);
  EXPECT_EQ(result.words, (Words{kHeader, fetchConstant(1)}));
}

TEST(Statements, ElseBlockFailureNamesTheElseBlock) {
  const Compiled result = compileBody("$IF (a) { } $ELSE { ; };");
  ASSERT_GE(result.messages.size(), 9u);
  EXPECT_EQ(result.messages[6], "Called from compileBlock");
  EXPECT_EQ(result.messages[7], "Called from compileIf - $ELSE block");
  EXPECT_EQ(result.messages[8], "Called from compileStatement");
}

TEST(Statements, AMissingClosingBraceIsFoundAtTheEndOfTheSource) {
  const Compiled result = compile("$FUNC f() {\n$SAY(1);\n");
  const std::vector<std::string> expected = {
      "%Statement starts badly: ''",
      " Error in ",
      "main program",
      "\n   at line number 3\n",
      "The last token encountered was ''\n",
      "The line being parsed was '(null)'\n",
      "Called from compileBlock",
      "Called from compileFunctionDecl",
  };
  EXPECT_EQ(result.messages, expected);
}

// The line number runs one line ahead when the last token of a line is a name
// or number, which is read up to the newline after it.
TEST(Statements, TheLineNumberCountsTheNewlineAfterAName) {
  const Compiled result = compile("$FUNC f() {\n  zz\n  ;\n} f;\n");
  ASSERT_GE(result.messages.size(), 6u);
  EXPECT_EQ(result.messages[0], "%Undefined name 'zz' at start of statement");
  EXPECT_EQ(result.messages[3], "\n   at line number 3\n");
  EXPECT_EQ(result.messages[5], "The line being parsed was '  zz\n'\n");
}

// From the thirteenth report on, each prints a single dot; a primary error is
// one report of six lines.
TEST(Statements, LongChainsStopAtTwelveReports) {
  std::string body = "zz;";
  for (int i = 0; i < 6; ++i) body = "$IF (1) { " + body + " };";
  const Compiled result = compile("$FUNC f() { " + body + " } f;");
  // The primary error, then per $IF: compileBlock, compileIf, compileStatement;
  // then the body's compileBlock and compileFunctionDecl: 21 reports.
  ASSERT_EQ(result.messages.size(), 6u + 6 * 3 + 2);
  EXPECT_EQ(result.messages[6], "Called from compileBlock");
  EXPECT_EQ(result.messages[7], "Called from compileIf");
  EXPECT_EQ(result.messages[8], "Called from compileStatement");
  EXPECT_EQ(result.messages[16], "Called from compileIf");  // the twelfth report
  for (std::size_t i = 17; i < result.messages.size(); ++i) EXPECT_EQ(result.messages[i], ".");
}

}  // namespace
}  // namespace solvane::test
