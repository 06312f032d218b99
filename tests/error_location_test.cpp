// Where `varno check` puts each error a source can reach: one small source per
// message, with the line and byte column of the token the compiler had read
// last, which is the token that SolvaneCompile's report names as the last one
// encountered, and the column just past it.
//
// No source reaches these messages, as the parser only ever calls what they
// guard against with a name it has already looked up, inside a function:
// "Unknown token '%s' at start of statement", the three "Assignment statement
// ..." texts but "missing an equal sign", "$RETURN outside function body",
// "compileExpression stack overflow" and "Reference to variable that is not
// Frame-Relative"; nor "No input specified", as there is always a source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/compilation.h"
#include "diagnostic_printer.h"
#include "harness.h"
#include "program/code_words.h"
#include "varno/compile_source.h"
#include "varno/diagnostic_format.h"

namespace solvane::test {
namespace {

struct LocationCase {
  std::string message;
  std::string source;
  SourceLocation at;
  uint32_t maxCodeWords = kOperandLimit;
};

void PrintTo(const LocationCase& c, std::ostream* os) {
  *os << "\"" << c.message << "\"";
}

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// A parameter list one longer than a function may have, one name a line.
std::string tooManyParameters() {
  std::string source = "$FUNC a(\n";
  for (int i = 1; i <= Parser::kMaxParameters + 1; ++i) {
    source += 'p';
    source += std::to_string(i);
    source += ",\n";
  }
  return source + ") { } a;\n";
}

std::string tooManyLocals() {
  std::string source = "$FUNC a() {\n";
  for (int i = 0; i <= Parser::kMaxLocals; ++i) source += "$VAR v" + std::to_string(i) + ";\n";
  return source + "} a;\n";
}

// A second line that holds `text` after `count` spaces.
std::string afterSpaces(std::size_t count, const char* text) {
  std::string source = "\n";
  source.append(count, ' ');
  return source.append(text);
}

class ErrorLocations : public testing::TestWithParam<LocationCase> {
 protected:
  // The token that the location block names, or nothing without a primary error.
  static std::string namedToken(const std::vector<std::string>& printed) {
    static const std::string kLastToken = "The last token encountered was '";
    bool afterPrimary = false;
    for (const std::string& line : printed) {
      afterPrimary = afterPrimary || line.starts_with("%");
      if (afterPrimary && line.starts_with(kLastToken)) {
        return line.substr(kLastToken.size(), line.size() - kLastToken.size() - 2);
      }
    }
    return {};
  }
};

TEST_P(ErrorLocations, AreAtTheTokenReadLast) {
  const LocationCase& c = GetParam();
  Compilation compilation;
  compilation.code.maxWords = c.maxCodeWords;
  std::vector<std::string> printed;
  const std::optional<Diagnostic> error =
      varno::compileSource(compilation, c.source, [&printed](const char* line) {
        printed.emplace_back(line);
        return 0;
      });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(
      varno::formatText({"shop.varno", diagnosis::plainError(*error)}, varno::ReportChain::kNone),
      "shop.varno:" + std::to_string(c.at.line) + ":" + std::to_string(c.at.column) +
          ": error: " + c.message + "\n");
  EXPECT_EQ(error->location.endColumn, c.at.endColumn);

  // The location is where the token that the printed report names begins; a
  // literal stands there with its quote, the end of the source as nothing.
  const std::string token = namedToken(printed);
  const std::vector<std::string> lines = linesOf(c.source);
  if (static_cast<std::size_t>(c.at.line) <= lines.size()) {
    const std::string there = lines[c.at.line - 1].substr(c.at.column - 1);
    EXPECT_TRUE(there.starts_with(token) || there.starts_with("\"" + token)) << there;
  } else {
    EXPECT_EQ(token, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Declarations, ErrorLocations,
    testing::Values(
        LocationCase{"Illegal statement type at global level", "\n  42;\n", {2, 3, 5}},
        LocationCase{"Illegal statement at global level", "$FUNC a() { } a;\nhello;\n", {2, 1, 6}},
        LocationCase{"Expected semi-colon after $PUBLIC statement",
                     "$PUBLIC $FUNC a() { } a 1\n)\n",
                     {2, 1, 2}},
        LocationCase{"Expected semi-colon after function definition",
                     "$FUNC a() {\n} a \"x\" :\n",
                     {2, 9, 10}},
        LocationCase{"Expected \"$FUNC\" following \"$PUBLIC\"", "$PUBLIC $FUNKY a();", {1, 9, 15}},
        LocationCase{"Expected to find the name of a function", "$FUNC (a);", {1, 7, 8}},
        LocationCase{"Function already defined", "$FUNC a() { } a;\n$FUNC a() { } a;\n", {2, 7, 8}},
        LocationCase{"Expected open parenthesis after function name", "$FUNC a { } a;", {1, 9, 10}},
        LocationCase{"Expected a formal parameter name", "$FUNC a(1) { } a;", {1, 9, 10}},
        LocationCase{"Too many formal parameters", tooManyParameters(), {4097, 1, 6}},
        LocationCase{
            "prototype has fewer parameters", "$FUNC a(x);\n$FUNC a(x, y) { } a;\n", {2, 12, 13}},
        LocationCase{"Default value should be specified in prototype",
                     "$FUNC a(x);\n$FUNC a(x = \"d\") { } a;\n",
                     {2, 11, 12}},
        LocationCase{"Expected literal string as default value of parameter",
                     "$FUNC a(x = 5) { } a;",
                     {1, 13, 14}},
        LocationCase{"Expected comma or close parenthesis at end of formal parameters",
                     "$FUNC a(x y) { } a;",
                     {1, 11, 12}},
        LocationCase{
            "Prototype had more parameters", "$FUNC a(x, y);\n$FUNC a(x) { } a;\n", {2, 10, 11}},
        LocationCase{
            "Function prototype already declared", "$FUNC a();\n$FUNC a();\n", {2, 10, 11}},
        LocationCase{"Expected open brace or semi-colon following function parameters",
                     "$FUNC a()\n  x\n",
                     {2, 3, 4}},
        LocationCase{"compileVariableDecl not implemented outside of function definitions",
                     "$VAR x;",
                     {1, 1, 5}},
        LocationCase{"Variables must be declared before any executable code in a function",
                     "$FUNC a() {\n  $SAY(\"x\");\n  $VAR v;\n} a;\n",
                     {3, 3, 7}},
        LocationCase{"Too many local variables", tooManyLocals(), {1025, 1, 5}},
        LocationCase{
            "Expected a variable name following '$VAR'", "$FUNC a() { $VAR 1; } a;", {1, 18, 19}},
        LocationCase{"Program too large", "$FUNC a() { } a;\n", {2, 1, 1}, 1},
        LocationCase{"Function 'b' was called but never defined",
                     "$FUNC b();\n$FUNC a() { b(); } a;\n",
                     {3, 1, 1}},
        // The 510th parenthesis is one too deep; it stands past the first chunk.
        LocationCase{
            "Nesting too deep", "$FUNC a() { $SAY(" + repeated("( ", 600), {1, 1036, 1037}}));

INSTANTIATE_TEST_SUITE_P(
    Statements, ErrorLocations,
    testing::Values(
        LocationCase{
            "Statement starts badly: 'text'", "$FUNC a() {\n  \"text\";\n} a;\n", {2, 3, 9}},
        LocationCase{"Undefined name 'nobody' at start of statement",
                     "$FUNC a() {\n  nobody();\n} a;\n",
                     {2, 3, 9}},
        LocationCase{"Expected semi-colon at end of statement: '$SAY'",
                     "$FUNC a() {\n  $SAY(\"x\")\n} a;\n",
                     {3, 1, 2}},
        LocationCase{"Assignment statement missing an equal sign",
                     "$FUNC a(x) {\n  x x;\n} a;\n",
                     {2, 5, 6}},
        LocationCase{"Expected open brace to start a code block",
                     "$FUNC a(x) {\n  $WHILE (x) x;\n} a;\n",
                     {2, 14, 15}},
        LocationCase{"Expected ending block name - greet",
                     "$FUNC greet(who) {\n  $SAY(\"Hello, \" + who);\n} great;\n",
                     {3, 3, 8}},
        LocationCase{
            "Expected open parenthesis after $IF", "$FUNC a(x) { $IF x { }; } a;", {1, 18, 19}},
        LocationCase{"Expected close parenthesis after $IF expression",
                     "$FUNC a(x) { $IF (x; } a;",
                     {1, 20, 21}},
        LocationCase{"Block following $IF must be enclosed in braces",
                     "$FUNC a(x) { $IF (x) $SAY(x); } a;",
                     {1, 22, 26}},
        LocationCase{"Block following $ELSE must be enclosed in braces",
                     "$FUNC a(x) {\n  $IF (x) { } $ELSE $SAY(x);\n} a;\n",
                     {2, 21, 25}},
        LocationCase{"Expected open parenthesis after $WHILE",
                     "$FUNC a(x) { $WHILE x { }; } a;",
                     {1, 21, 22}},
        LocationCase{"Expected close parenthesis after $WHILE expression",
                     "$FUNC a(x) { $WHILE (x; } a;",
                     {1, 23, 24}},
        LocationCase{
            "$BREAK outside of $WHILE or $SWITCH", "$FUNC a() {\n  $BREAK;\n} a;\n", {2, 3, 9}},
        LocationCase{
            "$CONTINUE outside of $WHILE", "$FUNC a() {\n  $CONTINUE;\n} a;\n", {2, 3, 12}}));

INSTANTIATE_TEST_SUITE_P(
    ExpressionsAndCalls, ErrorLocations,
    testing::Values(
        LocationCase{"Unknown operator symbol", "$FUNC a(x) { $RETURN x - x; } a;", {1, 24, 25}},
        LocationCase{"Expected close parenthesis", "$FUNC a(x) { $RETURN (x; } a;", {1, 24, 25}},
        LocationCase{
            "Undefined symbol in expression term", "$FUNC a() { $SAY(zz); } a;", {1, 18, 20}},
        LocationCase{"Unrecognized syntax for a term in an expression",
                     "$FUNC a() { $SAY(;); } a;",
                     {1, 18, 19}},
        LocationCase{"Expected open parenthesis before actual parameters",
                     "$FUNC b() { } b;\n$FUNC a() { $SAY(b); } a;\n",
                     {2, 19, 20}},
        LocationCase{"Too many parameters", "$FUNC a(x) { $SAY(x, x); } a;", {1, 22, 23}},
        LocationCase{
            "Unexpected actual parameter separator", "$FUNC a(x) { $SAY(x: x); } a;", {1, 20, 21}},
        LocationCase{"Not enough parameters", "$FUNC a(x) { $SAY(); } a;", {1, 19, 20}},
        LocationCase{"Expected a system function name",
                     "$FUNC a() { $SAY($Gender(\"x\")); } a;",
                     {1, 26, 29}},
        LocationCase{"Undefined symbol in system function parameter",
                     "$FUNC a() { $SAY($Gender(nobody())); } a;",
                     {1, 26, 32}},
        LocationCase{"Expected system function parameter to be a function call",
                     "$FUNC a(x) { $SAY($Gender(x)); } a;",
                     {1, 27, 28}},
        LocationCase{"Expected system function parameter to be a system function call",
                     "$FUNC b() { } b;\n$FUNC a() { $SAY($Gender(b())); } a;\n",
                     {2, 26, 27}},
        LocationCase{"System function parameter not of correct data type",
                     "$FUNC a() { $SAY($Gender($SAY(\"x\"))); } a;",
                     {1, 26, 30}},
        // The call inside fails first; its own error is the one reported.
        LocationCase{
            "Too many parameters", "$FUNC a() { $SAY($Gender($Myself(1))); } a;", {1, 34, 35}}));

INSTANTIATE_TEST_SUITE_P(
    SwitchAndRespond, ErrorLocations,
    testing::Values(
        LocationCase{"Expected open parenthesis following '$SWITCH'",
                     "$FUNC a(x) { $SWITCH x { } $ENDSWITCH; } a;",
                     {1, 22, 23}},
        LocationCase{"Expected close parenthesis after switch expression",
                     "$FUNC a(x) { $SWITCH (x; } a;",
                     {1, 24, 25}},
        LocationCase{"Expected open brace to start $CASE body",
                     "$FUNC a(x) { $SWITCH (x) $CASE",
                     {1, 26, 31}},
        LocationCase{
            "A $CASE or $DEFAULT follows a $DEFAULT",
            "$FUNC a(x) {\n  $SWITCH (x) {\n    $DEFAULT: $CASE \"y\":\n  } $ENDSWITCH;\n} a;\n",
            {3, 15, 20}},
        LocationCase{"Expected colon following $CASE expression",
                     "$FUNC a(x) {\n  $SWITCH (x) {\n    $CASE \"y\";\n  } $ENDSWITCH;\n} a;\n",
                     {3, 14, 15}},
        LocationCase{"Switch statement should begin with $CASE or $GCASE",
                     "$FUNC a(x) {\n  $SWITCH (x) {\n    $SAY(x);\n  } $ENDSWITCH;\n} a;\n",
                     {3, 5, 9}},
        LocationCase{"Expected '$ENDSWITCH' sentinel at end of $SWITCH statement",
                     "$FUNC a(x) {\n  $SWITCH (x) {\n    $CASE \"y\": $BREAK;\n  } $END;\n} a;\n",
                     {4, 5, 9}},
        // A label's expression fails first; the switch's own primary line follows.
        LocationCase{"Undefined symbol in expression term",
                     "$FUNC a(x) {\n  $SWITCH (x) {\n    $CASE zz:\n  } $ENDSWITCH;\n} a;\n",
                     {3, 11, 13}},
        LocationCase{"$RESPOND outside of $WHILE",
                     "$FUNC a() {\n  $RESPOND(\"a\", \"b\");\n} a;\n",
                     {2, 3, 11}},
        LocationCase{"Expected open parenthesis following '$RESPOND'",
                     "$FUNC a(x) {\n  $WHILE (x) {\n    $RESPOND \"a\", \"b\";\n  };\n} a;\n",
                     {3, 14, 17}},
        LocationCase{"Expected a comma between pattern and text of $RESPOND arguments",
                     "$FUNC a(x) {\n  $WHILE (x) {\n    $RESPOND(\"a\": \"b\");\n  };\n} a;\n",
                     {3, 17, 18}},
        LocationCase{"Expected close parenthesis after $RESPOND's two parameters",
                     "$FUNC a(x) {\n  $WHILE (x) {\n    $RESPOND(\"a\", \"b\";\n  };\n} a;\n",
                     {3, 22, 23}}));

// The error that has no primary line stands at the term that caused it.
INSTANTIATE_TEST_SUITE_P(
    WithoutAPrimaryLine, ErrorLocations,
    testing::Values(LocationCase{"Expected a function that returns a string value",
                                 "$FUNC f() {\n  $VAR me;\n  me = $Myself();\n} f;\n",
                                 {3, 8, 15}},
                    LocationCase{"Expected a function that returns a string value",
                                 "$FUNC a() { $IF ($Myself()) { }; } a;",
                                 {1, 18, 25}}));

// Where a token stands whatever the line around it: the name read up to its line
// end (where the printed line number is already the next), a tab, a comment
// before it, CR LF line ends, a line longer than a chunk, and the end of the
// source after a last line with and without its newline.
INSTANTIATE_TEST_SUITE_P(
    Placement, ErrorLocations,
    testing::Values(
        LocationCase{"Expected ending block name - a", "$FUNC a() { } b\n;\n", {1, 15, 16}},
        LocationCase{"compileVariableDecl not implemented outside of function definitions",
                     "\t$VAR x;",
                     {1, 2, 6}},
        LocationCase{"compileVariableDecl not implemented outside of function definitions",
                     "// a note\n$VAR x;",
                     {2, 1, 5}},
        LocationCase{"$BREAK outside of $WHILE or $SWITCH",
                     "$FUNC a() {\r\n  $BREAK;\r\n} a;\r\n",
                     {2, 3, 9}},
        LocationCase{
            "Illegal statement type at global level", afterSpaces(1500, "42;"), {2, 1501, 1503}},
        LocationCase{"Statement starts badly: ''", "$FUNC a() {\n  $SAY(\"x\");\n", {3, 1, 1}},
        LocationCase{"Statement starts badly: ''", "$FUNC a() {\n  $SAY(\"x\");", {2, 13, 13}}));

}  // namespace
}  // namespace solvane::test
