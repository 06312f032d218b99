// The 16-byte search for the first byte of a class: every place of the byte
// found, relative to the 16-byte steps and to the block's end, and bytes at the
// edges of the class's ranges; and the 8-byte skip of a run of spaces.
#include "lexer/byte_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace solvane::test {
namespace {

constexpr std::array<ByteRange, 3> kMarks{{{0, 0}, {'"', '"'}, {'0', '9'}}};

// A block of the bytes and its terminating 0, in memory that ends there, so
// that the sanitizers report a read past the 0.
std::vector<char> blockOf(const std::string& bytes) {
  std::vector<char> block(bytes.size() + 1, '\0');
  std::copy(bytes.begin(), bytes.end(), block.begin());
  return block;
}

TEST(ByteRunsTest, FindsTheFirstMarkedByteAtEveryPlace) {
  // Bytes next to the ranges' edges and with the top bit set are not marked.
  const std::string unmarked = "/:!#\x80\xff\x01x";
  for (std::size_t size = 0; size <= 40; ++size) {
    std::string plain;
    for (std::size_t i = 0; i < size; ++i) plain += unmarked[i % unmarked.size()];
    for (std::size_t start = 0; start <= size; ++start) {
      std::vector<char> block = blockOf(plain);
      const char* end = block.data() + size;
      EXPECT_EQ(findByteIn<kMarks>(block.data() + start, end), end) << size << " " << start;
      for (std::size_t mark = start; mark < size; ++mark) {
        std::string text = plain;
        text[mark] = "\"09"[mark % 3];
        if (mark + 1 < size) text[mark + 1] = '"';  // only the first counts
        block = blockOf(text);
        EXPECT_EQ(findByteIn<kMarks>(block.data() + start, block.data() + size),
                  block.data() + mark)
            << size << " " << start << " " << mark;
      }
    }
  }
}

// A NUL byte inside the block is found like the 0 that ends it.
TEST(ByteRunsTest, FindsANulByteBeforeTheEnd) {
  const std::string text(std::string(20, 'x') + '\0' + std::string(20, 'y'));
  const std::vector<char> block = blockOf(text);
  EXPECT_EQ(findByteIn<kMarks>(block.data() + 3, block.data() + text.size()), block.data() + 20);
}

// A run of spaces of every length ends at the first byte that is no space, a
// tab and a 0 included, or at the block's end, wherever the run stands
// relative to the 8-byte steps and to the end.
TEST(ByteRunsTest, SkipsARunOfSpacesOfAnyLength) {
  for (const std::string after : {"x", "\t ", "\n", ""}) {
    for (std::size_t before = 0; before <= 3; ++before) {
      for (std::size_t spaces = 0; spaces <= 20; ++spaces) {
        for (const std::size_t trailing : {0, 1, 9}) {
          const std::string text = std::string(before, 'a') + std::string(spaces, ' ') + after +
                                   std::string(trailing, ' ');
          const std::vector<char> block = blockOf(text);
          const char* const start = block.data() + before;
          const char* const end = block.data() + text.size();
          const char* const expected = after.empty() ? start + spaces + trailing : start + spaces;
          EXPECT_EQ(skipSpaces(start, end), expected) << before << " " << spaces << " " << trailing;
        }
      }
    }
  }
}

TEST(ByteRunsTest, StopsAtANulByteAmongSpaces) {
  const std::string text("   \0    ", 8);
  const std::vector<char> block = blockOf(text);
  EXPECT_EQ(skipSpaces(block.data(), block.data() + text.size()), block.data() + 3);
}

}  // namespace
}  // namespace solvane::test
