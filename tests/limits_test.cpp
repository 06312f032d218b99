// Programs past what a module can encode. Operands hold 24 bits, so code
// addresses and constant indexes must stay below 2^24; these tests lower the
// limits to a few words. Whatever construct refers past the limit (a jump that
// a chain resolves, a label's test, a call), the compilation ends, is refused as
// too large at the end of the source, and no operand holds a cut address.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "words.h"

namespace solvane::test {
namespace {

constexpr uint32_t kLimit = 12;

// Seventeen words: eight fetches, seven operators, the call and its Pop.
const std::string kLong = "$SAY(1+1+1+1+1+1+1+1);";

const std::vector<std::string> kTooLarge = {
    "%Program too large",
    " Error in ",
    "main program",
    "\n   at line number 1\n",
    "The last token encountered was ''\n",
    "The line being parsed was '(null)'\n",
};

bool refersToCode(uint32_t word) {
  const uint32_t opcode = word >> 24;
  return opcode == 1 || opcode == 3 || opcode == 7;  // Jump, JumpFalse, call
}

uint32_t largestCodeReference(const std::vector<uint32_t>& words) {
  uint32_t largest = 0;
  for (uint32_t word : words) {
    if (refersToCode(word)) largest = std::max(largest, word & 0xFFFFFF);
  }
  return largest;
}

struct LimitCase {
  const char* what;
  std::string source;
};

void PrintTo(const LimitCase& limitCase, std::ostream* out) {
  *out << limitCase.what;
}

class CodeLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(CodeLimit, IsRefusedWithNoAddressCut) {
  const Compiled full = compile(GetParam().source);
  ASSERT_EQ(full.status, 0) << joined(full.messages);
  // The source does refer past the limit.
  ASSERT_GE(largestCodeReference(full.words), kLimit);

  CompileOptions options;
  options.maxCodeWords = kLimit;
  const Compiled limited = compile(GetParam().source, options);
  EXPECT_EQ(limited.status, 1);
  EXPECT_EQ(limited.messages, kTooLarge);
  // The same code, with every opcode kept and every reference inside the limit.
  ASSERT_EQ(limited.words.size(), full.words.size());
  for (std::size_t address = 0; address < full.words.size(); ++address) {
    EXPECT_EQ(limited.words[address] >> 24, full.words[address] >> 24) << address;
  }
  EXPECT_LT(largestCodeReference(limited.words), kLimit);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CodeLimit,
    testing::Values(
        LimitCase{"BreakChain", "$FUNC f() { $WHILE(1) { " + kLong + " $BREAK; $BREAK; }; } f;"},
        LimitCase{"ContinueChain",
                  "$FUNC f() { $WHILE(1) { " + kLong + " $CONTINUE; $CONTINUE; }; } f;"},
        LimitCase{"RespondChain", "$FUNC f() { $WHILE(1) { " + kLong +
                                      " $RESPOND(\"a\", \"b\"); $RESPOND(\"c\", \"d\"); }; } f;"},
        LimitCase{"SwitchBreakChain", "$FUNC f() { $SWITCH(1) { $CASE 1: " + kLong +
                                          " $BREAK; $BREAK; } $ENDSWITCH; } f;"},
        LimitCase{"CaseLabel",
                  "$FUNC f() { $SWITCH(1) { $CASE 1: " + kLong + " $CASE 2: } $ENDSWITCH; } f;"},
        LimitCase{"GrepCaseLabel", "$FUNC f() { $SWITCH(1) { $GCASE \"a\": " + kLong +
                                       " $GCASE \"b\": } $ENDSWITCH; } f;"},
        LimitCase{"DefaultLabel",
                  "$FUNC f() { $SWITCH(1) { $CASE 1: " + kLong + " $DEFAULT: } $ENDSWITCH; } f;"},
        LimitCase{"LoopBackJump", "$FUNC f() { " + kLong + " $WHILE(1) { }; } f;"},
        LimitCase{"IfJump", "$FUNC f() { $IF(1) { " + kLong + " }; } f;"},
        LimitCase{"ElseJump", "$FUNC f() { $IF(1) { } $ELSE { " + kLong + " }; } f;"},
        LimitCase{"NestedFunction", "$FUNC f() { " + kLong + " $FUNC g() { } g; g(); } f;"},
        LimitCase{"Call", "$FUNC h() { " + kLong + " } h; $FUNC g() { } g; $FUNC f() { g(); } f;"},
        LimitCase{"ForwardCall",
                  "$FUNC g(); $FUNC f() { " + kLong + " g(); } f; $FUNC g() { } g;"}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.what); });

TEST(ConstantLimit, IsRefusedWithNoIndexCut) {
  const std::string source = "$FUNC f() { $SAY(\"a\"); $SAY(\"b\"); $SAY(\"c\"); } f;";
  CompileOptions options;
  options.maxConstants = 3;  // the empty text, "f(0)" and "a"
  const Compiled result = compile(source, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.messages, kTooLarge);
  EXPECT_EQ(result.constants, (std::vector<std::string>{"", "f(0)", "a", "b", "c"}));
  // "b" and "c" have indexes past the limit: their fetches keep the operand 0.
  const std::vector<uint32_t> expected = {kHeader,
                                          fetchConstant(1),
                                          fetchConstant(2),
                                          kSay,
                                          kPop,
                                          fetchConstant(0),
                                          kSay,
                                          kPop,
                                          fetchConstant(0),
                                          kSay,
                                          kPop,
                                          ret(0, 0)};
  EXPECT_EQ(result.words, expected);
}

}  // namespace
}  // namespace solvane::test
