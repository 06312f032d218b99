#include "program/code_buffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "lexer/input_source.h"
#include "platform/platform.h"
#include "program/code_words.h"
#include "program/symbol_table.h"

namespace solvane {
namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

std::vector<uint32_t> wordsOf(const CodeBuffer& code) {
  return std::vector<uint32_t>(code.words, code.words + code.count);
}

// Records the byte size of every request and fails those above a limit.
struct ReallocateSpy {
  static inline std::vector<std::size_t> requests;
  static inline std::size_t limit = SIZE_MAX;

  static void* reallocate(void* block, std::size_t bytes) {
    requests.push_back(bytes);
    return bytes > limit ? nullptr : std::realloc(block, bytes);
  }
};

class CodeBufferGrowth : public testing::Test {
 protected:
  void SetUp() override {
    ReallocateSpy::requests.clear();
    ReallocateSpy::limit = SIZE_MAX;
  }
};

TEST_F(CodeBufferGrowth, CapacityGrowsByHalfPlusOne) {
  const std::vector<uint32_t> expected = {1,  2,  4,   7,   11,  17,  26,  40,
                                          61, 92, 139, 209, 314, 472, 709, 1064};
  CodeBuffer code;
  std::vector<uint32_t> seen;
  for (uint32_t i = 0; i < 1064; ++i) {
    code.emit(i);
    if (seen.empty() || seen.back() != code.capacity) seen.push_back(code.capacity);
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(code.count, 1064u);
}

TEST_F(CodeBufferGrowth, GrowsOnlyWhenFull) {
  CodeBuffer code(ReallocateSpy::reallocate);
  for (uint32_t i = 0; i < 5; ++i) code.emit(i);
  EXPECT_EQ(code.capacity, 7u);
  EXPECT_EQ(ReallocateSpy::requests, (std::vector<std::size_t>{4, 8, 16, 28}));

  for (uint32_t i = 5; i < 61; ++i) code.emit(i);
  EXPECT_EQ(code.capacity, 61u);
  code.emit(61);
  EXPECT_EQ(code.capacity, 92u);
  EXPECT_EQ(code.count, 62u);
}

TEST_F(CodeBufferGrowth, KeepsEveryWordAcrossGrowth) {
  CodeBuffer code;
  std::vector<uint32_t> expected;
  for (uint32_t i = 0; i < 5000; ++i) {
    const uint32_t word = 0x9E3779B9u * (i + 1);
    code.emit(word);
    expected.push_back(word);
  }
  EXPECT_EQ(wordsOf(code), expected);
  for (uint32_t i = 0; i < code.count; ++i) ASSERT_EQ(code.getWord(i), expected[i]);
}

// A large buffer readies its pages a stretch at a time between growths: every
// word still lands once, in order, and the buffer grows only when it is full.
TEST_F(CodeBufferGrowth, ALargeBufferGrowsOnlyWhenFullAcrossItsStretches) {
  CodeBuffer code(ReallocateSpy::reallocate);
  constexpr uint32_t kWords = 1'000'000;
  for (uint32_t i = 0; i < kWords; ++i) code.emit(i * 2654435761u);
  ASSERT_EQ(code.count, kWords);
  for (uint32_t i = 0; i < kWords; ++i) ASSERT_EQ(code.getWord(i), i * 2654435761u) << i;
  uint32_t capacity = 0;
  for (const std::size_t bytes : ReallocateSpy::requests) {
    capacity = capacity * 3 / 2 + 1;
    EXPECT_EQ(bytes, std::size_t{capacity} * sizeof(uint32_t));
  }
  EXPECT_EQ(code.capacity, capacity);
  EXPECT_GE(capacity, kWords);
  EXPECT_LT(capacity * 2 / 3, kWords);
}

TEST_F(CodeBufferGrowth, ResetEmptiesTheBufferAndGrowthStartsOver) {
  CodeBuffer code;
  for (uint32_t i = 0; i < 10; ++i) code.emit(i);
  code.reset();
  EXPECT_EQ(code.words, nullptr);
  EXPECT_EQ(code.count, 0u);
  EXPECT_EQ(code.capacity, 0u);
  code.emit(kHeaderWord);
  EXPECT_EQ(code.capacity, 1u);
  EXPECT_EQ(wordsOf(code), std::vector<uint32_t>{kHeaderWord});
}

struct FatalExit {
  int status;
  platform::ExitKind kind;
};

[[noreturn]] void throwFatalExit(int status, platform::ExitKind kind) {
  throw FatalExit{status, kind};
}

// Installs a fatal-exit hook that throws, so that a test survives the exit.
class FatalExitTrap {
 public:
  FatalExitTrap() : previous_(platform::setFatalExitHook(throwFatalExit)) {}
  ~FatalExitTrap() { platform::setFatalExitHook(previous_); }

 private:
  platform::FatalExitHook previous_;
};

TEST_F(CodeBufferGrowth, FailedAllocationShowsTheMessageAndExitsQuickly) {
  FatalExitTrap trap;
  ReallocateSpy::limit = 16;  // room for 4 words, not for 7
  CodeBuffer code(ReallocateSpy::reallocate);
  for (uint32_t i = 0; i < 4; ++i) code.emit(0x01000000 + i);

  CaptureStderr();
  try {
    code.emit(0x01000004);
    GetCapturedStderr();
    FAIL() << "emit returned after a failed allocation";
  } catch (const FatalExit& exit) {
    EXPECT_EQ(exit.status, 1);
    EXPECT_EQ(exit.kind, platform::ExitKind::Quick);
  }
  EXPECT_NE(GetCapturedStderr().find("Cannot allocate code memory"), std::string::npos);

  // The buffer still owns its old block, unchanged.
  EXPECT_EQ(code.count, 4u);
  EXPECT_EQ(code.capacity, 4u);
  EXPECT_EQ(wordsOf(code), (std::vector<uint32_t>{0x01000000, 0x01000001, 0x01000002, 0x01000003}));
}

TEST(CodeBufferAddressZero, WritingAddressZeroWarnsAndStoresAnyway) {
  CodeBuffer code;
  code.emit(kHeaderWord);
  code.emit(0x01000000);

  CaptureStderr();
  code.setWord(1, 0x01000007);
  EXPECT_EQ(GetCapturedStderr(), "");

  CaptureStderr();
  code.setWord(0, 0x01000001);
  EXPECT_NE(GetCapturedStderr().find("Somone is tampering with address zero"), std::string::npos);
  EXPECT_EQ(wordsOf(code), (std::vector<uint32_t>{0x01000001, 0x01000007}));
}

// A buffer holding the header word and `filler` further words.
CodeBuffer& fill(CodeBuffer& code, uint32_t filler) {
  code.emit(kHeaderWord);
  for (uint32_t i = 0; i < filler; ++i) code.emit(kPopWord);
  return code;
}

TEST(CodeBufferEmitting, FixedWordsAndTheirAddresses) {
  CodeBuffer code;
  fill(code, 2);
  EXPECT_EQ(code.emitJumpForward(), 3u);
  EXPECT_EQ(code.emitJumpFalseForward(), 4u);
  code.emitJumpTo(2);
  code.emitPreCall();
  code.emitDup();
  code.emitPop();
  EXPECT_EQ(code.emitNumeric(), 0);
  EXPECT_EQ(code.emitCaseTest(), 11u);
  EXPECT_EQ(code.emitGrepCaseTest(), 14u);

  const std::vector<uint32_t> expected = {
      0x06000001, 0x06000002, 0x06000002,              // header and filler
      0x01000000, 0x03000000, 0x01000002,              // jumps
      0x060000D8, 0x06000003, 0x06000002, 0x0600014E,  // PreCall, Dup, Pop, numeric
      0x0600000D, 0x03000000,                          // case test
      0x06000011, 0x0600000F, 0x03000000,              // grep case test
  };
  EXPECT_EQ(wordsOf(code), expected);
}

TEST(CodeBufferEmitting, PatchToHereOrsTheCurrentAddressIn) {
  CodeBuffer code;
  fill(code, 9);
  const uint32_t jump = code.emitJumpFalseForward();
  ASSERT_EQ(jump, 10u);
  while (code.count < 0x25) code.emitPop();
  code.patchToHere(jump);
  EXPECT_EQ(code.getWord(jump), 0x03000025u);

  // Patching again at the same point leaves the word as it is.
  code.patchToHere(jump);
  EXPECT_EQ(code.getWord(jump), 0x03000025u);
}

TEST(CodeBufferEmitting, PatchPendingPatchesOnlyAPendingJump) {
  CodeBuffer code;
  fill(code, 1);
  uint32_t none = 0;
  code.patchPending(none);
  EXPECT_EQ(none, 0u);
  EXPECT_EQ(wordsOf(code), (std::vector<uint32_t>{kHeaderWord, kPopWord}));

  uint32_t pending = code.emitJumpForward();
  code.emitPop();
  code.patchPending(pending);
  EXPECT_EQ(pending, 0u);
  EXPECT_EQ(code.getWord(2), 0x01000004u);
}

class CodeBufferVariables : public testing::Test {
 protected:
  void SetUp() override {
    source.messageSink = [this](const char* line) {
      messages.emplace_back(line);
      return 0;
    };
    code.emit(kHeaderWord);
  }

  CodeBuffer code;
  InputSource source;
  std::vector<std::string> messages;
};

TEST_F(CodeBufferVariables, FrameOffsetsBecomeTwentyFourBitOperands) {
  struct Case {
    int32_t offset;
    uint32_t fetch;
    uint32_t store;
  };
  const Case cases[] = {
      {0, 0x05000000, 0x04000000},
      {2, 0x05000002, 0x04000002},
      {-1, 0x05FFFFFF, 0x04FFFFFF},
      {-2, 0x05FFFFFE, 0x04FFFFFE},
  };
  for (const Case& c : cases) {
    code.reset();
    Definition variable;
    variable.isFrameVariable = 1;
    variable.value = c.offset;
    EXPECT_EQ(code.emitFetchVariable(variable, source), 0);
    EXPECT_EQ(code.emitStoreVariable(variable, source), 0);
    EXPECT_EQ(wordsOf(code), (std::vector<uint32_t>{c.fetch, c.store})) << "offset " << c.offset;
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(CodeBufferVariables, AVariableOutsideTheFrameIsAnError) {
  Definition function;
  function.isFunction = 1;
  function.value = 5;

  EXPECT_EQ(code.emitFetchVariable(function, source), 1);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), "%Reference to variable that is not Frame-Relative");

  messages.clear();
  EXPECT_EQ(code.emitStoreVariable(function, source), 1);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), "%Reference to variable that is not Frame-Relative");

