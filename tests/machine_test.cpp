// The machine run on small modules assembled by hand, each with the events it
// must give: its calls, its end and the final state, as `varno run --trace`
// prints them. The expectations follow from the machine's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/session.h"
#include "machine/world_file.h"
#include "words.h"

namespace solvane::machine {
namespace {

using namespace solvane::test;

// Sub-ops of the operators, as the compiler emits them.
enum : uint32_t {
  kNoopOp = 1,
  kPopOp = 2,
  kDupOp = 3,
  kSwapOp = 17,
  kOverOp = 18,
  // Pushes an empty text, the slot that receives the callee's result, so it comes before the
  // arguments of a call. StackOperations joins that text onto "babb" and gets "babb" back; the
  // recursion and stack-limit tests use it to fill the stack.
  kPreCallOp = 216,
  // From here to kOr the operands are taken as texts: comparisons go byte by byte, so "007" and
  // "7" differ, and a false result is the empty text while a true one is "1".
  kJoin = 12,
  kEq = 13,
  kNe = 188,
  kLt = 179,
  kLe = 180,
  kGt = 182,
  kGe = 183,
  kAnd = 173,
  kOr = 172,
  kNotOp = 23,
  // These operators, down to kNumericOp, read their operands as 32-bit decimal numbers first, with
  // the empty text as 0. A text that is no number, or one out of range, is a fault at the
  // operator's own address.
  kAdd = 157,
  kSub = 11,
  kMul = 10,
  kDiv = 185,
  kMod = 186,
  kBitAnd = 176,
  kBitOr = 174,
  kBitXor = 175,
  kNumEq = 14,
  kNumNe = 187,
  kNumLt = 9,
  kNumLe = 181,
  kNumGt = 31,
  kNumGe = 184,
  kNegateOp = 196,
  kNumericOp = 334,
  // Functions of the host are reached through operate() too: their arguments lie on the stack in
  // the order pushed, and one result is left in their place, which a program must pop or use.
  kSayOp = 7,
  kListenOp = 4,
  kListenTextOp = 5,
  kGrepOp = 15,
  kRandomOp = 16,
  kSetPartyAsl = 35,
  kGetPartyAsl = 36,
  kIfPartyAsl = 37,
  kDeletePartyAsl = 38,
  kGetCharAsl = 28,
  kSetCharAsl = 25,
  kDebugOp = 19,
};

// What a test may vary about a run apart from its code and constants. The defaults give no
// arguments, an empty world and no input.
struct Setup {
  std::vector<std::string> args;
  World world;
  std::vector<std::string> input;
  // Low enough that a small module looping by mistake ends in a step-limit fault instead of
  // hanging the suite. A test that runs longer, such as the 2,000 calls with a long signature,
  // must raise it.
  uint64_t maxSteps = 1000;
};

Setup withArgs(std::vector<std::string> args) {
  Setup setup;
  setup.args = std::move(args);
  return setup;
}
Setup withSteps(uint64_t maxSteps) {
  Setup setup;
  setup.maxSteps = maxSteps;
  return setup;
}
// The world supplies answers to host calls and the input supplies the lines that $LISTEN reads;
// the step limit stays at its default.
Setup withWorld(World world, std::vector<std::string> input = {}) {
  Setup setup;
  setup.world = std::move(world);
  setup.input = std::move(input);
  return setup;
}

// The transcript of running the function at address 1 of `words`, which follow
// the header word.
std::vector<std::string> transcript(std::vector<uint32_t> words,
                                    const std::vector<std::string>& constants, Setup setup = {}) {
  // The header takes address 0, so the first element of `words` lies at address 1 and the n-th at
  // address n. Jump targets, call targets and the fault addresses in the expectations are all
  // counted that way.
  Program program;
  program.words.push_back(kHeader);
  program.words.insert(program.words.end(), words.begin(), words.end());
  program.constants = constants;
  const StateFunctions functions;
  std::vector<std::string> lines;
  // The writer appends to `lines` through a reference, so `lines` has to be declared before it and
  // outlive it. Each line is copied into a string of its own, since a string_view does not own its
  // bytes.
  EventWriter events(EventFormat::kTranscript,
                     [&lines](std::string_view line) { lines.emplace_back(line); });
  InputLines input(std::move(setup.input));
  runSession({program, 1, setup.args, std::move(setup.world), setup.maxSteps}, functions, input, {},
             &events);
  return lines;
}

using Lines = std::vector<std::string>;

// --- Operators -------------------------------------------------------------

struct BinaryCase {
  uint32_t subOp;
  const char* left;
  const char* right;
  // Faults and returns share this field, so a case states either outcome the same way.
  const char* end;  // the transcript's last line
};

// f(0): push left, push right, operate, store into the result slot, return.
std::string binaryEnd(const BinaryCase& c) {
  // The signature is at address 1, the operands at 2 and 3 and the operator at 4, which is why the
  // faults of the binary cases name address 4. With no parameters, the result slot is at offset 0.
  const Lines lines = transcript(
      {fetchConstant(1), fetchConstant(2), fetchConstant(3), operate(c.subOp), store(0), ret(0, 0)},
      {"", "f(0)", c.left, c.right});
  // An empty transcript becomes an empty text, because back() on an empty vector is undefined; the
  // comparison then fails with a readable message.
  return lines.empty() ? "" : lines.back();
}

// Results must fit 32 bits exactly: 65536 * 32768 is 2147483648, one too many, while -65536 *
// 32768 is -2147483648 and fits. Division truncates toward zero and the remainder takes the sign
// of the left operand: -7 / 2 is -3 and -7 mod 2 is -1, since -3 * 2 - 1 = -7. The lowest number
// divided by -1 is out of range, yet its remainder is 0; plain C++ leaves that remainder
// undefined, so it needs a case of its own.
TEST(MachineOperators, NumericFormsKeepTo32BitsAndCanonicalText) {
  const BinaryCase cases[] = {
      {kAdd, "2147483646", "1", "return \"2147483647\""},
      {kAdd, "2147483647", "1", "fault: number out of range at address 4"},
      {kAdd, "-2147483648", "-1", "fault: number out of range at address 4"},
      {kAdd, "-2147483648", "0", "return \"-2147483648\""},
      {kAdd, "", "", "return \"0\""},
      {kAdd, "007", "1", "return \"8\""},
      {kAdd, "-0", "0", "return \"0\""},
      {kAdd, "00000000002147483647", "0", "return \"2147483647\""},
      {kSub, "-2147483648", "1", "fault: number out of range at address 4"},
      {kSub, "0", "2147483647", "return \"-2147483647\""},
      {kSub, "0", "-2147483648", "fault: number out of range at address 4"},
      {kMul, "65536", "32768", "fault: number out of range at address 4"},
      {kMul, "-65536", "32768", "return \"-2147483648\""},
      {kMul, "-1", "-2147483648", "fault: number out of range at address 4"},
      {kDiv, "7", "-2", "return \"-3\""},
      {kDiv, "-7", "2", "return \"-3\""},
      {kDiv, "1", "0", "fault: division by zero at address 4"},
      {kDiv, "1", "", "fault: division by zero at address 4"},
      {kDiv, "-2147483648", "-1", "fault: number out of range at address 4"},
      {kMod, "-7", "2", "return \"-1\""},
      {kMod, "7", "-2", "return \"1\""},
      {kMod, "-2147483648", "-1", "return \"0\""},
      {kMod, "5", "-0", "fault: division by zero at address 4"},
      {kBitAnd, "-1", "255", "return \"255\""},
      {kBitOr, "-2147483648", "1", "return \"-2147483647\""},
      {kBitXor, "5", "3", "return \"6\""},
      {kBitXor, "-1", "0", "return \"-1\""},
      {kNumEq, "007", "7", "return \"1\""},
      {kNumEq, "", "-0", "return \"1\""},
      {kNumNe, "1", "2", "return \"1\""},
      {kNumNe, "01", "1", "return \"\""},
      {kNumLt, "-1", "0", "return \"1\""},
      {kNumLt, "10", "9", "return \"\""},
      {kNumLe, "9", "9", "return \"1\""},
      {kNumGt, "-2147483648", "2147483647", "return \"\""},
      {kNumGe, "", "0", "return \"1\""},
  };
  for (const BinaryCase& c : cases) {
    EXPECT_EQ(binaryEnd(c), c.end) << c.left << " " << c.subOp << " " << c.right;
  }
}

// The pairs with two bad operands fix the order: a left operand out of range wins over a right
// "x", and a left "x" wins over a right operand out of range. Likewise "x" / "0" and "2147483648"
// / "0" report the left operand, not the zero divisor. Signs other than "-", spaces and
// hexadecimal are refused.
TEST(MachineOperators, NumbersAreReadLeftFirstAndBeforeDivisionByZero) {
  const BinaryCase cases[] = {
      {kAdd, "-", "1", "fault: not a number at address 4"},
      {kAdd, "+5", "1", "fault: not a number at address 4"},
      {kAdd, " 5", "1", "fault: not a number at address 4"},
      {kAdd, "0x10", "1", "fault: not a number at address 4"},
      {kAdd, "5 ", "1", "fault: not a number at address 4"},
      {kAdd, "1", "2147483648", "fault: number out of range at address 4"},
      {kAdd, "-2147483649", "1", "fault: number out of range at address 4"},
      {kAdd, "99999999999999999999", "x", "fault: number out of range at address 4"},
      {kAdd, "x", "99999999999999999999", "fault: not a number at address 4"},
      {kDiv, "x", "0", "fault: not a number at address 4"},
      {kDiv, "1", "x", "fault: not a number at address 4"},
      {kDiv, "2147483648", "0", "fault: number out of range at address 4"},
      {kMod, "1", "x", "fault: not a number at address 4"},
  };
  for (const BinaryCase& c : cases) {
    EXPECT_EQ(binaryEnd(c), c.end) << c.left << " " << c.subOp << " " << c.right;
  }
}

// 0x7F against 0x80 tells unsigned from signed comparison: as a signed char, 0x80 is -128 and
// would sort first. A text that is a prefix of another is the smaller one, so "ab" comes before
// "abc".
TEST(MachineOperators, StringFormsCompareUnsignedBytes) {
  const BinaryCase cases[] = {
      {kJoin, "ab", "cd", "return \"abcd\""},
      {kJoin, "", "", "return \"\""},
      {kEq, "007", "7", "return \"\""},
      {kEq, "a", "a", "return \"1\""},
      {kNe, "a", "A", "return \"1\""},
      {kLt, "ab", "abc", "return \"1\""},
      {kLt, "abc", "ab", "return \"\""},
      {kLt, "b", "a", "return \"\""},
      {kLt, "\x7F", "\x80", "return \"1\""},
      {kLe, "ab", "ab", "return \"1\""},
      {kGt, "abc", "ab", "return \"1\""},
      {kGt, "\xFF", "a", "return \"1\""},
      {kGe, "", "", "return \"1\""},
      {kGe, "", "a", "return \"\""},
      // Only the empty text is false: "0" is true.
      {kAnd, "0", "x", "return \"1\""},
      {kAnd, "", "x", "return \"\""},
      {kOr, "", "", "return \"\""},
      {kOr, "", "0", "return \"1\""},
  };
  for (const BinaryCase& c : cases) {
    EXPECT_EQ(binaryEnd(c), c.end) << c.left << " " << c.subOp << " " << c.right;
  }
}

// With a single operand fetched at address 2, the operator lies at address 3, and so do its
// faults. Negating -2147483648 would need 2147483648, one past the highest number. kNumericOp
// keeps the value and rewrites the text: "-00012" becomes "-12".
TEST(MachineOperators, OneOperandForms) {
  struct Case {
    uint32_t subOp;
    const char* operand;
    const char* end;
  } cases[] = {
      {kNegateOp, "5", "return \"-5\""},
      {kNegateOp, "", "return \"0\""},
      {kNegateOp, "-0", "return \"0\""},
      {kNegateOp, "-2147483648", "fault: number out of range at address 3"},
      {kNegateOp, "2147483647", "return \"-2147483647\""},
      {kNumericOp, "007", "return \"7\""},
      {kNumericOp, "", "return \"0\""},
      {kNumericOp, "-0", "return \"0\""},
      {kNumericOp, "-00012", "return \"-12\""},
      {kNumericOp, "abc", "fault: not a number at address 3"},
      {kNotOp, "", "return \"1\""},
      {kNotOp, "0", "return \"\""},
  };
  for (const Case& c : cases) {
    const Lines lines =
        transcript({fetchConstant(1), fetchConstant(2), operate(c.subOp), store(0), ret(0, 0)},
                   {"", "f(0)", c.operand});
    EXPECT_EQ(lines.front(), c.end) << c.subOp << " " << c.operand;
  }
}

// --- Words -----------------------------------------------------------------

TEST(MachineWords, StackOperations) {
  // "a" "b" Swap -> "b" "a"; Over -> "b" "a" "b"; Dup -> ... "b" "b"; join the
  // top two, then join with the next: "b" + "bb"... each step shows in the result.
  EXPECT_EQ(
      transcript({fetchConstant(1), fetchConstant(2), fetchConstant(3), operate(kSwapOp),
                  operate(kOverOp), operate(kDupOp), operate(kJoin), operate(kJoin), operate(kJoin),
                  operate(kNoopOp), operate(kPreCallOp), operate(kJoin), store(0), ret(0, 0)},
                 {"", "f(0)", "a", "b"}),
      (Lines{"return \"babb\""}));
  // Two copies of "kept" are pushed and one popped, so the store finds exactly the other. A pop
  // that removed nothing would pass unnoticed here, but the underflow cases in Faults show that it
  // does remove a value.
  EXPECT_EQ(transcript({fetchConstant(1), fetchConstant(2), fetchConstant(2), operate(kPopOp),
                        store(0), ret(0, 0)},
                       {"", "f(0)", "kept"}),
            (Lines{"return \"kept\""}));
}

TEST(MachineWords, FrameSlotsOfParametersLocalsAndResult) {
  // f(2) with locals: local1 = p0 + p1 (p0 at offset 1, p1 at offset 0), the
  // result slot at offset 2.
  EXPECT_EQ(transcript({fetchConstant(1), allocateLocals(2), fetch(1), fetch(0), operate(kJoin),
                        store(-2), fetch(-2), fetch(-1), operate(kJoin), store(2), ret(2, 2)},
                       {"", "f(2)"}, withArgs({"x", "y"})),
            (Lines{"return \"xy\""}));
  // Valid offsets run from the parameter count, which is the result slot, down to minus the number
  // of locals. With two parameters and one local that is 2 to -1, so 3 and -2 are just outside at
  // either end. The constant pushed at address 3 gives a store something to pop, so that the
  // offset alone causes the fault at address 4.
  const struct {
    uint32_t word;
    uint32_t locals;
  } outside[] = {{fetch(3), 0}, {fetch(-1), 0}, {store(3), 1}, {fetch(-2), 1}, {store(-2), 1}};
  for (const auto& c : outside) {
    EXPECT_EQ(transcript({fetchConstant(1), allocateLocals(c.locals), fetchConstant(0), c.word,
                          ret(c.locals, 2)},
                         {"", "f(2)"}, withArgs({"x", "y"})),
              (Lines{"fault: frame offset outside the frame at address 4"}))
        << std::hex << c.word;
  }
  // Store_FP checks its offset before it pops: nothing above the floor here.
  EXPECT_EQ(transcript({fetchConstant(1), store(5)}, {"", "f(0)"}),
            (Lines{"fault: frame offset outside the frame at address 2"}));
}

// operate(0) serves as a trap: it faults as an unknown operation if control ever reaches it. In
// the first module the jump at address 4 must pass over the trap at 5 and land on 6.
TEST(MachineWords, JumpsAndTheirTargets) {
  // JumpFalse pops first and checks its target only when it jumps.
  EXPECT_EQ(transcript({fetchConstant(1), fetchConstant(2), jumpFalse(0xFFFFFF), jump(6),
                        operate(0), fetchConstant(2), store(0), ret(0, 0)},
                       {"", "f(0)", "true"}),
            (Lines{"return \"true\""}));
  // The empty text is false, so the jump is taken and the same target that was harmless above now
  // faults.
  EXPECT_EQ(transcript({fetchConstant(1), fetchConstant(0), jumpFalse(0xFFFFFF)}, {"", "f(0)"}),
            (Lines{"fault: jump outside the code at address 3"}));
  EXPECT_EQ(transcript({fetchConstant(1), jump(4)}, {"", "f(0)"}),
            (Lines{"fault: jump outside the code at address 2"}));
  // A taken JumpFalse: from address 3 it goes to 5, over the trap at 4.
  EXPECT_EQ(transcript({fetchConstant(1), fetchConstant(0), jumpFalse(5), operate(0),
                        fetchConstant(0), store(0), ret(0, 0)},
                       {"", "f(0)"}),
            (Lines{"return \"\""}));
}

// g starts at address 8, the target of the call. It stores its result at offset 2, just past its
// two parameters, which is the slot main made with kPreCallOp; after the return the arguments are
// gone and that slot is on top for main's store(0). The signature "g(02)" also shows that a count
// may have leading zeros. ret() takes the locals first, then the parameters.
TEST(MachineWords, CallsPassArgumentsAndReturnTheResultSlot) {
  // main(0) calls g(2) with "a", "b"; g returns p0 + p1 and main returns it.
  EXPECT_EQ(transcript({fetchConstant(1), operate(kPreCallOp), fetchConstant(3), fetchConstant(4),
                        call(8), store(0), ret(0, 0), fetchConstant(2), fetch(1), fetch(0),
                        operate(kJoin), store(2), ret(0, 2)},
                       {"", "main(0)", "g(02)", "a", "b"}),
            (Lines{"return \"ab\""}));
}

// A failed call is reported at the call word, not at its target: call(99) faults at address 2. The
// floor for pops lies above the signature and the locals, so neither can be taken off. The call of
// g(1) needs a result slot and one argument, and only one value lies above the floor. Running off
// the end names the address after the last word, here 3.
TEST(MachineWords, Faults) {
  const struct {
    const char* name;
    std::vector<uint32_t> words;
    std::vector<std::string> constants;
    const char* end;
  } cases[] = {
      {"an entry without signature",
       {fetchConstant(0), ret(0, 0)},
       {"", "f"},
       "fault: function without signature at address 1"},
      {"a signature that is no constant fetch",
       {operate(kNoopOp)},
       {"", "f(0)"},
       "fault: function without signature at address 1"},
      {"a signature without digits",
       {fetchConstant(1)},
       {"", "f()"},
       "fault: function without signature at address 1"},
      {"a call outside the code",
       {fetchConstant(1), call(99)},
       {"", "f(0)"},
       "fault: function without signature at address 2"},
      {"a call of a word without signature",
       {fetchConstant(1), call(1 + 1)},
       {"", "f(0)"},
       "fault: function without signature at address 2"},
      {"a constant outside the pool",
       {fetchConstant(1), fetchConstant(2)},
       {"", "f(0)"},
       "fault: constant outside the pool at address 2"},
      {"a pop of the signature",
       {fetchConstant(1), operate(kPopOp)},
       {"", "f(0)"},
       "fault: stack underflow at address 2"},
      {"a swap with the signature",
       {fetchConstant(1), fetchConstant(0), operate(kSwapOp)},
       {"", "f(0)"},
       "fault: stack underflow at address 3"},
      {"a pop of a local",
       {fetchConstant(1), allocateLocals(1), operate(kPopOp)},
       {"", "f(0)"},
       "fault: stack underflow at address 3"},
      {"a call whose arguments reach the floor",
       {fetchConstant(1), fetchConstant(0), call(4), fetchConstant(2)},
       {"", "f(0)", "g(1)"},
       "fault: stack underflow at address 3"},
      {"a return of the wrong counts",
       {fetchConstant(1), allocateLocals(1), ret(0, 0)},
       {"", "f(0)"},
       "fault: return count mismatch at address 3"},
      {"an opcode 0",
       {fetchConstant(1), 0x00000000},
       {"", "f(0)"},
       "fault: unknown opcode at address 2"},
      {"an opcode 10",
       {fetchConstant(1), 0x0A000000},
       {"", "f(0)"},
       "fault: unknown opcode at address 2"},
      {"a sub-op that is nothing",
       {fetchConstant(1), operate(0)},
       {"", "f(0)"},
       "fault: unknown operation at address 2"},
      {"a sub-op past the catalogue",
       {fetchConstant(1), operate(0xFFFFFF)},
       {"", "f(0)"},
       "fault: unknown operation at address 2"},
      {"the end of the code",
       {fetchConstant(1), fetchConstant(0)},
       {"", "f(0)"},
       "fault: ran past the end of the code at address 3"},
      {"a bad pattern",
       {fetchConstant(1), fetchConstant(2), fetchConstant(0), operate(kGrepOp)},
       {"", "f(0)", "("},
       "fault: bad pattern at address 4"},
  };
  // The whole transcript is compared, not just its last line, so a faulting run may list nothing
  // but its fault. In particular, the operation with the bad pattern leaves no line for its call.
  for (const auto& c : cases) {
    EXPECT_EQ(transcript(c.words, c.constants), (Lines{c.end})) << c.name;
  }
}

// --- Limits and hostile modules -------------------------------------------

TEST(MachineLimits, AJumpToItselfStopsAtTheStepLimit) {
  // The jump's own address is where the limit strikes, since the jump is the only word run after
  // the signature.
  EXPECT_EQ(transcript({fetchConstant(1), jump(2)}, {"", "f(0)"}, withSteps(5000)),
            (Lines{"fault: step limit reached at address 2"}));
  // The step limit comes after the end of the code: a run of exactly its words
  // ends past the end.
  EXPECT_EQ(transcript({fetchConstant(1)}, {"", "f(0)"}, withSteps(1)),
            (Lines{"fault: ran past the end of the code at address 2"}));
  // With no steps allowed the limit is met before the first word, so the fault names the entry
  // itself.
  EXPECT_EQ(transcript({fetchConstant(1)}, {"", "f(0)"}, withSteps(0)),
            (Lines{"fault: step limit reached at address 1"}));
}

TEST(MachineLimits, DeepRecursionStopsAtTheCallLimit) {
  // f calls itself forever: 10,000 calls active (the entry's included) is the
  // most, so the 10,000th call word faults.
  const StateFunctions functions;
  Program program;
  // Each call of f runs its signature fetch and the pre-call word, then calls address 1 again. The
  // machine is driven directly here, because the step count is in the outcome and not in the
  // transcript.
  program.words = {kHeader, fetchConstant(1), operate(kPreCallOp), call(1)};
  program.constants = std::vector<std::string>{"", "f(0)"};
  InputLines input(std::vector<std::string>{});
  Host host(functions, {}, input, {});
  // The step limit must stay well above the 29,999 steps this run takes, or it would end the run
  // before the call limit does.
  Machine machine(program, host, 1'000'000);
  const Outcome outcome = machine.run(1, {});
  EXPECT_EQ(outcome.fault, "calls nested too deeply");
  EXPECT_EQ(outcome.address, 3u);
  // Ten thousand active calls run two words each, and 9,999 call words succeed. The call word that
  // faults is not counted as a step.
  EXPECT_EQ(outcome.steps, 10'000u * 2 + 9'999);
}

TEST(MachineLimits, TheStackHoldsAMillionValues) {
  const StateFunctions functions;
  Program program;
  // The loop of addresses 2 and 3 pushes one empty text per round and never pops, so only the
  // number of values grows and not the bytes of text.
  program.words = {kHeader, fetchConstant(1), operate(kPreCallOp), jump(2)};
  program.constants = std::vector<std::string>{"", "f(0)"};
  InputLines input(std::vector<std::string>{});
  Host host(functions, {}, input, {});
  Machine machine(program, host, 10'000'000);
  const Outcome outcome = machine.run(1, {});
  EXPECT_EQ(outcome.fault, "stack overflow");
  // The push that would make the stack 1,000,001 values long faults; the jump between pushes needs
  // no room.
  EXPECT_EQ(outcome.address, 2u);
  // The result slot and the signature, then 999,998 empty texts.
  EXPECT_EQ(outcome.steps, 1 + 999'998u * 2);
}

TEST(MachineLimits, TextsAndMemory) {
  // 8 << 20 is 8 MiB. The first join, at address 4, succeeds with exactly 16 MiB; the one at
  // address 6 adds "y" and faults.
  const std::string half(8 << 20, 'x');
  // Two halves make 16 MiB, which may be held; one byte more may not.
  EXPECT_EQ(transcript({fetchConstant(1), fetchConstant(2), fetchConstant(2), operate(kJoin),
                        fetchConstant(3), operate(kJoin)},
                       {"", "f(0)", half, "y"}),
            (Lines{"fault: text too long at address 6"}));
  // The stack may hold 1 GiB of text and no more: the signature's 4 bytes, a
  // local and 62 copies of 16 MiB, and a text 4 bytes short of 16 MiB fill it;
  // the empty text still fits, "y" does not. The copies share their bytes, so
  // the test needs little memory.
  const std::string whole(16 << 20, 'x');
  const std::string rest((16 << 20) - 4, 'x');
  // Storing into the local takes the text off the top, so it counts once there. The sum is then 63
  // * 16 MiB for the local and its copies, plus 4 bytes of signature and 16 MiB - 4 of `rest`:
  // exactly 1024 MiB.
  std::vector<uint32_t> words = {fetchConstant(1), allocateLocals(1), fetchConstant(2), store(-1)};
  for (int count = 0; count < 62; ++count) words.push_back(fetch(-1));
  // The setup takes addresses 1 to 4 and the copies 5 to 66, so `rest` is at 67, the empty text at
  // 68 and "y", which faults, at 69.
  words.insert(words.end(), {fetchConstant(3), fetchConstant(0), fetchConstant(4)});
  EXPECT_EQ(transcript(words, {"", "f(0)", whole, rest, "y"}),
            (Lines{"fault: memory limit reached at address 69"}));
}

TEST(MachineLimits, ALongSignatureIsReadOnceForAllItsCalls) {
  // f calls g 2,000 times; g's signature is 16 MiB, its count "(0)" after
  // millions of leading zeros, which a run reading it at every call would take
  // minutes over.
  const std::string signature = "g(" + std::string((16 << 20) - 4, '0') + "0)";
  // The local counts from 0: addresses 5 to 8 leave the loop for 17 once it reaches 2000, 9 to 11
  // call g at 20 and drop its result, 12 to 16 add 1 and go back to 5. Any word added or removed
  // shifts these targets.
  const std::vector<uint32_t> words = {
      fetchConstant(1), allocateLocals(1), fetchConstant(3), store(-1),           fetch(-1),
      fetchConstant(4), operate(kNumLt),   jumpFalse(17),    operate(kPreCallOp), call(20),
      operate(kPopOp),  fetch(-1),         fetchConstant(5), operate(kAdd),       store(-1),
      jump(5),          fetch(-1),         store(0),         ret(1, 0),           fetchConstant(2),
      ret(0, 0)};
  // A round takes 14 steps, 12 in f and 2 in g, so 2,000 rounds need about 28,000 and the default
  // limit of 1000 would not do.
  EXPECT_EQ(transcript(words, {"", "f(0)", signature, "0", "2000", "1"}, withSteps(1'000'000)),
            (Lines{"return \"2000\""}));
}

TEST(MachineLimits, ConstantsAreFoundWhereverTheyLieAmongMany) {
  // The signature is the last of 100,000 constants; the others are fetched
  // from either side of a boundary of 256, one of them twice.
  std::vector<std::string> constants;
  // Each constant carries its own index, so the joined result tells exactly which ones were
  // fetched.
  for (int index = 0; index < 100'000; ++index) {
    constants.push_back(std::string("c").append(std::to_string(index)));
  }
  // Both ends are replaced after the loop: index 0 by the empty text, as in the other modules, and
  // index 99,999 by the signature that address 1 fetches.
  constants[0] = "";
  constants.back() = "f(0)";
  Program program;
  program.words = {kHeader,
                   fetchConstant(99'999),
                   fetchConstant(70'000),
                   fetchConstant(256),
                   operate(kJoin),
                   fetchConstant(255),
                   operate(kJoin),
                   fetchConstant(70'000),
                   operate(kJoin),
                   store(0),
                   ret(0, 0)};
  program.constants = std::move(constants);
  const StateFunctions functions;
  InputLines input(std::vector<std::string>{});
  Host host(functions, {}, input, {});
  Machine machine(program, host);
  const Outcome outcome = machine.run(1, {});
  EXPECT_EQ(outcome.fault, "");
  EXPECT_TRUE(outcome.returned);
  EXPECT_EQ(outcome.result, "c70000c256c255c70000");
  // Every word after the header runs once, the return included.
  EXPECT_EQ(outcome.steps, 10u);
}

// --- The host ----------------------------------------------------------------

TEST(MachineHost, StateFunctionsPairByName) {
  const StateFunctions functions;
  int pairs = 0;
  // Getters are counted because a pair has one, so the total is the number of pairs. It depends on
  // the whole catalogue: adding or renaming a state function there can change it.
  for (const SystemFunction& row : catalogue()) {
    if (functions.of(row.name).role == StateRole::kGetter) ++pairs;
  }
  EXPECT_EQ(pairs, 75);
  EXPECT_EQ(functions.of("$SET_PARTY_ASL").role, StateRole::kSetter);
  // The verb may also stand at the end of a name; the getter is still found by exchanging SET for
  // GET.
  EXPECT_EQ(functions.of("$SA_CHARACTER_SET").getter, "$SA_CHARACTER_GET");
  EXPECT_EQ(functions.of("$DELETE_PARTY_ASL").role, StateRole::kDeleter);
  EXPECT_EQ(functions.of("$IF_CHAR_ASL").role, StateRole::kTest);
  // No getter pairs with this deleter.
  EXPECT_EQ(functions.of("$DELETE_LEVEL_STATS_ASL").role, StateRole::kNone);
}

TEST(MachineHost, SettersGettersDeletersAndTests) {
  // set("k", "") keeps an entry; IF finds it; get gives it; delete removes it;
  // then get and IF take the world's answers.
  World world;
  // The answer must stay hidden while the entry "k" exists, even though that entry is empty, and
  // show once it is deleted. The one for the setter must not appear at all: a setter writes the
  // state and returns the empty text without asking the world.
  world.answers["$GET_PARTY_ASL"] = {{"answered"}, true};
  world.answers["$SET_PARTY_ASL"] = {{"never"}, true};
  const Lines lines = transcript({fetchConstant(1),         fetchConstant(2), fetchConstant(0),
                                  operate(kSetPartyAsl),    operate(kPopOp),  fetchConstant(2),
                                  operate(kIfPartyAsl),     operate(kPopOp),  fetchConstant(2),
                                  operate(kGetPartyAsl),    operate(kPopOp),  fetchConstant(2),
                                  operate(kDeletePartyAsl), operate(kPopOp),  fetchConstant(2),
                                  operate(kGetPartyAsl),    operate(kPopOp),  fetchConstant(2),
                                  operate(kIfPartyAsl),     operate(kPopOp),  fetchConstant(3),
                                  fetchConstant(4),         fetchConstant(5), operate(kSetCharAsl),
                                  operate(kPopOp),          ret(0, 0)},
                                 {"", "f(0)", "k", "Bob", "quest", "v"}, withWorld(world));
  // Calls come in the order made, then the end of the run, then the remaining state. A state line
  // is written as the getter's call with its keys, here two of them; "k" is missing because it was
  // deleted.
  EXPECT_EQ(lines, (Lines{
                       "$SET_PARTY_ASL(\"k\", \"\") = \"\"",
                       "$IF_PARTY_ASL(\"k\") = \"1\"",
                       "$GET_PARTY_ASL(\"k\") = \"\"",
                       "$DELETE_PARTY_ASL(\"k\") = \"\"",
                       "$GET_PARTY_ASL(\"k\") = \"answered\"",
                       "$IF_PARTY_ASL(\"k\") = \"\"",
                       "$SET_CHAR_ASL(\"Bob\", \"quest\", \"v\") = \"\"",
                       "return \"\"",
                       "state $GET_CHAR_ASL(\"Bob\", \"quest\") = \"v\"",
                   }));
}

TEST(MachineHost, AnswersInOrderAndTheInput) {
  World world;
  // Two answers for three calls: they are used in order, and the third call gets the empty text.
  world.answers["$RANDOM"] = {{"3", "5"}, false};
  world.answers["$Myself"] = {{"Bob"}, true};
  const auto callRandom = {fetchConstant(2), operate(kRandomOp), operate(kPopOp)};
  // In the tail of this program the results chain: the last $LISTENTEXT gives the argument of
  // $SAY, whose result is the argument of $DEBUG, whose result is stored. That is why no pop
  // stands between them.
  std::vector<uint32_t> words = {fetchConstant(1)};
  for (int count = 0; count < 3; ++count) words.insert(words.end(), callRandom);
  // $LISTEN twice (the second past the input's end), $LISTENTEXT, $SAY, $DEBUG.
  for (const uint32_t word :
       {operate(kListenOp), operate(kPopOp), operate(kListenTextOp), operate(kPopOp),
        operate(kListenOp), operate(kPopOp), operate(kListenTextOp), operate(kSayOp),
        operate(kDebugOp), store(0), ret(0, 0)}) {
    words.push_back(word);
  }
  // $LISTENTEXT repeats what the latest $LISTEN heard. Once the input is used up, $LISTEN gives
  // the empty text, and $LISTENTEXT then gives that too, not the earlier line. The tab is a real
  // one in the input and an escape in the transcript.
  EXPECT_EQ(transcript(words, {"", "f(0)", "6"}, withWorld(world, {"hello\tthere"})),
            (Lines{
                "$RANDOM(\"6\") = \"3\"",
                "$RANDOM(\"6\") = \"5\"",
                "$RANDOM(\"6\") = \"\"",
                "$LISTEN() = \"hello\\tthere\"",
                "$LISTENTEXT() = \"hello\\tthere\"",
                "$LISTEN() = \"\"",
                "$LISTENTEXT() = \"\"",
                "$SAY(\"\") = \"\"",
                "$DEBUG(\"\") = \"\"",
                "return \"\"",
            }));
  // An answer that the world gives for $LISTEN is heard too.
  World heard;
  // No input is given here, so the text can only come from the world.
  heard.answers["$LISTEN"] = {{"from the world"}, true};
  EXPECT_EQ(transcript({fetchConstant(1), operate(kListenOp), operate(kPopOp),
                        operate(kListenTextOp), store(0), ret(0, 0)},
                       {"", "f(0)"}, withWorld(heard)),
            (Lines{"$LISTEN() = \"from the world\"", "$LISTENTEXT() = \"from the world\"",
                   "return \"from the world\""}));
}

TEST(MachineHost, InputLinesDropTheCarriageReturn) {
  std::FILE* file = std::tmpfile();
  std::fputs("one\r\ntwo\r", file);
  std::rewind(file);
  InputLines input(file);
  std::string line;
  ASSERT_TRUE(input.next(line, 100));
  EXPECT_EQ(line, "one");
  ASSERT_TRUE(input.next(line, 100));
  EXPECT_EQ(line, "two\r");  // no LF after it, so the CR stays
  // The end of the input is no failure: next() succeeds with an empty line.
  ASSERT_TRUE(input.next(line, 100));
  EXPECT_EQ(line, "");
  std::rewind(file);
  // The second argument limits the length of a line, and "one" has more than 2 bytes. Failure also
  // shows that the rewind took effect, because at the end of the file the call would have
  // succeeded.
  EXPECT_FALSE(input.next(line, 2));
  std::fclose(file);
}

TEST(MachineValues, ANumberKnowsItsLengthWithoutWritingIt) {
  // The numbers lie on both sides of changes in length, such as 9 and 10, and at the ends of the
  // range. The lowest is written as -2147483647 - 1 because 2147483648 does not fit an int.
  for (const int32_t number : {0, 1, 9, 10, 99, 100, 65535, 999999999, 1000000000, 2147483647, -1,
                               -9, -10, -100, -999999999, -1000000000, -2147483647 - 1}) {
    const Value value = Value::number(number);
    EXPECT_EQ(value.size(), std::to_string(number).size()) << number;
    EXPECT_EQ(value.text(), std::to_string(number));
  }
  // Only a text in canonical form becomes a bare number.
  EXPECT_EQ(Value(std::string("007")).canonical().text(), "007");
  // As a number this would be written "0", so it has to stay a text; "-12" reads the same either
  // way.
  EXPECT_EQ(Value(std::string("-0")).canonical().text(), "-0");
  EXPECT_EQ(Value(std::string("-12")).canonical().text(), "-12");
}

TEST(MachineHost, PatternsThatExpandPastAThousandAtomsAreBad) {
  // Each of the bad ones would take the regular expression library gigabytes,
  // or, the million "(", its stack.
  const std::string longest(1000, 'a');
  // One atom over the limit; `longest`, with exactly 1000, is accepted below.
  const std::string tooLong = longest + "a";
  const std::string groups(1'000'000, '(');
  // Repeats multiply, and a group counts beyond what it holds: 10 * 10 * 10 would be just 1000,
  // yet that pattern is bad. Counting one per group fits the cases: a{1,10} is 10, its group 11,
  // ten times that 110, its group 111; nine times 111 is 999 and passes, ten times is 1110. An
  // open interval such as x{1000,} counts for more than its minimum. An escaped brace opens no
  // interval, or \{2000} would be refused.
  const struct {
    std::string pattern;
    const char* text;
    const char* end;
  } cases[] = {
      {"((((a{1,100}){1,100}){1,100}){1,100})", "aaaa", "fault: bad pattern at address 4"},
      {"a{1,32767}", "a", "fault: bad pattern at address 4"},
      {"(a|bc){1,501}", "a", "fault: bad pattern at address 4"},
      {"x{1000,}", "x", "fault: bad pattern at address 4"},
      {tooLong, "a", "fault: bad pattern at address 4"},
      {groups, "a", "fault: bad pattern at address 4"},
      {"(((a{1,10}){1,10}){1,10})", "a", "fault: bad pattern at address 4"},
      {longest, longest.c_str(), "return \"1\""},
      {"a{1,1000}", "a", "return \"1\""},
      {"((a{1,10}){1,10}){1,9}", "a", "return \"1\""},
      {"(ab|c){2,3}d", "xcabd", "return \"1\""},
      {"(a{9}){100}", "a", "return \"\""},
      // Braces that are no interval, and those in a bracket expression, are atoms.
      {"[]{]{500}b", "]]]{{", "return \"\""},
      {"[[:alpha:]]{3}!", "Hey!", "return \"1\""},
      {"\\{2000}", "{2000}", "return \"1\""},
  };
  for (const auto& c : cases) {
    const Lines lines = transcript({fetchConstant(1), fetchConstant(2), fetchConstant(3),
                                    operate(kGrepOp), store(0), ret(0, 0)},
                                   {"", "f(0)", c.pattern, c.text});
    // Only the last line matters here, whatever lines the run gave before it.
    EXPECT_EQ(lines.empty() ? "" : lines.back(), c.end) << c.pattern;
  }
}

TEST(MachineWorldFile, DeepNestingIsRefusedBeforeItIsParsed) {
  const StateFunctions functions;
  // The file's own object adds a level to `depth`: 63 makes 64 levels, which are parsed and
  // refused at state[0], and 64 makes 65, refused as a whole.
  const auto nested = [](std::size_t depth, char open, char close) {
    return "{\"state\": " + std::string(depth, open) + std::string(depth, close) + "}";
  };
  // The same for objects, with a value in the innermost one; the extra closing brace is for the
  // file's own object.
  const auto objects = [](std::size_t depth) {
    std::string json = "{\"state\": ";
    for (std::size_t level = 0; level < depth; ++level) json += "{\"a\": ";
    return json + "1" + std::string(depth + 1, '}');
  };
  // `place` tells the two refusals apart: "the file" means the nesting check stopped it, and a
  // path means the parser ran and the content was at fault. In the last case 100 brackets stand in
  // a text that ends in an escaped quote and an escaped backslash; misreading either would lose
  // track of where the text ends.
  const struct {
    std::string json;
    const char* place;
  } cases[] = {
      // A million levels would cost the parser a value each.
      {nested(1'000'000, '[', ']'), "the file"},
      {objects(100'000), "the file"},
      // 64 levels, the file's own included, are parsed and refused for what they hold.
      {nested(63, '[', ']'), "state[0]"},
      {nested(64, '[', ']'), "the file"},
      // Brackets in a text, escaped quotes among them, are no nesting.
      {R"({"answers": {"$SAY": ")" + std::string(100, '[') + R"(\"\\"}, "stat": 1})", "stat"},
  };
  for (const auto& c : cases) {
    World world;
    WorldError error;
    // The messages show only the first 60 characters, as some of these files are megabytes long.
    EXPECT_FALSE(parseWorld(c.json, functions, world, error)) << c.json.substr(0, 60);
    EXPECT_EQ(error.place, c.place) << c.json.substr(0, 60);
  }
}

TEST(MachineTranscript, QuotesEscapeControlBytes) {
  // Newline and tab have short escapes, and the other control bytes here, 0x7F among them, become
  // \x with two digits. The bytes 0xC3 0xA9, one character in UTF-8, pass unchanged.
  EXPECT_EQ(quotedText("a\"b\\c\nd\te\x01\x7F\xC3\xA9"),
            "\"a\\\"b\\\\c\\nd\\te\\x01\\x7F\xC3\xA9\"");
}

}  // namespace
}  // namespace solvane::machine
