// Expressions: operator words, precedence and associativity, prefixes, literals
// and their constants, and the errors of terms and operators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "body.h"
#include "words.h"

namespace solvane::test {
namespace {

using Words = std::vector<uint32_t>;

const uint32_t a = fetch(kA), b = fetch(kB), c = fetch(kC), d = fetch(kD);

// An expression as the argument of $SAY, whose call and Pop follow it.
Words said(const std::string& expression) {
  return bodyWords("$SAY(" + expression + ");");
}
// Takes its words by value, so a braced list can be passed straight in and extended without
// touching the caller's copy.
Words plusSay(Words words) {
  words.push_back(kSay);
  words.push_back(kPop);
  return words;
}

// A spelling with "#" and the same one without it are separate operators with separate sub-ops, as
// "==" with 13 and "==#" with 14.
struct OperatorCase {
  const char* spelling;
  uint32_t subOp;
};

class BinaryOperators : public testing::TestWithParam<OperatorCase> {};

// Both operands are plain variables, so exactly three words come before the call: fetch a, fetch
// b, operate.
TEST_P(BinaryOperators, EmitTheirOperateWordAfterBothOperands) {
  const OperatorCase& op = GetParam();
  EXPECT_EQ(said(std::string("a ") + op.spelling + " b"), plusSay({a, b, operate(op.subOp)}));
}

INSTANTIATE_TEST_SUITE_P(
    Expressions, BinaryOperators,
    testing::Values(OperatorCase{"||", 172}, OperatorCase{"&&", 173}, OperatorCase{"|#", 174},
                    OperatorCase{"^#", 175}, OperatorCase{"&#", 176}, OperatorCase{"==", 13},
                    OperatorCase{"==#", 14}, OperatorCase{"!=", 188}, OperatorCase{"!=#", 187},
                    OperatorCase{"<", 179}, OperatorCase{"<#", 9}, OperatorCase{"<=", 180},
                    OperatorCase{"<=#", 181}, OperatorCase{">", 182}, OperatorCase{">#", 31},
                    OperatorCase{">=", 183}, OperatorCase{">=#", 184}, OperatorCase{"+", 12},
                    OperatorCase{"+#", 157}, OperatorCase{"-#", 11}, OperatorCase{"*#", 10},
                    OperatorCase{"/#", 185}, OperatorCase{"%#", 186}));

// These repeat sub-ops of the table above under names, so that the postfix expectations below can
// be read. A changed sub-op has to be changed in both places.
constexpr uint32_t kOr = operate(172), kAnd = operate(173), kOrNum = operate(174),
                   kXorNum = operate(175), kAndNum = operate(176), kEq = operate(13),
                   kLt = operate(179), kPlusNum = operate(157), kMinusNum = operate(11),
                   kTimesNum = operate(10), kDivNum = operate(185), kPlus = operate(12);

struct OrderCase {
  const char* expression;
  Words words;
};

class OperatorOrder : public testing::TestWithParam<OrderCase> {};

// Postfix order shows the grouping without a tree: an operator's word stands right after the words
// of its two operands. For "a +# b *# c" the product is emitted first, then the sum that uses it.
TEST_P(OperatorOrder, EmitsInPostfixOrder) {
  EXPECT_EQ(said(GetParam().expression), plusSay(GetParam().words));
}

// Operators of different strength are mostly tried in both orders, because one order alone would
// also pass with no precedence at all: "a && b || c" comes out the same when simply read from left
// to right, "a || b && c" does not. The two long cases climb and descend the same ladder, from
// "||" through "|#" and "^#" to "&#". Climbing, every operator waits until the last operand is
// out; descending, each is emitted as soon as the next weaker one is met. Equal strength groups to
// the left, so "a == b == c" compares the first result with c.
INSTANTIATE_TEST_SUITE_P(
    Expressions, OperatorOrder,
    testing::Values(
        OrderCase{"a +# b *# c", {a, b, c, kTimesNum, kPlusNum}},
        OrderCase{"a *# b +# c", {a, b, kTimesNum, c, kPlusNum}},
        OrderCase{"a +# b -# c", {a, b, kPlusNum, c, kMinusNum}},
        OrderCase{"a /# b *# c", {a, b, kDivNum, c, kTimesNum}},
        OrderCase{"a == b == c", {a, b, kEq, c, kEq}},
        OrderCase{"a == b && c < d", {a, b, kEq, c, d, kLt, kAnd}},
        OrderCase{"a || b && c", {a, b, c, kAnd, kOr}},
        OrderCase{"a && b || c", {a, b, kAnd, c, kOr}},
        OrderCase{"a || b |# c ^# d &# a", {a, b, c, d, a, kAndNum, kXorNum, kOrNum, kOr}},
        OrderCase{"a &# b ^# c |# d || a", {a, b, kAndNum, c, kXorNum, d, kOrNum, a, kOr}},
        OrderCase{"(a +# b) *# c", {a, b, kPlusNum, c, kTimesNum}},
        OrderCase{"a + (b + (c + d))", {a, b, c, d, kPlus, kPlus, kPlus}},
        // A prefix of the expression applies to its first term alone.
        OrderCase{"! a && b", {a, kNot, b, kAnd}}, OrderCase{"! a == b", {a, kNot, b, kEq}},
        OrderCase{"! a", {a, kNot}}, OrderCase{"-# a *# b", {a, kNegate, b, kTimesNum}},
        OrderCase{"a *# -# b", {a, b, kNegate, kTimesNum}},
        OrderCase{"a && (! b)", {a, b, kNot, kAnd}},
        // "-#" on the first term is taken by the expression, not the term.
        OrderCase{"-# -# a", {a, kNegate, kNegate}}));

struct LiteralCase {
  const char* expression;
  std::vector<std::string> literals;  // constants after the signature
};

class Literals : public testing::TestWithParam<LiteralCase> {};

// Checks the whole constant table, so a literal stored twice fails as surely as one that is
// missing.
TEST_P(Literals, BecomeOneConstantEach) {
  const Compiled result = compileBody(std::string("$SAY(") + GetParam().expression + ");");
  ASSERT_EQ(result.status, 0) << joined(result.messages);
  // Two constants stand before those of the body, the second being the signature of the test
  // function with its four parameters. The first literal therefore has index 2.
  std::vector<std::string> expected = {"", "f(4)"};
  for (const std::string& literal : GetParam().literals) expected.push_back(literal);
  EXPECT_EQ(result.constants, expected);
  // In each case the first literal is the first thing the body fetches, whatever operators and
  // further literals follow.
  EXPECT_EQ(result.words[kBodyStart], fetchConstant(2));
}

// Numbers are stored as the decimal text of a signed 32-bit value, so 007 becomes "7" and 0x1F
// becomes "31". Larger ones wrap: 4294967295 is 2^32 - 1 and becomes "-1", 4294967296 becomes "0".
// Strings side by side join into one constant even across a line break or a comment, whereas
// strings joined by "+" stay separate. The last two cases show a literal met again adding no
// constant.
INSTANTIATE_TEST_SUITE_P(
    Expressions, Literals,
    testing::Values(LiteralCase{"\"hello\"", {"hello"}}, LiteralCase{"\"ab\" \"cd\"", {"abcd"}},
                    LiteralCase{"\"ab\"\n  \"cd\" \"\"", {"abcd"}},
                    LiteralCase{"\"ab\" // note\n \"cd\"", {"abcd"}},
                    LiteralCase{"\"a\\\"b\" + \"\\\\\"", {"a\"b", "\\"}},
                    LiteralCase{"\"line\\nbreak\"", {"line\nbreak"}}, LiteralCase{"007", {"7"}},
                    LiteralCase{"0x1F", {"31"}}, LiteralCase{"4294967295", {"-1"}},
                    LiteralCase{"4294967296", {"0"}}, LiteralCase{"2147483648", {"-2147483648"}},
                    LiteralCase{"true", {"1"}}, LiteralCase{"false", {""}},
                    LiteralCase{"12 + \"12\"", {"12"}},
                    LiteralCase{"\"x\" + 5 + \"x\"", {"x", "5"}}));

// A number met again takes the slot of its first appearance, whatever came
// between, and shares it with a string or true of the same text; numbers small
// and large alike.
TEST(Expressions, ARepeatedNumberFetchesItsFirstConstant) {
  const Compiled result =
      compileBody("$SAY(7 + \"x\" + 7 + 255 + 256 + 255 + 256 + \"1\" + true + 1 + 7);");
  ASSERT_EQ(result.status, 0) << joined(result.messages);
  // By order of first appearance 7 takes slot 2, "x" 3, 255 4, 256 5 and the string "1" 6. The
  // later true and 1 have the text "1" too, so they add nothing and fetch slot 6.
  EXPECT_EQ(result.constants, (std::vector<std::string>{"", "f(4)", "7", "x", "255", "256", "1"}));
  // The sum groups to the left: after the first two fetches comes a plus, and from then on each
  // fetch is followed by its own. Eleven terms give ten pluses.
  const Words expected = {fetchConstant(2),
                          fetchConstant(3),
                          kPlus,
                          fetchConstant(2),
                          kPlus,
                          fetchConstant(4),
                          kPlus,
                          fetchConstant(5),
                          kPlus,
                          fetchConstant(4),
                          kPlus,
                          fetchConstant(5),
                          kPlus,
                          fetchConstant(6),
                          kPlus,
                          fetchConstant(6),
                          kPlus,
                          fetchConstant(6),
                          kPlus,
                          fetchConstant(2),
                          kPlus};
  // Leaves out what stands before the body and the last three words, which are the call of $SAY,
  // its Pop and one word after them.
  EXPECT_EQ(Words(result.words.begin() + kBodyStart, result.words.end() - 3), expected);
}

// The declared name wins over the literal: the argument is read from the local at -1, and no
// constant is fetched.
TEST(Expressions, TrueAndFalseAreVariablesOnceDeclared) {
  EXPECT_EQ(bodyWords("$VAR true; $SAY(true);"), (Words{allocateLocals(1), fetch(-1), kSay, kPop}));
}

// "True" is not taken as a literal, so it is looked up as a name, and that lookup is what fails.
TEST(Expressions, LiteralsAreCaseSensitive) {
  const Compiled result = compileBody("$SAY(True);");
  ASSERT_FALSE(result.messages.empty());
  EXPECT_EQ(result.messages[0], "%Undefined symbol in expression term");
}

struct ExpressionError {
  const char* expression;
  const char* primary;
};

class ExpressionErrors : public testing::TestWithParam<ExpressionError> {};

// The primary error comes first, marked by "%", and the chain of callers ends with the outermost
// one. The size is asserted before the messages are indexed.
TEST_P(ExpressionErrors, ReportThePrimaryErrorAndTheChain) {
  const Compiled result = compileBody(std::string("$RETURN ") + GetParam().expression + ";");
  EXPECT_EQ(result.status, 1);
  ASSERT_GE(result.messages.size(), 6u);
  EXPECT_EQ(result.messages[0], std::string("%") + GetParam().primary) << joined(result.messages);
  EXPECT_EQ(result.messages.back(), "Called from compileFunctionDecl");
}

// After a complete term, a token that neither continues nor ends the expression is reported as an
// unknown operator, even where it is another term, as in "a b". In "(a" the ";" ends the inner
// expression properly, so the complaint is about the parenthesis. "a && ! b" fails because "!" is
// accepted only before the first term of an expression; the order cases above show "a && (! b)"
// compiling.
INSTANTIATE_TEST_SUITE_P(
    Expressions, ExpressionErrors,
    testing::Values(ExpressionError{"a - b", "Unknown operator symbol"},
                    ExpressionError{"a * b", "Unknown operator symbol"},
                    ExpressionError{"a ] b", "Unknown operator symbol"},
                    ExpressionError{"a b", "Unknown operator symbol"},
                    ExpressionError{"a && ! b", "Unrecognized syntax for a term in an expression"},
                    ExpressionError{"a +", "Unrecognized syntax for a term in an expression"},
                    ExpressionError{"(a", "Expected close parenthesis"},
                    ExpressionError{"zz", "Undefined symbol in expression term"},
                    ExpressionError{"f@zz", "Undefined symbol in expression term"},
                    // "&" alone begins no token.
                    ExpressionError{"a & b", "Unknown operator symbol"}));

// A token that ends an expression is left to the construct around it: here the
// assignment, whose statement then finds it where its ";" should stand.
class ExpressionEnds : public testing::TestWithParam<const char*> {};

// With "," the text is "a = b , c;": the expression stops after b, the assignment is complete, and
// the statement meets "," instead of ";". The message therefore names the statement's start 'a',
// while the last token reported is the ending itself.
TEST_P(ExpressionEnds, LeaveTheirTokenToTheStatement) {
  const std::string ending = GetParam();
  const Compiled result = compileBody("a = b " + ending + " c;");
  EXPECT_EQ(result.status, 1);
  ASSERT_GE(result.messages.size(), 5u);
  EXPECT_EQ(result.messages[0], "%Expected semi-colon at end of statement: 'a'");
  EXPECT_EQ(result.messages[4], "The last token encountered was '" + ending + "'\n");
}

// These three end an expression quietly, unlike the "]" among the error cases above, which is
// reported as an unknown operator.
INSTANTIATE_TEST_SUITE_P(Expressions, ExpressionEnds, testing::Values(",", ")", ":"));

// $Myself returns an Actor, which cannot stand as a string term. The full list is compared because
// this error differs in form: its first line has no "%", and the callers follow at once, without
// lines on the last token or the current line. The status is 1 all the same.
TEST(Expressions, ANonStringSystemFunctionIsRefusedWithContextLinesOnly) {
  const Compiled result = compileBody("$SAY($Myself());");
  const std::vector<std::string> expected = {
      "Expected a function that returns a string value",
      "Called from compileExpression",
      "Called from compileActualParameters",
      "Called from compileFunctionCall",
      "Called from compileStatement",
      "Called from compileBlock",
      "Called from compileFunctionDecl",
  };
  EXPECT_EQ(result.messages, expected);
  EXPECT_EQ(result.status, 1);
}

// Six lines describe the error, so the callers start at index 6. The inner expression in
// parentheses and the outer one each add their own line before compileReturn adds its.
TEST(Expressions, AFailedParenthesisedExpressionReportsBothLevels) {
  const Compiled result = compileBody("$RETURN (a -);");
  ASSERT_GE(result.messages.size(), 9u);
  EXPECT_EQ(result.messages[0], "%Unknown operator symbol");
  EXPECT_EQ(result.messages[6], "Called from compileExpression");
  EXPECT_EQ(result.messages[7], "Called from compileExpression");
  EXPECT_EQ(result.messages[8], "Called from compileReturn");
}

// Passes whole source text, since the input has to stop in the middle of a statement. Straight
// after $RETURN a term is wanted; after the complete term 1 it is an operator. With the input used
// up there is no current line left to quote, hence the "(null)".
TEST(Expressions, MissingTermAndOperatorAtTheEndOfInput) {
  Compiled result = compile("$FUNC f() { $RETURN");
  ASSERT_FALSE(result.messages.empty());
  EXPECT_EQ(result.messages[0], "%Unrecognized syntax for a term in an expression");
  EXPECT_EQ(result.messages[5], "The line being parsed was '(null)'\n");
  result = compile("$FUNC f() { $RETURN 1");
  ASSERT_FALSE(result.messages.empty());
  EXPECT_EQ(result.messages[0], "%Unknown operator symbol");
}

}  // namespace
}  // namespace solvane::test