  EXPECT_EQ(wordsOf(code), std::vector<uint32_t>{kHeaderWord});
}

// A $WHILE with three $BREAKs: the loop's JumpFalse and the three Jumps form one
// chain, threaded through their operands, newest first.
TEST(CodeBufferChains, ThreeBreaksAndTheLoopConditionResolveTogether) {
  CodeBuffer code;
  fill(code, 1);
  int32_t head = 0;
  const uint32_t loopExit = code.emitJumpFalseForward();  // address 2
  code.linkChain(head);
  code.emitPop();
  code.emitJumpForward();  // address 4
  code.linkChain(head);
  code.emitJumpForward();  // address 5
  code.linkChain(head);
  code.emitPop();
  code.emitJumpForward();  // address 7
  code.linkChain(head);
  EXPECT_EQ(head, 7);
  EXPECT_EQ(code.getWord(2), 0x03000000u);
  EXPECT_EQ(code.getWord(4), 0x01000002u);
  EXPECT_EQ(code.getWord(5), 0x01000004u);
  EXPECT_EQ(code.getWord(7), 0x01000005u);

  code.emitJumpTo(2);
  code.resolveChain(head, code.count);
  code.patchToHere(loopExit);  // the loop condition is also patched, to the same address
  EXPECT_EQ(head, 0);
  const std::vector<uint32_t> expected = {kHeaderWord, kPopWord, 0x03000009, kPopWord,  0x01000009,
                                          0x01000009,  kPopWord, 0x01000009, 0x01000002};
  EXPECT_EQ(wordsOf(code), expected);
}

