// Places in a document's text: the compiler's lines and byte columns turned into
// byte offsets, and those into the protocol's lines and UTF-16 columns and back,
// whatever the line ends and however far outside the text a place asks for; and
// the edits of a change applied at those places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <random>

#include "lsp/text_edits.h"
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

// The positions of a line by walking it from its start, one character at a time:
// the offset where each character begins and the UTF-16 units before it.
struct Walked {
  std::vector<std::size_t> offsets;
  std::vector<int64_t> units;
};

Walked walk(std::string_view line) {
  Walked walked;
  int64_t units = 0;
  for (std::size_t at = 0; at < line.size();) {
    const unsigned char lead = static_cast<unsigned char>(line[at]);
    const std::size_t bytes = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    walked.offsets.push_back(at);
    walked.units.push_back(units);
    units += bytes == 4 ? 2 : 1;
    at += bytes;
  }
  walked.offsets.push_back(line.size());
  walked.units.push_back(units);
  return walked;
}

// Lines far longer than the stretches between checkpoints, with characters of
// every width lying across them: every character's place, both ways, is the one
// that walking the line from its start finds.
TEST(TextPositions, LongLinesOfCharactersOfEveryWidthMapBothWays) {
  const std::vector<std::string> characters = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  std::string line;
  for (std::size_t i = 0; line.size() < 5000; i = i * 7 + 3) line += characters[i % 4];
  const std::string text = "x\r\n" + line + "\n" + line.substr(0, 1000);
  const TextLines lines(text);
  const Walked walked = walk(line);
  const std::size_t start = 3;
  for (std::size_t i = 0; i < walked.offsets.size(); ++i) {
    const Position position{1, walked.units[i]};
    ASSERT_EQ(lines.positionOf(start + walked.offsets[i]), position) << i;
    ASSERT_EQ(lines.offsetOf(position), start + walked.offsets[i]) << i;
    // Half of a surrogate pair stands after its character.
    if (i + 1 < walked.units.size() && walked.units[i + 1] == walked.units[i] + 2) {
      ASSERT_EQ(lines.offsetOf({1, walked.units[i] + 1}), start + walked.offsets[i + 1]) << i;
    }
  }
  EXPECT_EQ(lines.offsetOf({1, walked.units.back() + 100}), start + line.size());
  EXPECT_EQ(lines.positionOf(text.size()), (Position{2, walk(line.substr(0, 1000)).units.back()}));
}

struct EditCase {
  std::string text;
  Position start;
  Position end;
  std::string replacement;
  std::string edited;
};

TEST(TextEditor, ReplacesTheTextBetweenTwoPositions) {
  const std::vector<EditCase> cases = {
      {"ab\ncd", {1, 1}, {1, 2}, "X", "ab\ncX"},
      {"ab\ncd", {0, 1}, {1, 1}, "", "ad"},            // across a line break
      {"ab\r\ncd", {0, 2}, {0, 9}, "!", "ab!\r\ncd"},  // past a line's end: before CR LF
      {"a\rb", {1, 0}, {1, 1}, "c", "a\rc"},           // a lone CR ends a line
      {"ab", {5, 0}, {9, 9}, "\n", "ab\n"},            // past the last line: the end
      {"ab", {-1, 0}, {0, -4}, "x", "xab"},            // before the first: the start
      {"\xF0\x9F\x98\x80x", {0, 2}, {0, 3}, "y", "\xF0\x9F\x98\x80y"},   // two units
      {"\xF0\x9F\x98\x80x", {0, 1}, {0, 1}, "y", "\xF0\x9F\x98\x80yx"},  // inside the pair
      {"a\r", {0, 1}, {0, 1}, "\n", "a\n\r"},
  };
  for (const EditCase& c : cases) {
    TextEditor editor(c.text);
    EXPECT_TRUE(editor.replace(c.start, c.end, c.replacement)) << c.text;
    EXPECT_EQ(std::move(editor).text(), c.edited) << c.text;
  }
  TextEditor backwards("ab\ncd");
  EXPECT_FALSE(backwards.replace({1, 1}, {0, 1}, "x"));
  EXPECT_EQ(std::move(backwards).text(), "ab\ncd");
}

// Edits one after another, wherever they fall, with line breaks of every kind
// made and unmade by them, give the text that applying each to the whole text
// gives.
TEST(TextEditor, EditsInSequenceGiveWhatEachAppliedToTheWholeTextGives) {
  std::mt19937 random(21);
  const std::vector<std::string> pieces = {
      "a", "bc", "\n", "\r", "\r\n", "\xC3\xA9", "\xF0\x9F\x98\x80", "", "xyz\n\n"};
  for (int run = 0; run < 50; ++run) {
    std::string expected;
    for (int i = 0; i < 30; ++i) expected += pieces[random() % pieces.size()];
    TextEditor editor(expected);
    for (int edit = 0; edit < 40; ++edit) {
      const auto position = [&] {
        return Position{static_cast<int64_t>(random() % 12) - 1,
                        static_cast<int64_t>(random() % 12) - 1};
      };
      Position start = position();
      Position end = position();
      const TextLines lines(expected);
      std::size_t begin = lines.offsetOf(start);
      std::size_t finish = lines.offsetOf(end);
      if (finish < begin) {
        std::swap(start, end);
        std::swap(begin, finish);
      }
      const std::string replacement = pieces[random() % pieces.size()];
      expected = expected.substr(0, begin) + replacement + expected.substr(finish);
      ASSERT_TRUE(editor.replace(start, end, replacement));
    }
    EXPECT_EQ(std::move(editor).text(), expected) << run;
  }
}

}  // namespace
}  // namespace solvane::lsp
