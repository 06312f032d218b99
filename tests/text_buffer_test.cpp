// The TextBuffer that the listing formats into: text kept whole across growth,
// room reserved and committed in place, and a clear that keeps the block.
#include "output/text_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace solvane {
namespace {

TEST(TextBufferTest, KeepsTheTextWhileTheBlockGrows) {
  TextBuffer buffer;
  std::string expected;
  // Pieces of every length up to well past the smallest block, so that the
  // block grows many times, some of them in the middle of a piece.
  for (std::size_t length = 0; length < 700; ++length) {
    const std::string piece(length, static_cast<char>('a' + length % 26));
    buffer.append(piece);
    buffer.append('\n');
    expected += piece + '\n';
  }
  EXPECT_EQ(buffer.text(), expected);
  EXPECT_EQ(buffer.size(), expected.size());
}

TEST(TextBufferTest, ReservedRoomIsWrittenInPlaceAndCommitted) {
  TextBuffer buffer(8);
  buffer.append("ab");
  char* at = buffer.reserve(20);  // more than the block has left
  std::memcpy(at, "cdefghijklmnopqrstuv", 20);
  buffer.commit(at + 5);  // only part of the room is taken
  buffer.append('!');
  EXPECT_EQ(buffer.text(), "abcdefg!");
}

TEST(TextBufferTest, ClearStartsAnEmptyTextInTheSameBlock) {
  TextBuffer buffer(64);
  buffer.append("first text");
  const char* block = buffer.text().data();
  buffer.clear();
  EXPECT_EQ(buffer.size(), 0u);
  EXPECT_EQ(buffer.text(), "");
  buffer.append("second");
  EXPECT_EQ(buffer.text(), "second");
  EXPECT_EQ(buffer.text().data(), block);
}

TEST(TextBufferTest, EmptyBufferHasNoText) {
  TextBuffer buffer;
  EXPECT_EQ(buffer.size(), 0u);
  EXPECT_EQ(buffer.text(), "");
  buffer.append("");
  EXPECT_EQ(buffer.size(), 0u);
}

}  // namespace
}  // namespace solvane
