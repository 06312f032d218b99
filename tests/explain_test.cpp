// The errors that varno and the language server report for a source that does
// not compile: the compiler's message with what was found and what to write
// instead, the places that only the explanation moves, the constructs around
// an error, and every broken declaration of a source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/compilation.h"
#include "diagnosis/explain.h"
#include "diagnosis/suggestions.h"
#include "varno/compile_source.h"

namespace solvane::test {
namespace {

using diagnosis::Error;
using diagnosis::Note;

// What one source yields. A source that compiles leaves `first` without a value and `errors`
// empty, so a test must check one of them before it reads an element.
struct Compiled {
  std::optional<Diagnostic> first;  // as SolvaneCompile reports it
  std::vector<Error> errors;
};

// Compiles the source in a Compilation of its own, so no call sees names left by an earlier one,
// and asks for explanations only when that fails. explainErrors is given the source again together
// with the compiler's first error, because the compile itself hands back just that one. The limit
// passes through unchanged.
Compiled explained(const std::string& source, int maxErrors = diagnosis::kDefaultMaxErrors) {
  Compilation compilation;
  Compiled result{varno::compileSource(compilation, source), {}};
  if (result.first) result.errors = diagnosis::explainErrors(source, *result.first, maxErrors);
  return result;
}

// The expected line and column are checked in each case. `moved` only lifts the further demand
// that the location equal the compiler's own; a case that sets it is not checked for having really
// moved.
struct MessageCase {
  const char* name;
  std::string source;
  int32_t line;
  int64_t column;
  std::string message;
  bool moved;  // the explanation moves the error away from the compiler's token
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name as the parameter's
// value, instead of a dump of the struct's bytes.
void PrintTo(const MessageCase& c, std::ostream* out) {
  *out << c.name;
}

class Messages : public testing::TestWithParam<MessageCase> {};

// The ASSERT lines come first because the rest dereferences `first` and reads `errors[0]`; each
// source here must give exactly one error, so a follow-up error caused by the first one fails the
// case too.
TEST_P(Messages, SayWhatIsWrongWhereTheAuthorLooks) {
  const MessageCase& c = GetParam();
  const Compiled compiled = explained(c.source);
  ASSERT_TRUE(compiled.first.has_value());
  ASSERT_EQ(compiled.errors.size(), 1u);
  const Error& error = compiled.errors[0];
  EXPECT_EQ(error.message, c.message);
  EXPECT_EQ(error.location.line, c.line);
  EXPECT_EQ(error.location.column, c.column);
  // The compiler's own text begins the message, found at the compiler's token
  // unless the case is one that moves.
  EXPECT_TRUE(error.message.starts_with(compiled.first->message)) << compiled.first->message;
  if (!c.moved) {
    EXPECT_EQ(error.location, compiled.first->location);
  }
}

INSTANTIATE_TEST_SUITE_P(
    TheCasesOfTheTable, Messages,
    testing::Values(
        MessageCase{"SemicolonMissingAtALineEnd",
                    "$FUNC f() {\n  $SAY(\"Hello\")\n  $SAY(\"Bye\");\n} f;\n", 2, 16,
                    "Expected semi-colon at end of statement: '$SAY': the ';' is missing at the "
                    "end of line 2",
                    true},
        MessageCase{"SemicolonMissingWithinALine",
                    "$FUNC f() {\n  $SAY(\"Hello\") $SAY(\"Bye\");\n} f;\n", 2, 16,
                    "Expected semi-colon at end of statement: '$SAY': a ';' is missing before "
                    "'$SAY'",
                    true},
        MessageCase{"MisspelledParameter", "$FUNC f(name) {\n  $SAY(nmae);\n} f;\n", 2, 8,
                    "Undefined symbol in expression term: 'nmae'; did you mean 'name'?", false},
        MessageCase{"SystemFunctionInTheWrongCase", "$FUNC f() {\n  $say(\"hi\");\n} f;\n", 2, 3,
                    "Undefined name '$say' at start of statement: did you mean '$SAY'?", false},
        MessageCase{"StringLeftOpen", "$FUNC f() {\n  $SAY(\"Hello, traveller);\n} f;\n", 2, 8,
                    "Unrecognized syntax for a term in an expression: the string that opens here "
                    "is not closed on its line",
                    false},
        MessageCase{"TextForAnActor",
                    "$FUNC f() {\n  $InvokeSpellOnTarget(\"Bob\", \"Fireball\");\n} f;\n", 2, 24,
                    "Expected a system function name: found '\"Bob\"'; the parameter must be of "
                    "type Actor: a call such as '$Myself()'",
                    false},
        MessageCase{"SemicolonMissingAfterAnEndingName",
                    "$FUNC f() {\n  $SAY(\"a\");\n} f\n$FUNC g() {\n} g;\n", 3, 4,
                    "Undefined symbol in expression term: '$FUNC'; a ';' is missing after the "
                    "ending name 'f'",
                    true},
        MessageCase{"SemicolonMissingAfterTheLastEndingName", "$FUNC f() {\n  $SAY(\"a\");\n} f\n",
                    3, 4,
                    "Unrecognized syntax for a term in an expression: found the end of the text; "
                    "a ';' is missing after the ending name 'f'",
                    true},
        MessageCase{"PrototypeNeverDefined", "$FUNC h();\n$FUNC f() {\n  h();\n} f;\n", 3, 3,
                    "Function 'h' was called but never defined", true},
        MessageCase{"BlockNotClosed", "$FUNC f() {\n  $SAY(\"a\");\n", 2, 13,
                    "Statement starts badly: '': the block opened at 1:11 is not closed", true},
        MessageCase{"AssignmentForAComparison", "$FUNC f(x) {\n  $IF (x = \"a\") {\n  }\n} f;\n", 2,
                    10, "Unknown operator symbol: '=' assigns; compare with '=='", false},
        MessageCase{"WrongEndingName", "$FUNC greet() {\n} great;\n", 2, 3,
                    "Expected ending block name - greet: found 'great'", false},
        MessageCase{"ActorForAText", "$FUNC f() {\n  $VAR me;\n  me = $Myself();\n} f;\n", 3, 8,
                    "Expected a function that returns a string value: '$Myself' returns Actor",
                    false},
        MessageCase{"MisspelledKeywordAtGlobalLevel", "$FUCN f() {\n} f;\n", 1, 1,
                    "Illegal statement at global level: found '$FUCN'; did you mean '$FUNC'?",
                    false}));

}  // namespace
}  // namespace solvane::test

namespace solvane::diagnosis {
// This has to stand in the namespace of Note, as argument-dependent lookup would not find it among
// the tests; that is why the test namespaces close above and open again below. A failed comparison
// of notes then prints entries such as "3:5-9 in the arguments of `$SAY`", with the end column
// being the one just past the token.
void PrintTo(const Note& note, std::ostream* out) {
  *out << note.location.line << ":" << note.location.column << "-" << note.location.endColumn << " "
       << note.message;
}
}  // namespace solvane::diagnosis

namespace solvane::test {
namespace {

TEST(ExplainedNotes, NameTheEnclosingConstructsInnermostFirst) {
  const Compiled compiled = explained(
      "$PUBLIC $FUNC greet(who) {\n  $FUNC inner() {\n    $SAY(nmae);\n  } inner;\n} greet;\n");
  ASSERT_EQ(compiled.errors.size(), 1u);
  EXPECT_EQ(compiled.errors[0].notes, (std::vector<Note>{{{3, 5, 9}, "in the arguments of `$SAY`"},
                                                         {{2, 9, 14}, "in function `inner`"},
                                                         {{1, 15, 20}, "in function `greet`"}}));
  // The compiler's own report stays at hand, for --chain=compiler.
  EXPECT_EQ(compiled.errors[0].compilerNotes, compiled.first->notes);
}

// The note for a condition points at the keyword, while the note for a block points at its opening
// brace. Here the '=' at 2:10 comes before the ')' that would close the condition, so the note is
// {2, 3, 6}, the `$IF` itself.
TEST(ExplainedNotes, TellAConditionFromABlock) {
  // There is no size check before these reads, so at() is used: with an empty list it throws,
  // which fails the test, where operator[] would be undefined behaviour.
  EXPECT_EQ(
      explained("$FUNC f(x) {\n  $IF (x = \"a\") {\n  }\n} f;\n").errors.at(0).notes,
      (std::vector<Note>{{{2, 3, 6}, "in the `$IF` condition"}, {{1, 7, 8}, "in function `f`"}}));
  // Constructs that are already closed leave no note: the `$IF` block ends before `$ELSE`, so only
  // the `$ELSE` block at 3:11 is named. The `$WHILE` condition is closed as well, which is why its
  // note has moved on to the brace at 4:16.
  EXPECT_EQ(explained("$FUNC f(x) {\n  $IF (x) {\n  } $ELSE {\n    $WHILE (x) {\n"
                      "      $SAY(x +);\n    }\n  }\n} f;\n")
                .errors.at(0)
                .notes,
            (std::vector<Note>{{{5, 7, 11}, "in the arguments of `$SAY`"},
                               {{4, 16, 17}, "in the `$WHILE` block"},
                               {{3, 11, 12}, "in the `$ELSE` block"},
                               {{1, 7, 8}, "in function `f`"}}));
  // An error at a call's name is not in its arguments.
  EXPECT_EQ(explained("$FUNC f() {\n  $VAR me;\n  me = $Myself();\n} f;\n").errors.at(0).notes,
            (std::vector<Note>{{{1, 7, 8}, "in function `f`"}}));
}

// This error is about a missing body, so its notes hold only the prototype's name at 1:7. Neither
// the enclosing `$SAY` arguments nor function `f` is listed, although the call at 3:8 stands
// inside both.
TEST(ExplainedNotes, PointANeverDefinedCallAtItsPrototype) {
  const Compiled compiled = explained("$FUNC h(a);\n$FUNC f() {\n  $SAY(h(\"x\"));\n} f;\n");
  ASSERT_EQ(compiled.errors.size(), 1u);
  EXPECT_EQ(compiled.errors[0].location.line, 3);
  EXPECT_EQ(compiled.errors[0].location.column, 8);
  EXPECT_EQ(compiled.errors[0].notes,
            (std::vector<Note>{{{1, 7, 8}, "`h` is declared here without a body"}}));
}

// Only the message is compared, since these cases are about which name is offered, if one is
// offered at all.
struct SuggestionCase {
  const char* name;
  std::string source;
  std::string message;
};

void PrintTo(const SuggestionCase& c, std::ostream* out) {
  *out << c.name;
}

class Suggestions : public testing::TestWithParam<SuggestionCase> {};

// The count must be one here as well: a wrong name must not lead to a second error later in the
// source.
TEST_P(Suggestions, GoToTheNearestVisibleName) {
  const Compiled compiled = explained(GetParam().source);
  ASSERT_EQ(compiled.errors.size(), 1u);
  EXPECT_EQ(compiled.errors[0].message, GetParam().message);
}

// Both distance and visibility decide. `abxy` is two replacements from `abcd` and gets no
// suggestion, while `cuntr`, two insertions from `counter`, does; `tally2` is one edit from
// `tally` but gets none, because the scope of `b` has closed. Between `nbme` and `nane`, each one
// edit from `name`, byte order picks `nane` although it is declared second. The first qualified
// case holds two wrong names in one expression, and only the first is reported.
INSTANTIATE_TEST_SUITE_P(
    NearAndFar, Suggestions,
    testing::Values(
        SuggestionCase{"NothingNear", "$FUNC f(name) {\n  $SAY(xyz);\n} f;\n",
                       "Undefined symbol in expression term: 'xyz'"},
        SuggestionCase{"TwoEditsAreTooManyForAShortName", "$FUNC f(abcd) {\n  $SAY(abxy);\n} f;\n",
                       "Undefined symbol in expression term: 'abxy'"},
        SuggestionCase{"TwoEditsAreEnoughForALongerName",
                       "$FUNC f(counter) {\n  $SAY(cuntr);\n} f;\n",
                       "Undefined symbol in expression term: 'cuntr'; did you mean 'counter'?"},
        SuggestionCase{"AnotherFunctionsParameterIsNotVisible",
                       "$FUNC a(counter) {\n} a;\n$FUNC b() {\n  $SAY(countr);\n} b;\n",
                       "Undefined symbol in expression term: 'countr'"},
        SuggestionCase{
            "ALocalOfAClosedNestedFunctionIsNotVisible",
            "$FUNC a() {\n  $FUNC b() {\n    $VAR tally;\n  } b;\n  $SAY(tally2);\n} a;\n",
            "Undefined symbol in expression term: 'tally2'"},
        SuggestionCase{"ALocalIsVisibleInItsBody",
                       "$FUNC a() {\n  $VAR tally;\n  $SAY(tallly);\n} a;\n",
                       "Undefined symbol in expression term: 'tallly'; did you mean 'tally'?"},
        SuggestionCase{"AnEarlierFunctionIsVisible",
                       "$FUNC greeting() {\n} greeting;\n$FUNC b() {\n  greetnig();\n} b;\n",
                       "Undefined name 'greetnig' at start of statement: did you mean 'greeting'?"},
        SuggestionCase{"TheNearerScopeWinsATie",
                       "$FUNC namf() {\n} namf;\n$FUNC g(namd) {\n  $SAY(name);\n} g;\n",
                       "Undefined symbol in expression term: 'name'; did you mean 'namd'?"},
        SuggestionCase{"ThenTheFirstInByteOrder", "$FUNC g(nbme, nane) {\n  $SAY(name);\n} g;\n",
                       "Undefined symbol in expression term: 'name'; did you mean 'nane'?"},
        SuggestionCase{"AQualifiedName",
                       "$FUNC tavern(order) {\n  $FUNC serve(dish) {\n  } serve;\n} tavern;\n"
                       "$FUNC b() {\n  $SAY(tavern@ordr + tavern@serve@dsh);\n} b;\n",
                       "Undefined symbol in expression term: 'tavern@ordr'; did you mean "
                       "'tavern@order'?"},
        SuggestionCase{"ANestedQualifiedName",
                       "$FUNC tavern(order) {\n  $FUNC serve(dish) {\n  } serve;\n} tavern;\n"
                       "$FUNC b() {\n  $SAY(tavern@serve@dsh);\n} b;\n",
                       "Undefined symbol in expression term: 'tavern@serve@dsh'; did you mean "
                       "'tavern@serve@dish'?"},
        SuggestionCase{"AKeywordInTheWrongCase", "$FUNC f() {\n  $while (\"1\") {\n  }\n} f;\n",
                       "Undefined name '$while' at start of statement: did you mean '$WHILE'?"}));

// The third argument is a limit, and a distance beyond it is not worked out in full: "abc" and
// "xyzuvw" are six edits apart, but the result is 3, one more than the limit. Swapping the 'm' and
// 'a' of "nmae" costs 1, where replacements alone would cost 2. Distance 0 does not mean equal
// text, as "$say" and "$SAY" differ in case.
TEST(EditDistance, CountsASwapOfNeighboursAsOneEditAndIgnoresCase) {
  EXPECT_EQ(diagnosis::editDistance("nmae", "name", 2), 1);
  EXPECT_EQ(diagnosis::editDistance("$say", "$SAY", 2), 0);
  EXPECT_EQ(diagnosis::editDistance("cuntr", "counter", 2), 2);
  EXPECT_EQ(diagnosis::editDistance("abc", "xyzuvw", 2), 3);
  EXPECT_EQ(diagnosis::editDistance("", "ab", 2), 2);
}

// The numbers at the right are line numbers in the source, which the expected locations below rely
// on, so a line added here shifts them. `fine` is correct itself but calls the five others: if a
// failed declaration did not leave its name defined, these calls would add a sixth error.
const char* const kFiveBroken =
    "$FUNC a() {\n"          // 1
    "  $SAY(\"a\")\n"        // 2: the ';' is missing
    "} a;\n"                 // 3
    "$FUNC b(x) {\n"         // 4
    "  $IF (x = \"1\") {\n"  // 5: '=' for '=='
    "    $SAY(x);\n"         // 6
    "  }\n"                  // 7
    "} b;\n"                 // 8
    "$FUNC c() {\n"          // 9
    "  $SAY(zzz);\n"         // 10: undefined
    "} c;\n"                 // 11
    "$PUBLIC $FUNC d() {\n"  // 12
    "  $say(\"d\");\n"       // 13: the wrong case
    "} d;\n"                 // 14
    "$FUNC e() {\n"          // 15
    "  $WHILE (\"1\") {\n"   // 16
    "    $SAY(\"e\" +);\n"   // 17: no right operand
    "  }\n"                  // 18
    "} e;\n"                 // 19
    "$FUNC fine() {\n"       // 20: calls each broken function
    "  a(); b(\"1\"); c(); d(); e();\n"
    "} fine;\n";

TEST(Recovery, ReportsTheFirstErrorOfEachBrokenDeclarationInTextOrder) {
  const Compiled compiled = explained(kFiveBroken);
  ASSERT_EQ(compiled.errors.size(), 5u);
  // Pairs of line and column. The first, 2:12, is just past the ')' where the ';' belongs; the
  // last, 17:15, is the ')' that stands where an operand was due.
  const std::vector<std::pair<int32_t, int64_t>> expected = {
      {2, 12}, {5, 10}, {10, 8}, {13, 3}, {17, 15}};
  // The ASSERT on five errors above keeps this index in range, as `expected` has five entries too.
  // The index is printed on failure to tell which declaration is off.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(compiled.errors[i].location.line, expected[i].first) << i;
    EXPECT_EQ(compiled.errors[i].location.column, expected[i].second) << i;
  }
  EXPECT_EQ(compiled.errors[4].message,
            "Unrecognized syntax for a term in an expression: found ')'");
  // Recovery adds errors after the one that the compiler reported; it does not replace it.
  EXPECT_TRUE(compiled.errors[0].message.starts_with(compiled.first->message));
}

// Zero means no limit and not an empty list, so all five errors come back.
TEST(Recovery, StopsAtTheLimitAndHasNoneWithZero) {
  EXPECT_EQ(explained(kFiveBroken, 2).errors.size(), 2u);
  EXPECT_EQ(explained(kFiveBroken, 1).errors.size(), 1u);
  EXPECT_EQ(explained(kFiveBroken, 0).errors.size(), 5u);
}

TEST(Recovery, CountsTheBlocksThatTheFailureLeftOpen) {
  // The "{" that the failure is found at opens a block too; the "$FUNC" inside
  // the failed body does not start a declaration.
  const Compiled compiled = explained(
      "$FUNC a() {\n  $IF (\"1\" {\n    $FUNC inner() {\n    } inner;\n  }\n} a;\n"
      "$FUNC b() {\n  $SAY(q);\n} b;\n");
  ASSERT_EQ(compiled.errors.size(), 2u);
  EXPECT_EQ(compiled.errors[0].message, "Unknown operator symbol: found '{'");
  EXPECT_EQ(compiled.errors[1].location.line, 8);
}

TEST(Recovery, AFailedDeclarationStillDefinesItsName) {
  const Compiled compiled = explained(
      "$FUNC p();\n$FUNC q() {\n  p();\n} q;\n$FUNC p( {\n} p;\n"
      "$FUNC a(x y) {\n} a;\n$FUNC b() {\n  a(\"1\"); p();\n} b;\n");
  ASSERT_EQ(compiled.errors.size(), 2u);
  EXPECT_EQ(compiled.errors[0].location.line, 5);
  EXPECT_EQ(compiled.errors[1].location.line, 7);
}

TEST(Recovery, ReportsEveryFunctionNeverDefinedAtItsFirstCall) {
  const std::string source =
      "$FUNC p();\n$FUNC q();\n$FUNC a() {\n  q();\n  p();\n} a;\n$FUNC b() {\n  $SAY(x);\n} b;\n";
  const Compiled compiled = explained(source);
  ASSERT_EQ(compiled.errors.size(), 3u);
  // SolvaneCompile's error comes first, though the calls stand before it.
  EXPECT_EQ(compiled.errors[0].message, "Undefined symbol in expression term: 'x'");
  EXPECT_EQ(compiled.errors[0].location.line, 8);
  EXPECT_EQ(compiled.errors[1].message, "Function 'q' was called but never defined");
  EXPECT_EQ(compiled.errors[1].location.line, 4);
  EXPECT_EQ(compiled.errors[2].message, "Function 'p' was called but never defined");
  EXPECT_EQ(compiled.errors[2].location.line, 5);
  // The limit counts in the order the errors are found: b's, then q's.
  const Compiled limited = explained(source, 2);
  ASSERT_EQ(limited.errors.size(), 2u);
  EXPECT_EQ(limited.errors[0].location.line, 8);
  EXPECT_EQ(limited.errors[1].location.line, 4);
}

// The outer scope holds `fireball`; the scope opened next holds the fillers and, added last,
// `firebolt`. The search reads the newest names first and gives up after a bounded number, so what
// it finds depends on the order in which names are added here.
TEST(SuggestionSearch, LooksAtABoundedNumberOfNamesNearestFirst) {
  diagnosis::NameScopes scopes;
  scopes.add("fireball");
  scopes.openScope();
  // Far more names of the lengths around the one searched than a search reads.
  for (int i = 0; i < 4 * static_cast<int>(diagnosis::NameScopes::kMaxExamined); ++i) {
    // One filler of seven and one of eight characters per round, such as "fi10000" and "fi100000".
    // The loop runs four times the bound, so either length alone holds more names than a search
    // examines.
    for (const int first : {10000, 100000}) {
      std::string filler = std::to_string(first + i);
      filler.insert(0, 1, 'i').insert(0, 1, 'f');
      scopes.add(filler);
    }
  }
  scopes.add("firebolt");
  // The newest name of the right length is found among the first read; the
  // oldest, behind the bound, is not.
  EXPECT_EQ(scopes.suggest("firebilt"), "firebolt");
  // `fireball` is one edit away, but the fillers added after it use up the bound first. `firebolt`
  // is within reach yet too different from this name, so the result is empty.
  EXPECT_EQ(scopes.suggest("fireballl"), "");
  // Closing the scope drops the fillers and `firebolt` together, so the same search now gets
  // through to `fireball`.
  scopes.closeScope();
  EXPECT_EQ(scopes.suggest("fireballl"), "fireball");
}

}  // namespace
}  // namespace solvane::test
