// Chunks read in blocks: the tokens, their texts and locations, the line count
// and the chunk a diagnostic shows are the same as when the same chunks arrive
// one at a time, wherever the chunk and block boundaries fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lexer/line_reader.h"
#include "lexer/input_source.h"
#include "lexer/location.h"
#include "lexer/token_codes.h"
#include "lexer_fixture.h"

namespace solvane::test {
namespace {

using namespace std::string_literals;
using Chunks = std::vector<std::string>;

// Serves the chunks joined into blocks of `perBlock` chunks each, every block in
// the same buffer, which is scribbled over first, like the driver's reader.
class JoinedChunks final : public ChunkBlockReader {
 public:
  JoinedChunks(Chunks chunks, std::size_t perBlock)
      : chunks_(std::move(chunks)), perBlock_(perBlock) {}

  std::string_view nextBlock() override {
    starts_.clear();
    std::string block;
    for (std::size_t i = 0; i < perBlock_ && next_ < chunks_.size(); ++i) {
      starts_.push_back(block.size());
      block += chunks_[next_++];
    }
    buffer_.assign(block.size() + 8, '~');
    std::copy(block.begin(), block.end(), buffer_.begin());
    buffer_[block.size()] = '\0';
    starts_.push_back(block.size());
    return {buffer_.data(), block.size()};
  }

  std::string_view chunkAt(std::size_t offset) const override {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const std::size_t start = *(after - 1);
    return {buffer_.data() + start, *after - start};
  }

 private:
  Chunks chunks_;
  std::size_t perBlock_;
  std::size_t next_ = 0;
  std::vector<std::size_t> starts_;  // where each chunk of the block begins, and its end
  std::vector<char> buffer_;
};

// What a caller of the source sees after each step.
struct Seen {
  int token;
  std::string text;
  int32_t line;
  SourceLocation location;
  std::string chunk;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* os) {
  *os << seen.token << " '" << seen.text << "' line " << seen.line << " col "
      << seen.location.column << " chunk '" << seen.chunk << "'";
}

// The text cut into chunks of at most `size` bytes, also right before each NUL
// byte, so that a NUL always opens its chunk.
Chunks cut(const std::string& text, std::size_t size) {
  Chunks chunks;
  std::string chunk;
  for (const char c : text) {
    if (c == '\0' && !chunk.empty()) chunks.push_back(std::exchange(chunk, {}));
    chunk += c;
    if (chunk.size() == size) chunks.push_back(std::exchange(chunk, {}));
  }
  if (!chunk.empty()) chunks.push_back(chunk);
  return chunks;
}

Seen seenAfter(const InputSource& source, int token) {
  return {token, std::string(source.tokenText()), source.lineNumber(), source.tokenLocation(),
          InputSourceProbe::chunkShown(source)};
}

// Every token, with a token put back and taken again after every third, and
// directives delivered on every fifth step.
std::vector<Seen> tokensSeen(InputSource& source) {
  std::vector<Seen> seen{seenAfter(source, -1)};
  for (int step = 0; step < 1000; ++step) {
    const int token = step % 5 == 4 ? source.getToken() : source.nextToken();
    seen.push_back(seenAfter(source, token));
    if (token == TK_END && source.atRealEnd()) break;
    if (step % 3 == 2) {
      source.backspaceToken();
      seen.push_back(seenAfter(source, source.peekToken()));
    }
  }
  return seen;
}

// Every character, each third put back and read again.
std::vector<Seen> charactersSeen(InputSource& source) {
  std::vector<Seen> seen;
  for (int step = 0; step < 1000; ++step) {
    const unsigned char c = source.getChar();
    seen.push_back(seenAfter(source, c));
    if (c == 0 && InputSourceProbe::atEnd(source)) break;
    if (step % 3 == 2) {
      source.ungetChar();
      seen.push_back(seenAfter(source, -1));
    }
  }
  return seen;
}

template <typename Scan>
void expectTheSameInBlocks(const std::string& text, Scan scan) {
  const auto ignore = [](const char*) { return 0; };
  for (const std::size_t size : {1u, 2u, 3u, 5u, 8u, 13u, 1000u}) {
    const Chunks chunks = cut(text, size);
    std::size_t next = 0;
    std::vector<char> buffer;
    InputSource oneByOne;
    oneByOne.initSource(
        [&](int) -> const char* {
          if (next == chunks.size()) return nullptr;
          const std::string& chunk = chunks[next++];
          buffer.assign(chunk.size() + 8, '~');
          std::copy(chunk.begin(), chunk.end(), buffer.begin());
          buffer[chunk.size()] = '\0';
          return buffer.data();
        },
        ignore);
    const std::vector<Seen> expected = scan(oneByOne);
    ASSERT_GT(expected.size(), 60u);
    for (const std::size_t perBlock : {1u, 2u, 3u, 1000u}) {
      SCOPED_TRACE("chunks of " + std::to_string(size) + ", " + std::to_string(perBlock) +
                   " to a block");
      JoinedChunks blocks(chunks, perBlock);
      InputSource inBlocks;
      inBlocks.initSource(blocks, ignore);
      EXPECT_EQ(scan(inBlocks), expected);
    }
  }
}

const std::string kTokens =
    "$FUNC f(a, b = \"x\\\"y\") { // note\n$VAR c;\n c =# 0x1F +# 42 <=# a;\n"
    "$IF (a != b && !c) { $SAY(\"hi\\n\"); } } f; #PUBLIC ==# || *# /# #x # /\n"
    "\"open\n? & |# ^ abc\0def 12\0\0\"ab\0 0x\0 x\\\n\"\\"s;

TEST(ChunkBlocksTest, TokensAndTheChunkShownAreThoseOfOneChunkAtATime) {
  expectTheSameInBlocks(kTokens, tokensSeen);
}

TEST(ChunkBlocksTest, CharactersAndTheChunkShownAreThoseOfOneChunkAtATime) {
  expectTheSameInBlocks(kTokens, charactersSeen);
}

// Worked out by hand: a scan that looks at the byte after its token has looked
// into the next chunk, or past the last, one that stops at its token's last
// byte has not.
TEST(ChunkBlocksTest, ChunkShownIsTheOneLookedIntoLast) {
  JoinedChunks blocks({"ab", "c;(", ")", "x"}, 4);
  InputSource source;
  source.initSource(blocks, [](const char*) { return 0; });
  const std::vector<std::pair<int, std::string>> expected = {
      {TK_NAME, "c;("}, {TK_SEMICOLON, "c;("}, {TK_LPAREN, "c;("},
      {TK_RPAREN, ")"}, {TK_NAME, "(null)"},   {TK_END, "(null)"}};
  for (const auto& [token, chunk] : expected) {
    EXPECT_EQ(source.nextToken(), token);
    EXPECT_EQ(InputSourceProbe::chunkShown(source), chunk);
  }
}

}  // namespace
}  // namespace solvane::test
