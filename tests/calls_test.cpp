// Calls of user and system functions: PreCall, argument counts, typed
// parameters of system functions and the report of a refused typed argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "body.h"
#include "words.h"

namespace solvane::test {
namespace {

using Words = std::vector<uint32_t>;
using Lines = std::vector<std::string>;

// The words that fetch the first two parameters of the function compileBody declares, at offsets 3
// and 2, so that the expected words below read like the source.
const uint32_t a = fetch(kA), b = fetch(kB);

// Sub-ops of the system functions used below.
constexpr uint32_t kMyself = operate(170), kGender = operate(171), kTarget = operate(198),
                   kItem = operate(336), kNearestTo = operate(276), kInvokeAs = operate(328),
                   kItemSa = operate(337), kGrepCall = operate(15);

// The operand of call is the address of the callee's signature word: g's stands at 1, right after
// the header. kPreCall comes before the arguments, which follow from left to right, x at offset 1
// and y at 0. The statement has no use for the result, so kPop drops it.
TEST(Calls, AUserFunctionIsCalledThroughPreCall) {
  const Compiled result = compile("$FUNC g(x, y) { } g; $FUNC f(a, b) { g(a, b); } f;");
  ASSERT_EQ(result.status, 0) << joined(result.messages);
  EXPECT_EQ(result.words, (Words{kHeader, fetchConstant(1), ret(0, 2), fetchConstant(2), kPreCall,
                                 fetch(1), fetch(0), call(1), kPop, ret(0, 2)}));
}

// The address of f is known while its own body is still being compiled, so the inner call also
// names address 1. Here the result is kept: store(1) puts it one above the only parameter, which
// has offset 0, and no kPop follows. The first ret belongs to $RETURN, the second is the implicit
// one at the end of the body.
TEST(Calls, AFunctionCanCallItself) {
  const Compiled result = compile("$FUNC f(a) { $RETURN f(a); } f;");
  ASSERT_EQ(result.status, 0) << joined(result.messages);
  EXPECT_EQ(result.words, (Words{kHeader, fetchConstant(1), kPreCall, fetch(0), call(1), store(1),
                                 ret(0, 1), ret(0, 1)}));
}

// The words are those of the body alone, without the header, the signature word and the implicit
// return, which bodyWords cuts off.
struct CallCase {
  const char* body;
  Words words;
};

class SystemCalls : public testing::TestWithParam<CallCase> {};

// A body that fails to compile gives no words, so it shows up here as an empty list that differs
// from the expected one, without the compiler's messages.
TEST_P(SystemCalls, EmitArgumentsThenTheOperateWord) {
  EXPECT_EQ(bodyWords(GetParam().body), GetParam().words);
}

// No kPreCall is expected, unlike for a user function. A nested call stands where its argument
// would, so the innermost comes first: $Gender($NEAREST_TO($Myself())) gives kMyself, kNearestTo,
// kGender. In the last case the + becomes operate(12), after both of its operands and before kSay.
INSTANTIATE_TEST_SUITE_P(
    Calls, SystemCalls,
    testing::Values(
        CallCase{"$GREP(a, b);", {a, b, kGrepCall, kPop}},
        // A ")" right after a "," ends the list.
        CallCase{"$SAY(a,);", {a, kSay, kPop}},
        CallCase{"$Gender($Myself());", {kMyself, kGender, kPop}},
        CallCase{"$Gender($NEAREST_TO($Myself()));", {kMyself, kNearestTo, kGender, kPop}},
        CallCase{"$InvokeSpellOnTargetAs($Myself(), a, $Target());",
                 {kMyself, a, kTarget, kInvokeAs, kPop}},
        CallCase{"$GET_ITEM_SA($Item(), a);", {kItem, a, kItemSa, kPop}},
        // A String parameter takes any expression.
        CallCase{"$SAY($GREP(a, b) + (a));", {a, b, kGrepCall, a, operate(12), kSay, kPop}}));

// The primary text is written without the leading "%", which the test adds.
struct CallError {
  const char* body;
  const char* primary;
};

class CallErrors : public testing::TestWithParam<CallError> {};

TEST_P(CallErrors, ReportThePrimaryError) {
  const Compiled result = compileBody(GetParam().body);
  EXPECT_EQ(result.status, 1);
  ASSERT_FALSE(result.messages.empty());
  EXPECT_EQ(result.messages[0], std::string("%") + GetParam().primary) << joined(result.messages);
}

// The counts are checked for user functions as well: f has four parameters and gets three. In
// $GREP(a,) the comma adds no argument, so one of two is given. $LISTEN takes none but still needs
// its parentheses. Whatever follows an argument must be a comma or a closing parenthesis, so ";"
// and ":" are refused as separators.
INSTANTIATE_TEST_SUITE_P(
    Calls, CallErrors,
    testing::Values(CallError{"$SAY();", "Not enough parameters"},
                    CallError{"$GREP(a,);", "Not enough parameters"},
                    CallError{"f(a, b, c);", "Not enough parameters"},
                    CallError{"$SAY(a, b);", "Too many parameters"},
                    CallError{"$LISTEN(a);", "Too many parameters"},
                    CallError{"$SAY a;", "Expected open parenthesis before actual parameters"},
                    CallError{"$LISTEN;", "Expected open parenthesis before actual parameters"},
                    CallError{"$SAY(a;", "Unexpected actual parameter separator"},
                    CallError{"$GREP(a: b);", "Unexpected actual parameter separator"}));

struct TypedError {
  const char* body;
  const char* requirement;
  const char* primary;
};

class TypedParameterErrors : public testing::TestWithParam<TypedError> {};

// Two lines of explanation come first, so the "%" line is the third message here, not the first as
// in CallErrors.
TEST_P(TypedParameterErrors, ExplainTheRequirementBeforeThePrimaryError) {
  const Compiled result = compileBody(GetParam().body);
  EXPECT_EQ(result.status, 1);
  ASSERT_GE(result.messages.size(), 3u);
  EXPECT_EQ(result.messages[0], "Attempting to compile a parameter of a System Function.");
  EXPECT_EQ(result.messages[1], GetParam().requirement);
  EXPECT_EQ(result.messages[2], std::string("%") + GetParam().primary);
}

// A typed parameter takes only a direct call of a system function that returns the required type.
// Parentheses are not looked through, so ($Myself()) is refused although $Myself() alone is
// accepted. A string and an open parenthesis are no names at all, a is a name but no function, zz
// is unknown, and f is a user function, refused even with the right number of arguments.
INSTANTIATE_TEST_SUITE_P(
    Calls, TypedParameterErrors,
    testing::Values(TypedError{"$Gender($Item());", "The parameter must be of type Actor",
                               "System function parameter not of correct data type"},
                    TypedError{"$GET_ITEM_SA($Myself(), a);", "The parameter must be of type Item",
                               "System function parameter not of correct data type"},
                    TypedError{"$GET_SPELL_Level($Myself());", "The parameter must be of type 3",
                               "System function parameter not of correct data type"},
                    TypedError{"$Gender(a);", "The parameter must be of type Actor",
                               "Expected system function parameter to be a function call"},
                    TypedError{"$Gender(\"x\");", "The parameter must be of type Actor",
                               "Expected a system function name"},
                    TypedError{"$Gender(($Myself()));", "The parameter must be of type Actor",
                               "Expected a system function name"},
                    TypedError{"$Gender(zz());", "The parameter must be of type Actor",
                               "Undefined symbol in system function parameter"},
                    TypedError{"$Gender(f(a, b, a, b));", "The parameter must be of type Actor",
                               "Expected system function parameter to be a system function call"}));

// After the primary error come the five lines that locate it, then the chain of callers from the
// innermost outwards. The last token is $Item and not the parenthesis after it, so the type is
// judged from the name alone, before the inner call is compiled.
TEST(Calls, ARefusedTypedArgumentReportsInThisOrder) {
  const Compiled result = compile("$FUNC f() { $Gender($Item()); } f;");
  const Lines expected = {
      "Attempting to compile a parameter of a System Function.",
      "The parameter must be of type Actor",
      "%System function parameter not of correct data type",
      " Error in ",
      "main program",
      "\n   at line number 1\n",
      "The last token encountered was '$Item'\n",
      "The line being parsed was '$FUNC f() { $Gender($Item()); } f;'\n",
      "Called from compileActualParameters",
      "Called from compileFunctionCall",
      "Called from compileStatement",
      "Called from compileBlock",
      "Called from compileFunctionDecl",
  };
  EXPECT_EQ(result.messages, expected);
}

// The inner call is of the right type, so it gets compiled and fails by itself. Its error and the
// five location lines take messages 0 to 5, and its first caller line is message 6. Only then does
// the outer call add its two explaining lines and a second "%" line, so one mistake yields two
// such lines.
TEST(Calls, AFailingInnerCallIsReportedBeforeTheTypedParameterLines) {
  const Compiled result = compileBody("$Gender($Myself);");
  ASSERT_GE(result.messages.size(), 10u);
  EXPECT_EQ(result.messages[0], "%Expected open parenthesis before actual parameters");
  EXPECT_EQ(result.messages[6], "Called from compileFunctionCall");
  EXPECT_EQ(result.messages[7], "Attempting to compile a parameter of a System Function.");
  EXPECT_EQ(result.messages[8], "The parameter must be of type Actor");
  EXPECT_EQ(result.messages[9], "%Error compiling parameter to system function");
}

}  // namespace
}  // namespace solvane::test
