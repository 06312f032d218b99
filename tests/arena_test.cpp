// The storage of the tables: texts known by one pointer, and the arena that
// keeps them and every entry until the tables are released.
#include "program/arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "program/counted_text.h"

namespace solvane {
namespace {

TEST(CountedText, KeepsItsLengthInFrontOfItsBytes) {
  const CountedText none;
  EXPECT_EQ(none.data(), nullptr);
  EXPECT_EQ(none.size(), 0u);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none, "");

  // Texts are packed, so the length word may stand at any address.
  alignas(uint32_t) char place[5 + 4 + 1 + 1];
  ASSERT_EQ(CountedText::storedSize(5), 10u);
  const CountedText text = CountedText::store(place + 1, "f@g@x");
  EXPECT_EQ(text.data(), place + 5);
  EXPECT_EQ(text.size(), 5u);
  EXPECT_EQ(text, "f@g@x");
  EXPECT_EQ(text.data()[5], '\0');
  // A length past the 32-bit word is refused as memory that cannot be had.
  EXPECT_THROW(CountedText::storedSize(std::size_t{1} << 32), std::bad_alloc);
  EXPECT_EQ(CountedText::storedSize((std::size_t{1} << 32) - 1), (std::size_t{1} << 32) + 4);
}

TEST(Arena, CopiesAreZeroTerminatedAndEachHasItsOwnAddress) {
  Arena arena;
  const std::string_view first = arena.copy("");
  const std::string_view second = arena.copy("");
  EXPECT_NE(first.data(), second.data());
  const std::string longText(100000, 'q');
  const std::string_view copy = arena.copy(longText);
  EXPECT_EQ(copy, longText);
  EXPECT_EQ(copy.data()[copy.size()], '\0');
  struct Pair {
    double number;
    char letter;
  };
  for (int i = 0; i < 1000; ++i) {
    arena.copy("x");
    const Pair* pair = arena.make<Pair>(Pair{1.5, 'z'});
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(pair) % alignof(Pair), 0u);
    ASSERT_EQ(pair->number, 1.5);
    ASSERT_EQ(pair->letter, 'z');
  }
}

}  // namespace
}  // namespace solvane