TEST(CodeBufferChains, ResolvingAnEmptyChainChangesNothing) {
  CodeBuffer code;
  fill(code, 3);
  const std::vector<uint32_t> before = wordsOf(code);
  int32_t head = 0;
  code.resolveChain(head, 2);
  EXPECT_EQ(head, 0);
  EXPECT_EQ(wordsOf(code), before);
}

// An inner construct saves the head, starts its own chain and puts the saved
// head back, so each jump is resolved by the construct closest around it.
TEST(CodeBufferChains, NestedChainsStaySeparate) {
  CodeBuffer code;
  fill(code, 1);
  int32_t head = 0;
  code.emitJumpForward();  // outer break, address 2
  code.linkChain(head);

  const int32_t saved = head;
  head = 0;
  code.emitJumpForward();  // inner break, address 3
  code.linkChain(head);
  code.emitJumpForward();  // inner break, address 4
  code.linkChain(head);
  code.resolveChain(head, 5);
  head = saved;

  code.emitJumpForward();  // outer break, address 5
  code.linkChain(head);
  code.resolveChain(head, 6);
  code.emitPop();

  const std::vector<uint32_t> expected = {kHeaderWord, kPopWord,   0x01000006, 0x01000005,
                                          0x01000005,  0x01000006, kPopWord};
  EXPECT_EQ(wordsOf(code), expected);
}

