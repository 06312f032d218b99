// Places in a document's text: the compiler's lines and byte columns turned into
// byte offsets, and those into the protocol's lines and UTF-16 columns and back,
// whatever the line ends and however far outside the text a place asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/text_positions.h"

namespace solvane::lsp {

// Found by the test framework beside the types.
void PrintTo(const Position& position, std::ostream* os) {
  *os << position.line << ":" << position.character;
}
void PrintTo(const Range& range, std::ostream* os) {
  PrintTo(range.start, os);
  *os << "-";
  PrintTo(range.end, os);
}
void PrintTo(const Span& span, std::ostream* os) {
  *os << "[" << span.begin << ", " << span.end << ")";
}

namespace {

struct LocationCase {
  std::string text;
  SourceLocation location;
  Span span;
  Range range;
};

TEST(TextPositions, CompilerLocationsBecomeBytesAndProtocolPositions) {
  const std::vector<LocationCase> cases = {
      {"ab cd\nef", {2, 1, 3}, {6, 8}, {{1, 0}, {1, 2}}},
      {"\xC3\xA9 x", {1, 4, 5}, {3, 4}, {{0, 2}, {0, 3}}},         // é: 2 bytes, 1 unit
      {"\xF0\x9F\x98\x80x", {1, 5, 6}, {4, 5}, {{0, 2}, {0, 3}}},  // an emoji: 4 bytes, 2 units
      {"a\r\nb", {2, 1, 2}, {3, 4}, {{1, 0}, {1, 1}}},             // CR LF ends one line
      {"a\rb", {1, 3, 4}, {2, 3}, {{1, 0}, {1, 1}}},  // a lone CR ends a line for the protocol only
      {"a\n", {2, 1, 1}, {2, 2}, {{1, 0}, {1, 0}}},   // the end, past a final newline
      {"ab\ncd", {1, 9, 12}, {2, 2}, {{0, 2}, {0, 2}}},  // past the end of its line
      {"a", {5, 1, 1}, {1, 1}, {{0, 1}, {0, 1}}},        // past the last line
      {"a", {0, 0, 0}, {0, 0}, {{0, 0}, {0, 0}}},        // before the first
      {std::string(1500, 'x') + "yz", {1, 1501, 1503}, {1500, 1502}, {{0, 1500}, {0, 1502}}},
  };
  for (const LocationCase& c : cases) {
    const TextLines lines(c.text);
    const Span span = lines.spanOf(c.location);
    EXPECT_EQ(span, c.span) << c.text;
    EXPECT_EQ(lines.rangeOf(span), c.range) << c.text;
  }
}

struct PositionCase {
  std::string text;
  Position position;
  std::size_t offset;
};

TEST(TextPositions, ProtocolPositionsBecomeBytesWithinTheText) {
  const std::vector<PositionCase> cases = {
      {"ab\ncd", {1, 1}, 4},
      {"ab\ncd", {0, 100}, 2},  // past the end of a line: its end, before the line break
      {"a\r\nb", {0, 5}, 1},    // before the CR of a CR LF
      {"ab\ncd", {7, 0}, 5},    // past the last line: the end of the text
      {"ab\ncd", {-1, 3}, 0},
      {"ab\ncd", {1, -3}, 3},
      {"\xC3\xA9x", {0, 1}, 2},
      {"\xF0\x9F\x98\x80x", {0, 1}, 4},  // inside a surrogate pair: after the character
      {"\xF0\x9F\x98\x80x", {0, 2}, 4},
      {"\xF0\x9F\x98\x80x", {0, 3}, 5},
  };
  for (const PositionCase& c : cases) {
    const TextLines lines(c.text);
    EXPECT_EQ(lines.offsetOf(c.position), c.offset)
        << c.text << " at " << c.position.line << ":" << c.position.character;
  }
}

}  // namespace
}  // namespace solvane::lsp
