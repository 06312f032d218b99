#include "program/constant_pool.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "program/code_buffer.h"

namespace solvane {
namespace {

TEST(ConstantPool, AFreshPoolHoldsOnlyTheReservedSlot) {
  ConstantPool pool;
  EXPECT_EQ(pool.count(), 1u);
  EXPECT_EQ(pool.constantText(0), "");
  EXPECT_EQ(pool.text(0), "");
  EXPECT_FALSE(pool.findConstant(""));
  EXPECT_FALSE(pool.findConstant("x"));
}

TEST(ConstantPool, IndexesFollowFirstAppearance) {
  ConstantPool pool;
  EXPECT_EQ(pool.addConstant("alpha").index, 1);
  EXPECT_EQ(pool.addConstant("beta").index, 2);
  EXPECT_EQ(pool.addConstant("gamma").index, 3);
  EXPECT_EQ(pool.addConstant("delta").index, 4);
  EXPECT_EQ(pool.addConstant("epsilon").index, 5);
  EXPECT_EQ(pool.count(), 6u);
}

TEST(ConstantPool, ATextIsInternedOnceAndComparedExactly) {
  ConstantPool pool;
  pool.addConstant("Hello");
  pool.addConstant("12");
  EXPECT_EQ(pool.addConstant("Hello").index, 1);
  EXPECT_EQ(pool.addConstant("hello").index, 3);
  EXPECT_EQ(pool.addConstant("12").index, 2);
  EXPECT_EQ(pool.addConstant("Hello ").index, 4);
  EXPECT_EQ(pool.count(), 5u);
  ASSERT_TRUE(pool.findConstant("hello"));
  EXPECT_EQ(pool.findConstant("hello")->index, 3);
  EXPECT_FALSE(pool.findConstant("HELLO"));
}

TEST(ConstantPool, TheEmptyTextGetsASlotOfItsOwn) {
  ConstantPool pool;
  pool.addConstant("greet(1)");
  EXPECT_EQ(pool.addConstant("").index, 2);
  EXPECT_EQ(pool.addConstant("").index, 2);
  EXPECT_EQ(pool.count(), 3u);
  EXPECT_EQ(pool.text(0), "");
  EXPECT_EQ(pool.text(2), "");
}

TEST(ConstantPool, ConstantTextOutOfRangeIsUndefined) {
  ConstantPool pool;
  pool.addConstant("one");
  pool.addConstant("two");
  struct Case {
    uint32_t index;
    std::string text;
  };
  // Index 3 is below the capacity of 4 but not below the count of 3, so the bound that matters is
  // the count.
  const Case cases[] = {
      {0, ""},          {1, "one"},       {2, "two"},
      {3, "Undefined"}, {4, "Undefined"}, {0xFFFFFFFF, "Undefined"},
  };
  for (const Case& c : cases) EXPECT_EQ(pool.constantText(c.index), c.text) << c.index;
}

TEST(ConstantPool, ManyConstantsKeepTheirIndexesThroughGrowth) {
  ConstantPool pool;
  constexpr uint32_t kTexts = 20000;
  for (uint32_t i = 0; i < kTexts; ++i) {
    ASSERT_EQ(pool.addConstant(std::to_string(i * 7)).index, static_cast<int32_t>(i + 1));
  }
  ASSERT_EQ(pool.count(), kTexts + 1);
  for (uint32_t i = 0; i < kTexts; ++i) {
    const std::string text = std::to_string(i * 7);
    ASSERT_EQ(pool.text(i + 1), text);
    const std::optional<Constant> found = pool.findConstant(text);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->index, static_cast<int32_t>(i + 1));
    ASSERT_EQ(found->text, text);
  }
  EXPECT_EQ(pool.addConstant("new").index, static_cast<int32_t>(kTexts + 1));
}

// The listing and the module writer read texts through views taken long before.
TEST(ConstantPool, AViewOfATextOutlivesAnyGrowth) {
  ConstantPool pool;
  const std::string_view first = pool.text(pool.addConstant("first").index);
  const std::string_view empty = pool.constantText(0);
  for (int i = 0; i < 100000; ++i) pool.addConstant(std::to_string(i) + " more");
  // Compares addresses, not just characters: growth must leave the stored text where it was, or
  // the old view would dangle.
  EXPECT_EQ(pool.text(1).data(), first.data());
  EXPECT_EQ(first, "first");
  EXPECT_EQ(pool.constantText(0).data(), empty.data());
  EXPECT_EQ(pool.addConstant("first").text.data(), first.data());
}

// The index made ready for a large source still holds what came before, and
// indexes still follow first appearance; a small source changes nothing.
TEST(ConstantPool, AnIndexReadiedForTheSourceKeepsEveryConstant) {
  ConstantPool pool;
  pool.expectSourceBytes(100);
  EXPECT_EQ(pool.addConstant("before").index, 1);
  EXPECT_EQ(pool.addConstant("").index, 2);
  pool.expectSourceBytes(uint64_t{1} << 24);
  // A smaller estimate after a larger one must not lose entries either.
  pool.expectSourceBytes(uint64_t{1} << 20);
  EXPECT_EQ(pool.addConstant("before").index, 1);
  EXPECT_EQ(pool.addConstant("").index, 2);
  // "before" and the empty text hold slots 1 and 2, so "after 0" gets 3 and "after 2999" gets
  // 3002.
  for (uint32_t i = 0; i < 3000; ++i) {
    ASSERT_EQ(pool.addConstant("after " + std::to_string(i)).index, static_cast<int32_t>(i + 3));
  }
  EXPECT_EQ(pool.findConstant("after 2999")->index, 3002);
  EXPECT_EQ(pool.findConstant("before")->index, 1);
  EXPECT_EQ(pool.count(), 3003u);
}

TEST(ConstantPool, EmitFetchConstantUsesTheSlotIndex) {
  ConstantPool pool;
  CodeBuffer code;
  pool.emitFetchConstant(pool.addConstant("greet(1)"), code);
  pool.emitFetchConstant(pool.addConstant("7"), code);
  pool.emitFetchConstant(pool.addConstant("greet(1)"), code);
  // The slot index sits in the low bits of the word. The third fetch repeats the first text, so it
  // repeats the first word.
  EXPECT_EQ(std::vector<uint32_t>(code.words, code.words + code.count),
            (std::vector<uint32_t>{0x02000001, 0x02000002, 0x02000001}));
}

}  // namespace
}  // namespace solvane