// No operand holds an address of the limit or more; such an address leaves the
// operand 0.
TEST(CodeBufferLimits, AddressesPastTheLimitNeverGoIntoAnOperand) {
  CodeBuffer code;
  code.maxWords = 8;
  fill(code, 1);
  const uint32_t early = code.emitJumpForward();  // address 2
  code.patchToHere(early);                        // to 3
  EXPECT_FALSE(code.tooLarge());

  const uint32_t late = code.emitJumpFalseForward();  // address 3
  for (uint32_t i = code.count; i < 8; ++i) code.emitPop();
  code.emitJumpTo(7);      // address 8, a target that fits
  code.patchToHere(late);  // to 9
  code.emitJumpTo(8);      // address 9, to a target past the limit
  code.emitJumpTo(1);      // address 10, whose own address is past the limit

  EXPECT_EQ(code.getWord(early), 0x01000003u);
  EXPECT_EQ(code.getWord(late), 0x03000000u);
  EXPECT_EQ(code.getWord(8), 0x01000007u);
  EXPECT_EQ(code.getWord(9), 0x01000000u);
  EXPECT_EQ(code.getWord(10), 0x01000001u);

  // Only a reset clears the mark.
  code.reset();
  EXPECT_FALSE(code.tooLarge());
}

// The limit counts words: 8 words fit, a ninth does not. An address of the limit
// in an operand is too large even while the words still fit.
TEST(CodeBufferLimits, MoreWordsThanTheLimitAreTooLarge) {
  CodeBuffer code;
  code.maxWords = 8;
  fill(code, 7);
  EXPECT_FALSE(code.tooLarge());
  code.emitPop();
  EXPECT_TRUE(code.tooLarge());

  code.reset();
  fill(code, 6);
  const uint32_t jump = code.emitJumpForward();  // address 7
  EXPECT_FALSE(code.tooLarge());
  code.patchToHere(jump);  // to 8
  EXPECT_EQ(code.getWord(jump), 0x01000000u);
  EXPECT_TRUE(code.tooLarge());
}

