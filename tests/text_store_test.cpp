// The TextStore behind the constant pool: every record read back by its handle,
// records that never move, texts longer than a block, and a space that runs out.
#include "program/text_store.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace solvane {
namespace {

struct Stored {
  TextStore::Handle handle;
  uint32_t tag;
  std::string text;
  const char* bytes;
};

void expectKept(const TextStore& store, const std::vector<Stored>& stored) {
  for (const Stored& each : stored) {
    ASSERT_EQ(store.tag(each.handle), each.tag) << each.handle;
    ASSERT_EQ(store.text(each.handle), each.text) << each.handle;
    ASSERT_EQ(store.text(each.handle).data(), each.bytes) << each.handle;
    ASSERT_EQ(store.text(each.handle).data()[each.text.size()], '\0') << each.handle;
  }
}

Stored add(TextStore& store, uint32_t tag, const std::string& text) {
  const TextStore::Handle handle = store.add(tag, text);
  return {handle, tag, text, store.text(handle).data()};
}

TEST(TextStore, EveryRecordReadsBackItsTagAndText) {
  TextStore store;
  const std::vector<std::string> texts = {"", "a", "abc", "abcd", "greet(1)", "", "a\0b"};
  std::vector<Stored> stored;
  for (uint32_t i = 0; i < texts.size(); ++i) stored.push_back(add(store, 100 + i, texts[i]));
  EXPECT_EQ(stored[0].handle, 0u);  // the first record opens the space
  for (std::size_t i = 1; i < stored.size(); ++i) EXPECT_GT(stored[i].handle, stored[i - 1].handle);
  EXPECT_NE(store.text(stored[0].handle).data(), nullptr);  // even an empty text has bytes
  expectKept(store, stored);
}

// Small texts that fill several blocks, one as long as a block, and one longer
// than three, in between: every record stays where it was put.
TEST(TextStore, RecordsNeverMoveAcrossBlocks) {
  TextStore store;
  std::vector<Stored> stored;
  const auto addSmall = [&](int count) {
    for (int i = 0; i < count; ++i) {
      const auto tag = static_cast<uint32_t>(stored.size());
      stored.push_back(add(store, tag, "text " + std::to_string(tag * 7919)));
    }
  };
  addSmall(150000);
  stored.push_back(add(store, 1, std::string(TextStore::kBlockBytes, 'b')));
  addSmall(10);
  stored.push_back(add(store, 2, std::string(3 * TextStore::kBlockBytes + 5, 'c')));
  addSmall(50000);
  expectKept(store, stored);
}

TEST(TextStore, ASpaceThatRunsOutRefusesAndKeepsItsRecords) {
  TextStore store(2 * TextStore::kBlockBytes);
  std::vector<Stored> stored = {add(store, 7, "first")};
  // Too long for the block left: it needs two more.
  EXPECT_THROW(store.add(8, std::string(TextStore::kBlockBytes, 'x')), std::bad_alloc);
  stored.push_back(add(store, 9, std::string(TextStore::kBlockBytes / 2, 'y')));
  // Its record, with tag, length word and final zero byte, fills the last block.
  stored.push_back(add(store, 10, std::string(TextStore::kBlockBytes - 9, 'z')));
  EXPECT_THROW(store.add(11, "one byte more"), std::bad_alloc);
  expectKept(store, stored);
}

}  // namespace
}  // namespace solvane
