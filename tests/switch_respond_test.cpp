// $SWITCH with $CASE, $GCASE and $DEFAULT, and $RESPOND: code shapes, their
// jump chains inside loops, and their errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "body.h"
#include "words.h"

namespace solvane::test {
namespace {

using Words = std::vector<uint32_t>;

// Expected words for the names a, b, c and d in the test bodies. As a subject, label or argument,
// each of these names compiles to exactly one word, so the address of a word in a table row can be
// found by counting from 2.
const uint32_t a = fetch(kA), b = fetch(kB), c = fetch(kC), d = fetch(kD);

// A body and all the words it must compile to. Jump targets are absolute addresses, not distances.
// With one $CASE, a is at 2, the label's test at 3 to 5, jumpFalse at 6 and the $SAY statement at
// 7 to 9, so a failed test goes to 10, just past the end. Adding or removing a word in a row
// shifts the later addresses, so the targets must be counted again.
struct ShapeCase {
  const char* body;
  // The operand of fetchConstant is not the literal in the source: $SAY(1) expects
  // fetchConstant(2) and $SAY(2) expects fetchConstant(3). kGrep expects the pattern beneath the
  // text. $RESPOND emits them in that order, but $GCASE already has the switch value on the stack
  // before its pattern, so it needs a kSwap first.
  Words words;
};

class SwitchShapes : public testing::TestWithParam<ShapeCase> {};

// Compares whole vectors, so an extra, missing or reordered word fails as much as a wrong target
// does. In the $WHILE row with $BREAK, the break at 9 jumps to 11, the loop's own jump back, while
// $CONTINUE at 10 goes straight to the test at 2. A $RESPOND that matches likewise ends with a
// jump to 2.
TEST_P(SwitchShapes, CompileToTheirCodeShape) {
  EXPECT_EQ(bodyWords(GetParam().body), GetParam().words);
}

// Addresses: the body starts at 2 (a), so the first label's Dup is at 3.
INSTANTIATE_TEST_SUITE_P(
    Switch, SwitchShapes,
    testing::Values(
        // The value stays on the stack; nothing pops it.
        ShapeCase{"$SWITCH (a) { } $ENDSWITCH;", {a}},
        ShapeCase{"$SWITCH (a) { $DEFAULT: } $ENDSWITCH;", {a}},
        ShapeCase{"$SWITCH (a) { $CASE b: $SAY(1); } $ENDSWITCH;",
                  {a, kDup, b, kStringEq, jumpFalse(10), fetchConstant(2), kSay, kPop}},
        ShapeCase{"$SWITCH (a) { $CASE b: $SAY(1); $CASE c: $SAY(2); $GCASE d: $SAY(3); "
                  "$DEFAULT: $SAY(4); } $ENDSWITCH;",
                  {a,
                   kDup,
                   b,
                   kStringEq,
                   jumpFalse(11),
                   fetchConstant(2),
                   kSay,
                   kPop,
                   jump(15),
                   kDup,
                   c,
                   kStringEq,
                   jumpFalse(19),
                   fetchConstant(3),
                   kSay,
                   kPop,
                   jump(24),
                   kDup,
                   d,
                   kSwap,
                   kGrep,
                   jumpFalse(27),
                   fetchConstant(4),
                   kSay,
                   kPop,
                   fetchConstant(5),
                   kSay,
                   kPop}},
        // A label right after a label still jumps past the next test.
        ShapeCase{"$SWITCH (a) { $CASE b: $CASE c: $SAY(1); } $ENDSWITCH;",
                  {a, kDup, b, kStringEq, jumpFalse(8), jump(12), kDup, c, kStringEq, jumpFalse(15),
                   fetchConstant(2), kSay, kPop}},
        // $BREAK leaves the switch; $CONTINUE goes to the enclosing loop's test.
        ShapeCase{
            "$WHILE (a) { $SWITCH (b) { $CASE c: $BREAK; $CONTINUE; } $ENDSWITCH; };",
            {a, jumpFalse(12), b, kDup, c, kStringEq, jumpFalse(11), jump(11), jump(2), jump(2)}},
        // An inner switch has its own break chain.
        ShapeCase{"$SWITCH (a) { $CASE b: $SWITCH (c) { $CASE d: $BREAK; } $ENDSWITCH; $BREAK; "
                  "} $ENDSWITCH;",
                  {a, kDup, b, kStringEq, jumpFalse(14), c, kDup, d, kStringEq, jumpFalse(13),
                   jump(13), jump(14)}},
        ShapeCase{"$WHILE (a) { $RESPOND(b, c); };",
                  {a, jumpFalse(13), b, kListenText, kGrep, jumpFalse(12), c, kSay, kPop, jump(2),
                   jump(2)}}));

// A body that must not compile and the error it must give first. A $DEFAULT with statements but no
// label before it is an error here, although an empty one compiles in the shape tests above.
struct SwitchError {
  const char* body;
  // Written without the leading percent sign, which the test puts in front.
  const char* primary;
};

class SwitchErrors : public testing::TestWithParam<SwitchError> {};

TEST_P(SwitchErrors, ReportThePrimaryError) {
  const Compiled result = compileBody(GetParam().body);
  EXPECT_EQ(result.status, 1);
  // Must be fatal, because the next check reads the first message.
  ASSERT_FALSE(result.messages.empty());
  // Only the first message is compared; the context lines after it have their own tests below. The
  // std::string is needed because two C strings cannot be added.
  EXPECT_EQ(result.messages[0], std::string("%") + GetParam().primary) << joined(result.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Switch, SwitchErrors,
    testing::Values(SwitchError{"$SWITCH a", "Expected open parenthesis following '$SWITCH'"},
                    SwitchError{"$SWITCH (a; ",
                                "Expected close parenthesis after switch expression"},
                    SwitchError{"$SWITCH (a) $CASE", "Expected open brace to start $CASE body"},
                    SwitchError{"$SWITCH (a) { $SAY(b); } $ENDSWITCH;",
                                "Switch statement should begin with $CASE or $GCASE"},
                    SwitchError{"$SWITCH (a) { $DEFAULT: $SAY(b); } $ENDSWITCH;",
                                "Switch statement should begin with $CASE or $GCASE"},
                    SwitchError{"$SWITCH (a) { $DEFAULT: $DEFAULT: } $ENDSWITCH;",
                                "A $CASE or $DEFAULT follows a $DEFAULT"},
                    SwitchError{"$SWITCH (a) { $CASE b: $DEFAULT: $GCASE c: } $ENDSWITCH;",
                                "A $CASE or $DEFAULT follows a $DEFAULT"},
                    SwitchError{"$SWITCH (a) { $DEFAULT } $ENDSWITCH;",
                                "Expected colon following $CASE expression"},
                    SwitchError{"$SWITCH (a) { $CASE b; } $ENDSWITCH;",
                                "Expected colon following $CASE expression"},
                    SwitchError{"$SWITCH (a) { } ;",
                                "Expected '$ENDSWITCH' sentinel at end of $SWITCH statement"},
                    SwitchError{"$SWITCH (a) { } $ENDSWITCH",
                                "Expected semi-colon at end of statement: '$SWITCH'"},
                    SwitchError{"$RESPOND(b, c);", "$RESPOND outside of $WHILE"},
                    SwitchError{"$WHILE (a) { $RESPOND b; };",
                                "Expected open parenthesis following '$RESPOND'"},
                    SwitchError{"$WHILE (a) { $RESPOND(b; c); };",
                                "Expected a comma between pattern and text of $RESPOND arguments"},
                    SwitchError{"$WHILE (a) { $RESPOND(b, c; };",
                                "Expected close parenthesis after $RESPOND's two parameters"}));

// The context line that each failure adds, at the index after the primary
// error's six lines (or after a context line of the expression).
struct ContextCase {
  const char* body;
  // Counted from 0. The primary error fills 0 to 5, so the first context line is at 6. An
  // undefined name in the switch expression puts the switch's line at 7, while one in a statement
  // under a label leaves it at 6.
  std::size_t index;
  const char* line;
};

// Context lines run from the innermost construct outwards: the doubled $DEFAULT appears in two
// rows, with the switch at 6 and the enclosing statement at 7.
class SwitchContext : public testing::TestWithParam<ContextCase> {};

TEST_P(SwitchContext, AddsItsContextLine) {
  const Compiled result = compileBody(GetParam().body);
  // Strictly greater, since index 7 needs at least eight messages.
  ASSERT_GT(result.messages.size(), GetParam().index) << joined(result.messages);
  EXPECT_EQ(result.messages[GetParam().index], GetParam().line) << joined(result.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Switch, SwitchContext,
    testing::Values(ContextCase{"$SWITCH (zz) { } $ENDSWITCH;", 7,
                                "Called from compileSwitchStatement"},
                    ContextCase{"$SWITCH (a) { $CASE b: zz; } $ENDSWITCH;", 6,
                                "Called from compileSwitchStatement"},
                    ContextCase{"$SWITCH (a) { $DEFAULT: $DEFAULT: } $ENDSWITCH;", 6,
                                "Called from compileSwitchStatement"},
                    ContextCase{"$SWITCH (a) { $DEFAULT: $DEFAULT: } $ENDSWITCH;", 7,
                                "Called from compileStatement"},
                    ContextCase{"$WHILE (a) { $RESPOND(zz, c); };", 7,
                                "Called while expecting pattern in $RESPOND"},
                    ContextCase{"$WHILE (a) { $RESPOND(b, zz); };", 7,
                                "Called from compileRespond...while expecting message text"}));

// A failing label is the one place where "Called from" is a primary error.
TEST(Switch, AFailingLabelReportsAPrimaryCalledFrom) {
  const Compiled result = compile("$FUNC f() { $SWITCH (1) { $CASE zz: } $ENDSWITCH; } f;");
  // The highest index read below is 13.
  ASSERT_GE(result.messages.size(), 14u);
  EXPECT_EQ(result.messages[0], "%Undefined symbol in expression term");
  EXPECT_EQ(result.messages[6], "Called from compileExpression");
  // The percent sign marks a second primary error, which takes six lines of its own, 7 to 12. The
  // next context line therefore comes at 13 instead of 8.
  EXPECT_EQ(result.messages[7], "%Called from compileSwitchStatement");
  // The second line of that new block, which shows that a full error was reported and not just a
  // context line with a percent sign.
  EXPECT_EQ(result.messages[8], " Error in ");
  EXPECT_EQ(result.messages[13], "Called from compileStatement");
}

}  // namespace
}  // namespace solvane::test