// A link to a jump past the limit cannot be stored, so the chain ends at the
// jump that could not hold it; the older jumps stay as they were linked.
TEST(CodeBufferLimits, AChainEndsWhereALinkDoesNotFit) {
  CodeBuffer code;
  code.maxWords = 8;
  fill(code, 1);
  int32_t head = 0;
  code.emitJumpFalseForward();  // address 2
  code.linkChain(head);
  for (uint32_t i = code.count; i < 9; ++i) code.emitPop();
  code.emitJumpForward();  // address 9, links 2
  code.linkChain(head);
  code.emitJumpForward();  // address 10, cannot link 9
  code.linkChain(head);
  EXPECT_EQ(head, 10);
  code.resolveChain(head, 11);

  EXPECT_EQ(head, 0);
  EXPECT_TRUE(code.tooLarge());
  EXPECT_EQ(code.getWord(2), 0x03000000u);
  EXPECT_EQ(code.getWord(9), 0x01000002u);
  EXPECT_EQ(code.getWord(10), 0x01000000u);
}

// At the real limit: two breaks past 2^24 words. The second link would keep only
// the low 24 bits of the first break's address, 2, and lead the walk to the Pop
// at address 2, whose operand 2 names itself: the walk would never end.
TEST(CodeBufferLimits, AChainPastTwoToTheTwentyFourWordsEnds) {
  CodeBuffer code;
  fill(code, 2);
  int32_t head = 0;
  code.emitJumpFalseForward();  // address 3
  code.linkChain(head);
  const uint32_t firstBreak = kOperandLimit + 2;
  while (code.count < firstBreak) code.emitPop();
  code.emitJumpForward();
  code.linkChain(head);
  code.emitJumpForward();
  code.linkChain(head);
  code.resolveChain(head, code.count);

  EXPECT_EQ(head, 0);
  EXPECT_TRUE(code.tooLarge());
  EXPECT_EQ(code.getWord(2), kPopWord);
  EXPECT_EQ(code.getWord(3), 0x03000000u);
  EXPECT_EQ(code.getWord(firstBreak), 0x01000003u);
  EXPECT_EQ(code.getWord(firstBreak + 1), 0x01000000u);
}

TEST(CodeWords, ComposedWords) {
  EXPECT_EQ(frameWord(kFetchFP, -1), 0x05FFFFFFu);
  EXPECT_EQ(frameWord(kStoreFP, 2), 0x04000002u);
  EXPECT_EQ(returnWord(2, 3), 0x08002003u);
  EXPECT_EQ(returnWord(0, 0), 0x08000000u);
  EXPECT_EQ(returnWord(0, 1), 0x08000001u);
  EXPECT_EQ(makeWord(kCall, 0x123456), 0x07123456u);
  EXPECT_EQ(opcodeOf(0x0600014E), 6u);
  EXPECT_EQ(operandOf(0x0600014E), 334u);
}

TEST(CodeWords, SubOpNameTable) {
  const auto names = subOpNames();
  ASSERT_EQ(names.size(), 31u);
  struct Row {
    std::size_t row;
    int32_t subOp;
    std::string name;
  };
  const Row rows[] = {
      {0, 3, "Dup"},        {1, 13, "=="},        {6, 14, "==#"},   {11, 11, "-#"},
      {17, 157, "+#"},      {18, 196, "nNegate"}, {22, 1, "Noop"},  {25, 2, "Pop"},
      {26, 12, "$PLUS"},    {27, 18, "Over"},     {28, 17, "Swap"}, {29, 0, "?????"},
      {30, 334, "numeric"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(names[r.row].subOp, r.subOp) << "row " << r.row;
    EXPECT_EQ(names[r.row].name, r.name) << "row " << r.row;
  }
  for (const SubOpName& row : names) EXPECT_LE(std::string(row.name).size(), 19u);
}

}  // namespace
}  // namespace solvane
