// Whole sources at the global level: functions, parameters, locals, nesting,
// prototypes, public functions and the limits of what a module can hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "words.h"

namespace solvane::test {
namespace {

using Words = std::vector<uint32_t>;
using Texts = std::vector<std::string>;

// Builds long or deeply nested sources from one fragment; a count of zero or less gives the empty
// string.
std::string repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// One source with the exact module expected from it.
struct ProgramCase {
  const char* source;
  // The header is word 0, so the targets of jumps and calls are indexes into this same list.
  Words words;
  // Slot 0 is the reserved empty text, so even an empty source lists one constant and the first
  // signature gets index 1. A signature is the function's name with its parameter count, as in
  // "f(2)".
  Texts constants;
};

class ProgramShapes : public testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramShapes, CompilesToTheseWordsAndConstants) {
  const ProgramCase& c = GetParam();
  const Compiled result = compile(c.source);
  // Stops at a failed compilation and shows its messages, since a mismatch in the words would not
  // tell the cause.
  ASSERT_EQ(result.status, 0) << joined(result.messages);
  EXPECT_EQ(result.words, c.words);
  EXPECT_EQ(result.constants, c.constants);
  EXPECT_TRUE(result.messages.empty());
}

// Targets and offsets follow from counting words. With g nested in f, the header is word 0, f's
// signature fetch 1, the jump 2 and g's own words 3 and 4, so jump(5) lands on f's return. The
// result slot lies just above the parameters: store(0) without any, store(1) with one. $RETURN
// emits a return of its own and the closing brace adds another, hence the two ret(0, 1) in the
// case that calls a prototype. There f starts at word 7, which is the address patched into
// call(7).
INSTANTIATE_TEST_SUITE_P(
    Declarations, ProgramShapes,
    testing::Values(
        ProgramCase{"", {kHeader}, {""}},
        ProgramCase{"// nothing but a comment\n", {kHeader}, {""}},
        ProgramCase{"$FUNC f() { } f;", {kHeader, fetchConstant(1), ret(0, 0)}, {"", "f(0)"}},
        ProgramCase{"$FUNC f(a, b) { } f;", {kHeader, fetchConstant(1), ret(0, 2)}, {"", "f(2)"}},
        // A comma before ")" ends the list like ")" alone.
        ProgramCase{"$FUNC f(a,) { } f;", {kHeader, fetchConstant(1), ret(0, 1)}, {"", "f(1)"}},
        ProgramCase{
            "$FUNC f(a = \"x\", b) { } f;", {kHeader, fetchConstant(1), ret(0, 2)}, {"", "f(2)"}},
        ProgramCase{"$FUNC f(a) { $VAR x; $VAR y; } f;",
                    {kHeader, fetchConstant(1), allocateLocals(2), ret(2, 1)},
                    {"", "f(1)"}},
        // The first parameter has the highest offset, the last offset 0; locals
        // count down from -1.
        ProgramCase{"$FUNC f(a, b, c) { $VAR x; $VAR y; x = a; y = c; } f;",
                    {kHeader, fetchConstant(1), allocateLocals(2), fetch(2), store(-1), fetch(0),
                     store(-2), ret(2, 3)},
                    {"", "f(3)"}},
        // A local shadows a parameter of the same name.
        ProgramCase{"$FUNC f(a) { $VAR a; a = a; } f;",
                    {kHeader, fetchConstant(1), allocateLocals(1), fetch(-1), store(-1), ret(1, 1)},
                    {"", "f(1)"}},
        // A nested function is skipped over by a jump to the word after it.
        ProgramCase{"$FUNC f() { $FUNC g() { } g; } f;",
                    {kHeader, fetchConstant(1), jump(5), fetchConstant(2), ret(0, 0), ret(0, 0)},
                    {"", "f(0)", "g(0)"}},
        // A nested prototype emits nothing, so locals may still follow it.
        ProgramCase{"$FUNC f() { $FUNC g(); $VAR x; } f;",
                    {kHeader, fetchConstant(1), allocateLocals(1), ret(1, 0)},
                    {"", "f(0)"}},
        // A value after the ending name becomes the function's result.
        ProgramCase{"$FUNC f() { } f 5;",
                    {kHeader, fetchConstant(1), fetchConstant(2), store(0), ret(0, 0)},
                    {"", "f(0)", "5"}},
        // A nested function sees the enclosing function's parameters and frame.
        ProgramCase{"$FUNC f(a) { $FUNC g() { $SAY(a); } g; } f;",
                    {kHeader, fetchConstant(1), jump(8), fetchConstant(2), fetch(0), kSay, kPop,
                     ret(0, 0), ret(0, 1)},
                    {"", "f(1)", "g(0)"}},
        // Qualified names reach into another function's scope.
        ProgramCase{"$FUNC f() { $FUNC g() { } g; } f; $FUNC h() { f@g(); } h;",
                    {kHeader, fetchConstant(1), jump(5), fetchConstant(2), ret(0, 0), ret(0, 0),
                     fetchConstant(3), kPreCall, call(3), kPop, ret(0, 0)},
                    {"", "f(0)", "g(0)", "h(0)"}},
        // A definition after a prototype records its own parameters, and a call
        // compiled before the definition is patched to its address.
        ProgramCase{"$FUNC f(a); $FUNC g() { f(1); } g; $FUNC f(x) { $RETURN x; } f;",
                    {kHeader, fetchConstant(1), kPreCall, fetchConstant(2), call(7), kPop,
                     ret(0, 0), fetchConstant(3), fetch(0), store(1), ret(0, 1), ret(0, 1)},
                    {"", "g(0)", "1", "f(1)"}},
        // Older sources close a prototype with two semicolons, also inside bodies.
        ProgramCase{"$FUNC f();; $FUNC g() { $FUNC h();; $FUNC h() { } h; } g; $FUNC f() { } f;",
                    {kHeader, fetchConstant(1), jump(5), fetchConstant(2), ret(0, 0), ret(0, 0),
                     fetchConstant(3), ret(0, 0)},
                    {"", "g(0)", "h(0)", "f(0)"}}));

struct PublicCase {
  const char* source;
  std::vector<std::string> names;  // the entry points in the module's order
};

class PublicFunctions : public testing::TestWithParam<PublicCase> {};

TEST_P(PublicFunctions, AreTheModulesEntryPoints) {
  const Compiled result = compile(GetParam().source);
  ASSERT_EQ(result.status, 0) << joined(result.messages);
  std::vector<std::string> names;
  // Only names and their order are compared here; the address of an entry point has a test of its
  // own.
  for (const PublicFunction& entry : result.entryPoints) names.push_back(entry.name);
  EXPECT_EQ(names, GetParam().names);
}

// The order is by level, not by position in the source. In the first case a and b are global, so
// the newer b comes before a, and c follows them because it lies one scope deeper. A nested entry
// point carries its enclosing function's name before the "@", which keeps the two functions named
// x apart as "g@x" and "f@x".
INSTANTIATE_TEST_SUITE_P(
    Declarations, PublicFunctions,
    testing::Values(
        PublicCase{"$FUNC f() { } f;", {}},
        // Newest first at each level, then the scopes below, newest first.
        PublicCase{"$PUBLIC $FUNC a() { } a; $PUBLIC $FUNC b() { $PUBLIC $FUNC c() { } c; } b;",
                   {"b", "a", "b@c"}},
        PublicCase{"#PUBLIC\n$FUNC f() { } f; $FUNC g() { $FUNC h() { } h; } g;",
                   {"g", "f", "g@h"}},
        // Public mode is looked at before the name: f itself stays private.
        PublicCase{"$FUNC #PUBLIC f() { } f; $FUNC g() { } g;", {"g"}},
        PublicCase{
            "$FUNC f() { $PUBLIC $FUNC x() { } x; } f; $FUNC g() { $PUBLIC $FUNC x() { } x; } g;",
            {"g@x", "f@x"}},
        // A prototype is never an entry point; the definition after a public
        // prototype is public.
        PublicCase{"$PUBLIC $FUNC f(); $FUNC g() { f(); } g; $FUNC f() { } f;", {"f"}},
        PublicCase{"$PUBLIC $FUNC f(a);", {}}));

TEST(Declarations, AnEntryPointIsTheAddressOfTheFunctionsFirstWord) {
  const Compiled result = compile("$FUNC f() { $PUBLIC $FUNC g() { } g; } f;");
  ASSERT_EQ(result.entryPoints.size(), 1u);
  EXPECT_EQ(result.entryPoints[0].name, "f@g");
  // The header is word 0, f's signature fetch 1 and the jump over g 2, so g begins at word 3.
  EXPECT_EQ(result.entryPoints[0].address, 3u);
}

TEST(Declarations, SuppressedSignaturesAreTheEmptyText) {
  CompileOptions options;
  options.suppressSignature = 1;
  const Compiled result = compile("$FUNC f(a) { } f; $FUNC g() { } g;", options);
  ASSERT_EQ(result.status, 0) << joined(result.messages);
  EXPECT_EQ(result.words,
            (Words{kHeader, fetchConstant(1), ret(0, 1), fetchConstant(1), ret(0, 0)}));
  EXPECT_EQ(result.constants, (Texts{"", ""}));
}

TEST(Declarations, FunctionsAtTheLimitsOfTheReturnWord) {
  std::string parameters = "p0";
  // Gives p0 to p4094, which is 4095 parameters, the largest number accepted; one more is refused
  // in TooManyLocalsAndParameters.
  for (int i = 1; i < 4095; ++i) parameters += ", p" + std::to_string(i);
  Compiled result = compile("$FUNC f(" + parameters + ") { } f;");
  ASSERT_EQ(result.status, 0) << joined(result.messages);
  EXPECT_EQ(result.words.back(), ret(0, 4095));

  // The same name is declared 1023 times, which is allowed: each declaration adds a local, and
  // together they need a single allocation word.
  result = compile("$FUNC f() { " + repeat("$VAR v; ", 1023) + "} f;");
  ASSERT_EQ(result.status, 0) << joined(result.messages);
  EXPECT_EQ(result.words, (Words{kHeader, fetchConstant(1), allocateLocals(1023), ret(1023, 0)}));
}

// Sources the compiler refuses, with the primary error each reports first.
struct ErrorCase {
  const char* source;
  // Written without the "%" that the first message starts with; the test adds it.
  const char* primary;
};

class DeclarationErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(DeclarationErrors, ReportThePrimaryError) {
  const ErrorCase& c = GetParam();
  const Compiled result = compile(c.source);
  EXPECT_EQ(result.status, 1);
  // An empty list must end the test here, because the next line reads its first element.
  ASSERT_FALSE(result.messages.empty());
  EXPECT_EQ(result.messages[0], std::string("%") + c.primary) << joined(result.messages);
}

// Some messages follow from how far the parser gets. A value may come after the ending name, so in
// "$PUBLIC $FUNC f() { } f" the missing semicolon shows up as a missing term, and in "f 1 2" the 1
// is taken as that value and the 2 stands where an operator could follow. A nested function may
// not take the name of a parameter, although a local may shadow one. A definition must have as
// many parameters as its prototype, and too few and too many are reported with different texts.
INSTANTIATE_TEST_SUITE_P(
    Declarations, DeclarationErrors,
    testing::Values(
        ErrorCase{"; ", "Illegal statement type at global level"},
        // A character that begins no token does not end the source.
        ErrorCase{"$FUNC f() { } f; ~ $FUNC g() { } g;", "Illegal statement type at global level"},
        ErrorCase{"$FUNC f() { } f; \"open", "Illegal statement type at global level"},
        ErrorCase{"x;", "Illegal statement at global level"},
        ErrorCase{"$VAR x;", "compileVariableDecl not implemented outside of function definitions"},
        ErrorCase{"$PUBLIC f() { } f;", "Expected \"$FUNC\" following \"$PUBLIC\""},
        ErrorCase{"$PUBLIC $FUNC f() { } f", "Unrecognized syntax for a term in an expression"},
        ErrorCase{"$PUBLIC $FUNC f() { } f 1 2", "Unknown operator symbol"},
        ErrorCase{"$FUNC f(); x", "Illegal statement at global level"},
        // The second ";" is taken straight after a prototype only: not after a
        // definition, not a third, and not after a statement that merely holds a
        // prototype or follows one.
        ErrorCase{"$FUNC f() { } f;;", "Illegal statement type at global level"},
        ErrorCase{"$FUNC p();;;", "Illegal statement type at global level"},
        ErrorCase{"$FUNC f() { $FUNC g() { } g;; } f;", "Statement starts badly: ';'"},
        ErrorCase{"$FUNC f() { $FUNC p(); $SAY(1);; } f;", "Statement starts badly: ';'"},
        ErrorCase{"$FUNC f() { $IF (1) { $FUNC p(); };; } f;", "Statement starts badly: ';'"},
        ErrorCase{"$PUBLIC $FUNC f(); $FUNC", "Expected to find the name of a function"},
        ErrorCase{"$FUNC f() { } f , ", "Unrecognized syntax for a term in an expression"},
        ErrorCase{"$FUNC 1", "Expected to find the name of a function"},
        ErrorCase{"$FUNC f { } f;", "Expected open parenthesis after function name"},
        ErrorCase{"$FUNC f(1) { } f;", "Expected a formal parameter name"},
        ErrorCase{"$FUNC f(a b) { } f;",
                  "Expected comma or close parenthesis at end of formal parameters"},
        ErrorCase{"$FUNC f(a = b) { } f;", "Expected literal string as default value of parameter"},
        ErrorCase{"$FUNC f() x", "Expected open brace or semi-colon following function parameters"},
        ErrorCase{"$FUNC f() { } g;", "Expected ending block name - f"},
        ErrorCase{"$FUNC f() { } f; $FUNC f() { } f;", "Function already defined"},
        ErrorCase{"$FUNC $SAY() { } $SAY;", "Function already defined"},
        ErrorCase{"$FUNC f(a) { $FUNC a() { } a; } f;", "Function already defined"},
        ErrorCase{"$FUNC f(a, b); $FUNC f(a) { } f;", "Prototype had more parameters"},
        ErrorCase{"$FUNC f(a, b); $FUNC f(a, b, c) { } f;", "prototype has fewer parameters"},
        ErrorCase{"$FUNC f(a); $FUNC f(a = \"x\") { } f;",
                  "Default value should be specified in prototype"},
        ErrorCase{"$FUNC f(); $FUNC f();", "Function prototype already declared"},
        ErrorCase{"$FUNC f() { $SAY(1); $VAR y; } f;",
                  "Variables must be declared before any executable code in a function"},
        ErrorCase{"$FUNC f() { $FUNC g() { } g; $VAR y; } f;",
                  "Variables must be declared before any executable code in a function"},
        ErrorCase{"$FUNC f() { $VAR 1; } f;", "Expected a variable name following '$VAR'"}));

TEST(Declarations, BodyErrorsAddTheDeclarationsContextLines) {
  const Compiled result = compile("$FUNC f() { $VAR 1; } f;");
  // The primary error takes six messages: its text, two for the place, then the line number, the
  // last token and the source line. The three context lines follow from index 6, innermost first,
  // which makes nine.
  ASSERT_EQ(result.messages.size(), 9u) << joined(result.messages);
  EXPECT_EQ(result.messages[6], "Called from compileStatement");
  EXPECT_EQ(result.messages[7], "Called from compileBlock");
  EXPECT_EQ(result.messages[8], "Called from compileFunctionDecl");
}

TEST(Declarations, ThePrimaryErrorCarriesTheLocationBlock) {
  const Compiled result = compile("$FUNC f() {\n} g;\n$FUNC h() { } h;\n");
  const std::vector<std::string> expected = {
      "%Expected ending block name - f",
      " Error in ",
      "main program",
      "\n   at line number 2\n",
      "The last token encountered was 'g'\n",
      "The line being parsed was '} g;\n'\n",
      "Called from compileFunctionDecl",
  };
  EXPECT_EQ(result.messages, expected);
  EXPECT_EQ(result.status, 1);
}

TEST(Declarations, TooManyLocalsAndParameters) {
  // One local more than the 1023 that FunctionsAtTheLimitsOfTheReturnWord accepts.
  Compiled result = compile("$FUNC f() { " + repeat("$VAR v; ", 1024) + "} f;");
  ASSERT_FALSE(result.messages.empty());
  EXPECT_EQ(result.messages[0], "%Too many local variables");
  // The 1024th local raised nothing: the count stays at 1023.
  EXPECT_EQ(result.words[2], allocateLocals(1023));

  std::string parameters = "p0";
  // Gives p0 to p4095, which is 4096 parameters, one more than is accepted.
  for (int i = 1; i < 4096; ++i) parameters += ", p" + std::to_string(i);
  result = compile("$FUNC f(" + parameters + ") { } f;");
  ASSERT_FALSE(result.messages.empty());
  EXPECT_EQ(result.messages[0], "%Too many formal parameters");
  // Message 4 names the last token. It is the parameter that exceeds the limit, so the error is
  // raised on reading that name and not at the closing parenthesis.
  EXPECT_EQ(result.messages[4], "The last token encountered was 'p4095'\n");
}

TEST(Declarations, ProgramTooLargeForItsOperands) {
  CompileOptions options;
  // The source needs exactly three words, the header, the signature fetch and the return, so a
  // limit equal to the size still passes and a limit of 2 fails.
  options.maxCodeWords = 3;
  EXPECT_EQ(compile("$FUNC f() { } f;", options).status, 0);
  options.maxCodeWords = 2;
  Compiled result = compile("$FUNC f() { } f;", options);
  EXPECT_EQ(result.status, 1);
  ASSERT_FALSE(result.messages.empty());
  EXPECT_EQ(result.messages[0], "%Program too large");

  // Resets the word limit, so that the next failure can only come from the limit on constants.
  options = {};
  // The signature "f(0)" needs a slot besides the reserved one, which makes two constants.
  options.maxConstants = 1;
  result = compile("$FUNC f() { } f;", options);
  ASSERT_FALSE(result.messages.empty());
  EXPECT_EQ(result.messages[0], "%Program too large");
}

TEST(Declarations, ACallOfAPrototypeThatIsNeverDefinedFails) {
  // Both prototypes are called from h, but only f gets a definition later, so g alone is reported.
  const Compiled result =
      compile("$FUNC f(); $FUNC g(); $FUNC h() { g(); f(); } h;\n$FUNC f() { } f;\n");
  // Whether a called function is missing is known only at the end of the source. By then there is
  // no current token and no current line, hence the empty token and "(null)", and the line number
  // is 3 because the second line ends with a line break.
  const std::vector<std::string> expected = {
      "%Function 'g' was called but never defined",
      " Error in ",
      "main program",
      "\n   at line number 3\n",
      "The last token encountered was ''\n",
      "The line being parsed was '(null)'\n",
  };
  EXPECT_EQ(result.messages, expected);
  EXPECT_EQ(result.status, 1);
}

TEST(Declarations, APrototypeWithoutCallsNeedsNoDefinition) {
  // The missing definition matters only when a call waits for its address; here g has an empty
  // body and nothing calls f.
  EXPECT_EQ(compile("$FUNC f(a); $FUNC g() { } g;").status, 0);
}

TEST(Declarations, BreakAndContinueDoNotReachIntoAnEnclosingFunction) {
  // The $BREAK stands inside the $WHILE in the text but belongs to g, whose body is a function of
  // its own, so f's loop is no target for it.
  const Compiled result = compile("$FUNC f() { $WHILE (1) { $FUNC g() { $BREAK; } g; }; } f;");
  ASSERT_FALSE(result.messages.empty());
  EXPECT_EQ(result.messages[0], "%$BREAK outside of $WHILE or $SWITCH");
}

// Function declarations nested `levels` deep, each with its own name, opened
// but never closed.
std::string nestedFunctions(int levels) {
  // For two levels this gives "$FUNC f0() { $FUNC f1() { ". A caller that wants a valid source has
  // to add the closing braces and names itself.
  std::string source;
  for (int i = 0; i < levels; ++i) source += "$FUNC f" + std::to_string(i) + "() { ";
  return source;
}

// Every construct that nests is refused beyond the nesting limit, without a
// crash, however deep the source goes.
TEST(Declarations, DeepNestingFailsCleanly) {
  const int deep = 100000;
  // Each source repeats one construct: parentheses, calls as arguments, $IF blocks, functions and
  // $SWITCH blocks. The last three are never closed properly, so the depth has to be refused
  // before the parser reaches the end and finds the closing parts missing.
  const std::vector<std::string> sources = {
      "$FUNC f() { $SAY(" + repeat("(", deep) + "1" + repeat(")", deep) + "); } f;",
      "$FUNC f(a) { $SAY(" + repeat("f(", deep) + "1" + repeat(")", deep) + "); } f;",
      "$FUNC f() { " + repeat("$IF (1) { ", deep) + "} f;",
      nestedFunctions(deep),
      "$FUNC f() { " + repeat("$SWITCH (1) { $CASE 1: ", deep) + "} f;",
  };
  for (const std::string& source : sources) {
    const Compiled result = compile(source);
    EXPECT_EQ(result.status, 1);
    ASSERT_FALSE(result.messages.empty());
    // Prints only the start of a failing source, enough to tell the constructs apart, since the
    // whole text has at least 100000 repeated pieces.
    EXPECT_EQ(result.messages[0], "%Nesting too deep") << source.substr(0, 40);
  }
}

TEST(Declarations, NestingWithinTheLimitCompiles) {
  // Deep enough that a much stricter nesting limit would be noticed, for expressions and for
  // functions alike.
  const int levels = 200;
  EXPECT_EQ(
      compile("$FUNC f() { $SAY(" + repeat("(", levels) + "1" + repeat(")", levels) + "); } f;")
          .status,
      0);
  std::string nested = nestedFunctions(levels);
  // Closes from the innermost function outwards, f199 first and f0 last, because each ending name
  // must match the function that is open at that point.
  for (int i = levels - 1; i >= 0; --i) nested += "} f" + std::to_string(i) + ";";
  EXPECT_EQ(compile(nested).status, 0);
}

}  // namespace
}  // namespace solvane::test
