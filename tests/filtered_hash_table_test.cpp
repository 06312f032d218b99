// The FilteredHashTable behind the constant index, and the SegmentedArray that
// keeps the constants' entries: every entry found again through collisions of
// the home slot and of the control byte, and growth that the owner carries out.
#include "program/filtered_hash_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "program/segmented_array.h"

namespace solvane {
namespace {

// Numbers as entries, with hashes chosen to collide: the low bits pick the home
// slot and the top seven bits the control byte, so numbers that differ by 8
// share a home and those that differ by 2 share a control byte.
uint32_t hashOf(uint32_t number) {
  return (number % 8) | ((number % 2) << 25);
}

// A table filled as an owner fills it: a find, then a fill of its vacancy, and
// every entry placed again whenever the table is full.
struct Owner {
  FilteredHashTable<uint32_t> table;
  std::vector<uint32_t> entries;

  const uint32_t* find(uint32_t number, std::size_t& vacancy) const {
    return table.find(
        hashOf(number), [number](uint32_t slot) { return slot == number; }, vacancy);
  }
  bool add(uint32_t number) {
    if (table.full()) {
      table.growEmpty();
      for (uint32_t each : entries) table.place(hashOf(each), each);
    }
    std::size_t vacancy;
    if (find(number, vacancy) != nullptr) return false;
    table.fill(vacancy, hashOf(number), number);
    entries.push_back(number);
    return true;
  }
};

TEST(FilteredHashTable, AnEmptyTableFindsNothingAndIsFull) {
  FilteredHashTable<uint32_t> table;
  std::size_t vacancy = 99;
  EXPECT_EQ(table.find(
                5, [](uint32_t) { return true; }, vacancy),
            nullptr);
  EXPECT_TRUE(table.full());
  table.growEmpty();
  EXPECT_EQ(table.capacity(), 16u);
  EXPECT_FALSE(table.full());
  EXPECT_EQ(table.find(
                5, [](uint32_t) { return true; }, vacancy),
            nullptr);
  EXPECT_EQ(vacancy, 5u);  // the home slot itself, as nothing is in the way
}

TEST(FilteredHashTable, FindsEveryEntryThroughCollisionsAndGrowth) {
  Owner owner;
  for (uint32_t number = 1; number <= 3000; ++number) {
    ASSERT_TRUE(owner.add(number)) << number;
    ASSERT_LE(owner.table.size() * 4, owner.table.capacity() * 3);
  }
  EXPECT_EQ(owner.table.size(), 3000u);
  for (uint32_t number = 1; number <= 3000; ++number) {
    std::size_t vacancy;
    const uint32_t* slot = owner.find(number, vacancy);
    ASSERT_NE(slot, nullptr) << number;
    EXPECT_EQ(*slot, number);
    EXPECT_FALSE(owner.add(number));
  }
  std::size_t vacancy;
  EXPECT_EQ(owner.find(3001, vacancy), nullptr);
  EXPECT_EQ(owner.find(0, vacancy), nullptr);
}

// A growth for many entries at once takes the first doubling that holds them
// within the load limit, and never less than one doubling.
TEST(FilteredHashTable, AGrowthForManyEntriesTakesRoomForAllOfThem) {
  struct Case {
    std::size_t entries;
    std::size_t capacity;
  };
  const Case cases[] = {{0, 32}, {24, 32}, {25, 64}, {48, 64}, {49, 128}, {3000, 4096}};
  for (const Case& c : cases) {
    FilteredHashTable<uint32_t> table;
    table.growEmpty();
    table.growEmpty(c.entries);
    EXPECT_EQ(table.capacity(), c.capacity) << c.entries;
    EXPECT_EQ(table.size(), 0u);
    for (uint32_t number = 0; number < c.entries; ++number) {
      ASSERT_FALSE(table.full()) << number;
      table.place(hashOf(number) * 977, number);
    }
  }
}

// Entries of one hash are told apart by the match alone, in the order placed.
TEST(FilteredHashTable, EntriesOfOneHashAreToldApartByTheirMatch) {
  FilteredHashTable<uint32_t> table;
  table.growEmpty();
  const uint32_t hash = 0xFE000003;
  for (uint32_t number = 1; number <= 5; ++number) table.place(hash, number);
  for (uint32_t number = 1; number <= 5; ++number) {
    std::size_t vacancy;
    const uint32_t* slot = table.find(
        hash, [number](uint32_t s) { return s == number; }, vacancy);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, number);
  }
  std::size_t vacancy;
  EXPECT_EQ(table.find(
                hash, [](uint32_t s) { return s == 6; }, vacancy),
            nullptr);
  EXPECT_EQ(vacancy, 8u);  // just past the five at slots 3 to 7
  // A probe that reaches the last slot goes on from the first.
  const uint32_t last = 0xFE00000F;
  table.place(last, 6);
  table.place(last, 7);
  const uint32_t* six = table.find(
      last, [](uint32_t s) { return s == 6; }, vacancy);
  const uint32_t* seven = table.find(
      last, [](uint32_t s) { return s == 7; }, vacancy);
  ASSERT_NE(six, nullptr);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven, six - 15);
  EXPECT_EQ(table.find(
                last, [](uint32_t s) { return s == 8; }, vacancy),
            nullptr);
  EXPECT_EQ(vacancy, 1u);
}

TEST(SegmentedArray, ElementsStayPutAcrossBlocks) {
  SegmentedArray<uint64_t> array;
  std::vector<const uint64_t*> places;
  const std::size_t count = 3 * SegmentedArray<uint64_t>::kBlockSize + 5;
  for (std::size_t i = 0; i < count; ++i) {
    array.push_back(i * 31);
    places.push_back(&array[i]);
  }
  ASSERT_EQ(array.size(), count);
  for (std::size_t i = 0; i < count; ++i) {
    ASSERT_EQ(array[i], i * 31) << i;
    ASSERT_EQ(&array[i], places[i]) << i;
  }
}

}  // namespace
}  // namespace solvane
