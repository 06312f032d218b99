// Where each token stands: its line, the byte column of its first byte and the
// column just past it, counted from the start of the line however the source
// arrives in chunks, and the end of the source just past its last byte.
#include <cstddef>
#include <string>
#include <vector>

#include "diagnostic_printer.h"
#include "lexer/input_source.h"
#include "lexer/token_codes.h"
#include "lexer_fixture.h"

namespace solvane::test {
namespace {

using namespace std::string_literals;

struct Located {
  int code;
  SourceLocation at;
  bool operator==(const Located&) const = default;
};

void PrintTo(const Located& token, std::ostream* os) {
  *os << "{" << token.code << ", ";
  PrintTo(token.at, os);
  *os << "}";
}

// Every token, the real end of the source included as the last.
std::vector<Located> locationsOf(InputSource& source) {
  std::vector<Located> tokens;
  for (int guard = 0; guard < 1000; ++guard) {
    const int code = source.nextToken();
    tokens.push_back({code, source.tokenLocation()});
    if (code == TK_END && source.atRealEnd()) return tokens;
  }
  ADD_FAILURE() << "no end of input";
  return tokens;
}

struct LocationCase {
  std::vector<std::string> chunks;
  std::vector<Located> tokens;
};

void PrintTo(const LocationCase& c, std::ostream* os) {
  for (const std::string& chunk : c.chunks) *os << "[" << chunk << "]";
}

class TokenLocations : public LexerTest, public ::testing::WithParamInterface<LocationCase> {};

TEST_P(TokenLocations, StartAtTheFirstByteAndEndJustPastTheLast) {
  feedChunks(GetParam().chunks);
  EXPECT_EQ(locationsOf(source), GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(
    OneChunkPerLine, TokenLocations,
    testing::Values(
        // A tab is one byte; the last line has no newline, so the end follows its last byte.
        LocationCase{{"ab  cd\n", "\tef"},
                     {{TK_NAME, {1, 1, 3}},
                      {TK_NAME, {1, 5, 7}},
                      {TK_NAME, {2, 2, 4}},
                      {TK_END, {2, 4, 4}}}},
        // A name read up to its line end stays on its own line; the end follows the newline.
        LocationCase{{"$FUNC f\n", "{\n"},
                     {{TK_NAME, {1, 1, 6}},
                      {TK_NAME, {1, 7, 8}},
                      {TK_LBRACE, {2, 1, 2}},
                      {TK_END, {3, 1, 1}}}},
        LocationCase{{}, {{TK_END, {1, 1, 1}}}},
        // A literal spans its quotes and escapes.
        LocationCase{{"say(\"a\\\"b\");"},
                     {{TK_NAME, {1, 1, 4}},
                      {TK_LPAREN, {1, 4, 5}},
                      {TK_STRING, {1, 5, 11}},
                      {TK_RPAREN, {1, 11, 12}},
                      {TK_SEMICOLON, {1, 12, 13}},
                      {TK_END, {1, 13, 13}}}},
        LocationCase{{"0x1F ==# 12\n"},
                     {{TK_NUMBER, {1, 1, 5}},
                      {TK_EQ_NUM, {1, 6, 9}},
                      {TK_NUMBER, {1, 10, 12}},
                      {TK_END, {2, 1, 1}}}},
        LocationCase{{"a // note\n", "  b"},
                     {{TK_NAME, {1, 1, 2}}, {TK_NAME, {2, 3, 4}}, {TK_END, {2, 4, 4}}}},
        // A literal left open ends at its line end, which it does not include.
        LocationCase{{"\"ab\n", "c"},
                     {{TK_END, {1, 1, 4}}, {TK_NAME, {2, 1, 2}}, {TK_END, {2, 2, 2}}}},
        LocationCase{{"#PUBLIC x"}, {{TK_NAME, {1, 9, 10}}, {TK_END, {1, 10, 10}}}},
        LocationCase{{"a ` &b"},
                     {{TK_NAME, {1, 1, 2}},
                      {TK_END, {1, 3, 4}},
                      {TK_END, {1, 5, 6}},
                      {TK_NAME, {1, 6, 7}},
                      {TK_END, {1, 7, 7}}}}));

INSTANTIATE_TEST_SUITE_P(
    LinesInSeveralChunks, TokenLocations,
    testing::Values(
        LocationCase{{"abc de", "f gh\n", "ij"},
                     {{TK_NAME, {1, 1, 4}},
                      {TK_NAME, {1, 5, 8}},
                      {TK_NAME, {1, 9, 11}},
                      {TK_NAME, {2, 1, 3}},
                      {TK_END, {2, 3, 3}}}},
        // A NUL byte of the source opens a chunk of its own and is a bad token.
        LocationCase{
            {"a", "\0b"s},
            {{TK_NAME, {1, 1, 2}}, {TK_END, {1, 2, 3}}, {TK_NAME, {1, 3, 4}}, {TK_END, {1, 4, 4}}}},
        // A chunk may hold several lines when the LineReader is not the driver's.
        LocationCase{{"a\n  b\nc"},
                     {{TK_NAME, {1, 1, 2}},
                      {TK_NAME, {2, 3, 4}},
                      {TK_NAME, {3, 1, 2}},
                      {TK_END, {3, 2, 2}}}}));

TEST_F(LexerTest, ColumnsOfALongLineCountFromTheStartOfTheLine) {
  const std::string line = std::string(2500, ' ') + "tok\n";
  std::vector<std::string> chunks;
  for (std::size_t at = 0; at < line.size(); at += 999) chunks.push_back(line.substr(at, 999));
  feedChunks(chunks);
  EXPECT_EQ(locationsOf(source),
            (std::vector<Located>{{TK_NAME, {1, 2501, 2504}}, {TK_END, {2, 1, 1}}}));
}

TEST_F(LexerTest, TokenLineStaysWhileTheLineNumberRunsAhead) {
  feed("first\nsecond\n");
  source.nextToken();
  EXPECT_EQ(source.lineNumber(), 2);
  EXPECT_EQ(source.tokenLine(), 1);
  EXPECT_EQ(source.tokenColumn(), 1);
}

TEST_F(LexerTest, BackspacedTokenKeepsItsLocation) {
  feed("ab cd;\n");
  source.nextToken();
  source.nextToken();
  source.backspaceToken();
  EXPECT_EQ(source.nextToken(), TK_NAME);
  EXPECT_EQ(source.tokenLocation(), (SourceLocation{1, 4, 6}));
}

TEST_F(LexerTest, StartingASourceStartsTheLocationsAgain) {
  feed("  x y\n z");
  locationsOf(source);
  feed("w");
  EXPECT_EQ(locationsOf(source), (std::vector<Located>{{TK_NAME, {1, 1, 2}}, {TK_END, {1, 2, 2}}}));
}

}  // namespace
}  // namespace solvane::test
