// The whole report of one representative error of each compile function: the
// primary error with its location block, then the context line of every
// construct the error passes through, innermost first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace solvane::test {
namespace {

using Lines = std::vector<std::string>;

// The source is also the text expected in the "line being parsed" message, so it has to stay on
// one line. The primary text leaves out the leading "%", and the context entries leave out "Called
// from "; the test adds both. An empty context means that the report ends after the location
// block.
struct ChainCase {
  const char* source;  // one line without a line end, so the location is line 1
  const char* primary;
  const char* lastToken;
  Lines context;
};

class ErrorChains : public testing::TestWithParam<ChainCase> {};

TEST_P(ErrorChains, PrintThePrimaryErrorThenEachContextLine) {
  const ChainCase& c = GetParam();
  Lines expected = {
      std::string("%") + c.primary,
      " Error in ",
      "main program",
      "\n   at line number 1\n",
      std::string("The last token encountered was '") + c.lastToken + "'\n",
      std::string("The line being parsed was '") + c.source + "'\n",
  };
  // Every entry gets the same prefix, so a context line worded differently, such as "Called while
  // expecting pattern in $RESPOND", can't be a row of the table and needs its own test.
  for (const std::string& line : c.context) expected.push_back("Called from " + line);
  const Compiled result = compile(c.source);
  // Whole vectors are compared, so a missing, extra or reordered message fails the case, as does a
  // changed line end.
  EXPECT_EQ(result.messages, expected);
  EXPECT_EQ(result.status, 1);
}

// The outermost three context lines for an error raised while a statement directly in a function
// body is being compiled.
const Lines kInBody = {"compileStatement", "compileBlock", "compileFunctionDecl"};

// Appends the outer chain to the inner one, keeping innermost first: then({"compileReturn"}) gives
// compileReturn, compileStatement, compileBlock, compileFunctionDecl.
Lines then(Lines inner, const Lines& outer = kInBody) {
  inner.insert(inner.end(), outer.begin(), outer.end());
  return inner;
}

// The chain shows who detects the error. The missing semi-colon after $SAY(1) is found once the
// statement is done, so its chain starts at compileBlock, without compileStatement. Nesting
// repeats names: $GREP inside $SAY lists compileFunctionCall twice, and a statement inside $WHILE
// lists compileStatement and compileBlock twice.
INSTANTIATE_TEST_SUITE_P(
    CompileFunctions, ErrorChains,
    testing::Values(
        ChainCase{"x;", "Illegal statement at global level", "x", {}},
        ChainCase{"$PUBLIC x;", "Expected \"$FUNC\" following \"$PUBLIC\"", "x", {}},
        ChainCase{"$FUNC f(a b) { } f;",
                  "Expected comma or close parenthesis at end of formal parameters",
                  "b",
                  {}},
        ChainCase{
            "$FUNC f() { } g;", "Expected ending block name - f", "g", {"compileFunctionDecl"}},
        ChainCase{"$FUNC f() { $VAR 1; } f;", "Expected a variable name following '$VAR'", "1",
                  kInBody},
        ChainCase{"$FUNC f() { $SAY(1) } f;",
                  "Expected semi-colon at end of statement: '$SAY'",
                  "}",
                  {"compileBlock", "compileFunctionDecl"}},
        ChainCase{"$FUNC f(a) { a b; } f;", "Assignment statement missing an equal sign", "b",
                  kInBody},
        ChainCase{"$FUNC f(a) { $IF a } f;", "Expected open parenthesis after $IF", "a", kInBody},
        ChainCase{"$FUNC f(a) { $WHILE (a; } f;",
                  "Expected close parenthesis after $WHILE expression", ";", kInBody},
        ChainCase{"$FUNC f(a) { $RETURN a -; } f;", "Unknown operator symbol", "-",
                  then({"compileReturn"})},
        ChainCase{"$FUNC f(a) { $RETURN (a; } f;", "Expected close parenthesis", ";",
                  then({"compileExpression", "compileReturn"})},
        ChainCase{"$FUNC f(a) { $SAY(a, a); } f;", "Too many parameters", "a",
                  then({"compileFunctionCall"})},
        ChainCase{"$FUNC f(a) { $SAY(zz); } f;", "Undefined symbol in expression term", "zz",
                  then({"compileExpression", "compileActualParameters", "compileFunctionCall"})},
        ChainCase{"$FUNC f(a) { $SAY($GREP(a)); } f;", "Not enough parameters", ")",
                  then({"compileFunctionCall", "compileAtomicElement", "compileExpression",
                        "compileActualParameters", "compileFunctionCall"})},
        ChainCase{"$FUNC f(a) { $SWITCH (a) { $DEFAULT: $DEFAULT: } $ENDSWITCH; } f;",
                  "A $CASE or $DEFAULT follows a $DEFAULT", "$DEFAULT",
                  then({"compileSwitchStatement"})},
        ChainCase{"$FUNC f(a) { $WHILE (a) { $RESPOND(a, a a); }; } f;", "Unknown operator symbol",
                  "a",
                  then({"compileRespond...while expecting message text", "compileStatement",
                        "compileBlock", "compileWhile"})}));

// The pattern's failure has a context line of its own wording.
TEST(ErrorChains, TheRespondPatternNamesItsOwnContext) {
  const Compiled result = compile("$FUNC f(a) { $WHILE (a) { $RESPOND(a a, a); }; } f;");
  // The primary line and its location block fill indexes 0 to 5, so index 6 is the innermost
  // context line. The assertion stops the test before a shorter report is read out of range.
  ASSERT_GE(result.messages.size(), 7u);
  EXPECT_EQ(result.messages[0], "%Unknown operator symbol");
  EXPECT_EQ(result.messages[6], "Called while expecting pattern in $RESPOND");
}

}  // namespace
}  // namespace solvane::test
