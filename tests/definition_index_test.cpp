// The index by definition that the recorders keep their records in.
#include "compiler/definition_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "program/symbol_table.h"

namespace solvane {
namespace {

// Erasing from the index leaves every other entry found, however the runs of
// entries that share slots are broken up, and the emptied slots serve again.
// The keys are definitions picked at random from a large array, so that the
// table, nearly three quarters full, holds long runs.
TEST(DefinitionIndex, ErasedEntriesLeaveTheOthersFound) {
  constexpr int kPool = 1 << 16;
  constexpr int kCount = 6000;  // of 8192 slots
  const auto pool = std::make_unique<Definition[]>(kPool);
  std::vector<const Definition*> keys;
  for (int i = 0; i < kPool; ++i) keys.push_back(&pool[i]);
  std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
  keys.resize(kCount);
  DefinitionIndex index;
  for (int i = 0; i < kCount; ++i) index.set(keys[i], i);
  // Every third, from the end, then the rest of the odd ones from the start.
  for (int i = kCount - 1; i >= 0; --i) {
    if (i % 3 == 0) index.erase(keys[i]);
  }
  for (int i = 1; i < kCount; i += 2) index.erase(keys[i]);
  for (int i = 0; i < kCount; ++i) {
    const bool kept = i % 3 != 0 && i % 2 == 0;
    ASSERT_EQ(index.find(keys[i]), kept ? i : DefinitionIndex::kNone) << i;
  }
  index.erase(keys[0]);  // erased already
  for (int i = 0; i < kCount; i += 3) index.set(keys[i], -i - 2);
  for (int i = 0; i < kCount; ++i) {
    const int expected = i % 3 == 0 ? -i - 2 : i % 2 == 0 ? i : DefinitionIndex::kNone;
    ASSERT_EQ(index.find(keys[i]), expected) << i;
  }
}

}  // namespace
}  // namespace solvane
