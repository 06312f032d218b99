// The one hash table design of the program, and the hashes and comparisons
// that its tables use.
#include "program/open_hash_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace solvane {
namespace {

// Numbers as slots, each with a chosen hash.
struct NumberSlots {
  using Slot = uint32_t;
  static uint64_t hashOf(Slot slot) { return hash(slot); }
  static uint64_t hash(uint32_t number) { return number % 7; }  // many collide
  static constexpr std::size_t kMaxLoadPercent = 90;
};

TEST(OpenHashTable, FindsEveryEntryThroughCollisionsAndGrowth) {
  OpenHashTable<NumberSlots> table;
  EXPECT_EQ(table.find(3, [](uint32_t) { return true; }), nullptr);
  for (uint32_t number = 1; number <= 3000; ++number) {
    auto same = [number](uint32_t slot) { return slot == number; };
    const bool full = table.full();
    const std::size_t capacity = table.capacity();
    auto [slot, found] = table.insert(NumberSlots::hash(number), same);
    ASSERT_FALSE(found) << number;
    slot = number;
    ASSERT_EQ(table.capacity() != capacity, full) << number;  // full foretells each growth
    ASSERT_LE(table.size() * 100, table.capacity() * NumberSlots::kMaxLoadPercent);
    ASSERT_LT(table.size(), table.capacity());
  }
  for (uint32_t number = 1; number <= 3000; ++number) {
    auto same = [number](uint32_t slot) { return slot == number; };
    const uint32_t* slot = table.find(NumberSlots::hash(number), same);
    ASSERT_NE(slot, nullptr) << number;
    EXPECT_EQ(*slot, number);
    EXPECT_TRUE(table.insert(NumberSlots::hash(number), same).second);
  }
  auto absent = [](uint32_t slot) { return slot == 3001; };
  EXPECT_EQ(table.find(NumberSlots::hash(3001), absent), nullptr);
  EXPECT_EQ(table.size(), 3000u);
}

TEST(OpenHashTable, TextHashesTellApartTextsOfEveryLength) {
  std::vector<uint64_t> hashes;
  const std::string text = "abcdefghijklmnopqrstuvwxyz";
  for (std::size_t length = 0; length <= text.size(); ++length) {
    hashes.push_back(hashText(std::string_view(text).substr(0, length)));
    EXPECT_EQ(hashes.back(), hashText(text.substr(0, length)));  // from other bytes
  }
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    for (std::size_t j = i + 1; j < hashes.size(); ++j) EXPECT_NE(hashes[i], hashes[j]);
  }
  EXPECT_NE(hashText("ab"), hashText("ba"));
  EXPECT_NE(hashText("abcdefgh1"), hashText("abcdefgh2"));
}

TEST(OpenHashTable, SameBytesSeesADifferenceAtEveryPositionOfEveryLength) {
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (std::size_t length = 0; length <= text.size(); ++length) {
    const std::string copy = text.substr(0, length);  // at another address
    EXPECT_TRUE(sameBytes(text.data(), copy.data(), length)) << length;
    for (std::size_t at = 0; at < length; ++at) {
      std::string other = copy;
      other[at] = '\0';
      EXPECT_FALSE(sameBytes(text.data(), other.data(), length)) << length << " " << at;
      EXPECT_FALSE(sameBytes(other.data(), text.data(), length)) << length << " " << at;
    }
  }
}

// A table readied for many entries takes the first doubling that holds them
// within the load limit, and grows no further while they arrive.
TEST(OpenHashTable, ATableReadiedForManyEntriesTakesRoomForAllOfThem) {
  struct Case {
    std::size_t entries;
    std::size_t capacity;
  };
  // At 90%: 16 slots hold 14 entries, 32 hold 28, 4096 hold 3686.
  const Case cases[] = {{0, 16}, {13, 16}, {14, 32}, {27, 32}, {28, 64}, {3000, 4096}};
  for (const Case& c : cases) {
    OpenHashTable<NumberSlots> table;
    table.reserve(c.entries);
    EXPECT_EQ(table.capacity(), c.capacity) << c.entries;
    EXPECT_EQ(table.size(), 0u);
    for (uint32_t number = 1; number <= c.entries; ++number) {
      auto same = [number](uint32_t slot) { return slot == number; };
      table.insert(NumberSlots::hash(number), same).first = number;
    }
    EXPECT_EQ(table.capacity(), c.capacity) << c.entries;
  }
  // A table that has room already keeps its slots and its entries.
  OpenHashTable<NumberSlots> table;
  table.insert(5, [](uint32_t) { return false; }).first = 5;
  table.reserve(3);
  EXPECT_EQ(table.capacity(), 16u);
  table.reserve(100);
  EXPECT_EQ(table.capacity(), 128u);
  ASSERT_NE(table.find(5, [](uint32_t slot) { return slot == 5; }), nullptr);
}

// Entries of one hash are told apart by the match alone, and a probe that
// reaches the last slot goes on from the first.
TEST(OpenHashTable, EntriesOfOneHashAreToldApartByTheirMatch) {
  OpenHashTable<NumberSlots> table;
  const uint64_t last = 15;  // the last of the first 16 slots
  for (uint32_t number = 1; number <= 5; ++number) {
    auto same = [number](uint32_t slot) { return slot == number; };
    auto [slot, found] = table.insert(last, same);
    ASSERT_FALSE(found);
    slot = number;
  }
  ASSERT_EQ(table.capacity(), 16u);
  const uint32_t* first = table.find(last, [](uint32_t slot) { return slot == 1; });
  for (uint32_t number = 1; number <= 5; ++number) {
    const uint32_t* slot = table.find(last, [number](uint32_t s) { return s == number; });
    ASSERT_NE(slot, nullptr) << number;
    EXPECT_EQ(*slot, number);
    // The first lies in the home slot, the others from slot 0 on.
    EXPECT_EQ(slot, number == 1 ? first : first - 16 + number - 1) << number;
  }
  EXPECT_EQ(table.find(last, [](uint32_t s) { return s == 6; }), nullptr);
}

// Entries that share a home slot but differ in the seven bits of the control
// byte are passed over without a match; a slot given back is empty again.
TEST(OpenHashTable, ASearchAsksTheMatchOnlyWhereTheControlBitsAgree) {
  OpenHashTable<NumberSlots> table;
  const auto hashOf = [](uint32_t number) { return (uint64_t{number} << 24) | 3; };
  for (uint32_t number = 1; number <= 6; ++number) {
    table.insert(hashOf(number), [](uint32_t) { return false; }).first = number;
  }
  int asked = 0;
  const auto counting = [&asked](uint32_t slot) {
    ++asked;
    return slot == 6;
  };
  const uint32_t* six = table.find(hashOf(6), counting);
  ASSERT_NE(six, nullptr);
  EXPECT_EQ(*six, 6u);
  EXPECT_EQ(asked, 1);
  asked = 0;
  EXPECT_EQ(table.find(hashOf(7), counting), nullptr);
  EXPECT_EQ(asked, 0);

  auto [slot, found] = table.insert(hashOf(7), counting);
  ASSERT_FALSE(found);
  EXPECT_EQ(table.size(), 7u);
  table.giveBack(slot);
  EXPECT_EQ(table.size(), 6u);
  EXPECT_EQ(table.find(hashOf(7), [](uint32_t) { return true; }), nullptr);
  EXPECT_EQ(*table.find(hashOf(2), [](uint32_t s) { return s == 2; }), 2u);
}

}  // namespace
}  // namespace solvane
