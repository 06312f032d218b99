// Characters of the source: chunks joined into one stream, the one-character
// pushback, line counting, NUL bytes, and the scanning of numbers and strings.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lexer/input_source.h"
#include "lexer/token_codes.h"
#include "lexer_fixture.h"

namespace solvane::test {
namespace {

using namespace std::string_literals;

using InputSourceTest = LexerTest;

// Everything getChar delivers up to the end of input.
std::string drain(InputSource& source) {
  std::string text;
  for (unsigned char c = source.getChar(); c != 0 || !InputSourceProbe::atEnd(source);
       c = source.getChar()) {
    text += static_cast<char>(c);
  }
  return text;
}

TEST_F(InputSourceTest, ChunksArriveAsOneStreamAndNewlinesAreCounted) {
  feedChunks({"ab", "c\n", "de\nf"});
  EXPECT_EQ(drain(source), "abc\nde\nf");
  // The last line has no newline, so it does not advance the count.
  EXPECT_EQ(source.lineNumber(), 3);
  EXPECT_EQ(InputSourceProbe::chunkShown(source), "(null)");
  EXPECT_EQ(source.getChar(), 0);
  EXPECT_TRUE(InputSourceProbe::atEnd(source));
}

TEST_F(InputSourceTest, UngetCharDeliversTheCharacterAgainOnce) {
  feed("xy\nz");
  EXPECT_EQ(source.getChar(), 'x');
  source.ungetChar();
  source.ungetChar();  // one slot: the second changes nothing
  EXPECT_EQ(source.getChar(), 'x');
  EXPECT_EQ(source.getChar(), 'y');
  EXPECT_EQ(source.getChar(), '\n');
  EXPECT_EQ(source.lineNumber(), 2);
  source.ungetChar();
  EXPECT_EQ(source.getChar(), '\n');
  EXPECT_EQ(source.lineNumber(), 2);  // a newline delivered again is not counted again
  EXPECT_EQ(source.getChar(), 'z');
}

TEST_F(InputSourceTest, NothingIsPutBackAfterTheEndOfInput) {
  feed("a");
  EXPECT_EQ(source.getChar(), 'a');
  EXPECT_EQ(source.getChar(), 0);
  source.ungetChar();
  EXPECT_EQ(source.getChar(), 0);
  EXPECT_TRUE(InputSourceProbe::atEnd(source));
}

// A NUL byte of the source opens a chunk of its own; it is delivered as 0 while
// the input has not ended, and it can be put back like any character.
TEST_F(InputSourceTest, NulByteIsACharacterThatCanBePutBack) {
  feedChunks({"ab", "\0cd\n"s});
  EXPECT_EQ(source.getChar(), 'a');
  EXPECT_EQ(source.getChar(), 'b');
  EXPECT_EQ(source.getChar(), 0);
  EXPECT_FALSE(InputSourceProbe::atEnd(source));
  source.ungetChar();
  EXPECT_EQ(source.getChar(), 0);
  EXPECT_FALSE(InputSourceProbe::atEnd(source));
  EXPECT_EQ(source.getChar(), 'c');
  EXPECT_EQ(source.getChar(), 'd');
  EXPECT_EQ(source.getChar(), '\n');
  EXPECT_EQ(source.getChar(), 0);
  EXPECT_TRUE(InputSourceProbe::atEnd(source));
}

TEST_F(InputSourceTest, MissingLineReaderIsReportedOnceAndEndsTheInput) {
  source.initSource(nullptr, [this](const char* line) {
    messages.emplace_back(line);
    return 0;
  });
  EXPECT_EQ(source.getChar(), 0);
  EXPECT_TRUE(InputSourceProbe::atEnd(source));
  EXPECT_EQ(source.getChar(), 0);
  EXPECT_EQ(messages, std::vector<std::string>{"No input specified"});
}

struct NumberCase {
  std::string text;  // after the first digit, or after "0x" for a hexadecimal number
  int32_t value;
  unsigned char next;  // the character delivered after the number
};

class DecimalTest : public LexerTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(DecimalTest, ScansTheValueAndPutsBackTheCharacterAfterIt) {
  const NumberCase& c = GetParam();
  feed(c.text);
  source.scanDecimal(source.getChar());
  EXPECT_EQ(source.numberValue(), c.value);
  EXPECT_EQ(source.getChar(), c.next);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, DecimalTest,
    ::testing::Values(NumberCase{"123", 123, 0},   // at the very end of the source
                      NumberCase{"007;", 7, ';'},  // a leading zero is not octal
                      NumberCase{"0", 0, 0}, NumberCase{"42\n", 42, '\n'}, NumberCase{"9x", 9, 'x'},
                      // Numbers wrap modulo 2 to the power 32, read as signed.
                      NumberCase{"4294967296", 0, 0}, NumberCase{"4294967295", -1, 0},
                      NumberCase{"2147483648", INT32_MIN, 0},
                      NumberCase{"2147483647", INT32_MAX, 0},
                      NumberCase{"99999999999", static_cast<int32_t>(1215752191u), 0}));

class HexTest : public LexerTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(HexTest, ScansTheDigitsAfterThePrefix) {
  const NumberCase& c = GetParam();
  feed(c.text);
  source.scanHex();
  EXPECT_EQ(source.numberValue(), c.value);
  EXPECT_EQ(source.getChar(), c.next);
}

INSTANTIATE_TEST_SUITE_P(Numbers, HexTest,
                         ::testing::Values(NumberCase{"1F ", 31, ' '}, NumberCase{"1f", 31, 0},
                                           NumberCase{"aBcDeF", 0xABCDEF, 0},
                                           NumberCase{"g", 0, 'g'},  // no digit at all
                                           NumberCase{"1g", 1, 'g'}, NumberCase{"ffffffff", -1, 0},
                                           NumberCase{"80000000", INT32_MIN, 0},
                                           // Nine digits keep the value of the last eight.
                                           NumberCase{"123456789", 0x23456789, 0}));

struct StringCase {
  std::string text;  // after the opening quote
  int token;
  std::string literal;
  unsigned char next;
};

class StringLiteralTest : public LexerTest, public ::testing::WithParamInterface<StringCase> {};

TEST_P(StringLiteralTest, ScansTheLiteralAndItsEscapes) {
  const StringCase& c = GetParam();
  feed(c.text);
  EXPECT_EQ(source.scanString(), c.token);
  EXPECT_EQ(source.tokenText(), c.literal);
  EXPECT_EQ(source.getChar(), c.next);
}

INSTANTIATE_TEST_SUITE_P(Literals, StringLiteralTest,
                         ::testing::Values(StringCase{"abc\";", TK_STRING, "abc", ';'},
                                           StringCase{"\";", TK_STRING, "", ';'},
                                           StringCase{R"(a\"b")", TK_STRING, "a\"b", 0},
                                           StringCase{R"(\\")", TK_STRING, "\\", 0},
                                           StringCase{R"(x\ny")", TK_STRING, "x\ny", 0},
                                           StringCase{R"(\q\t")", TK_STRING, "qt", 0},
                                           StringCase{"a'b//c\"", TK_STRING, "a'b//c", 0},
                                           StringCase{R"(\\\"\nz")", TK_STRING, "\\\"\nz", 0},
                                           StringCase{R"(a\"")", TK_STRING, "a\"", 0},
                                           // A literal cannot span lines: the newline that breaks
                                           // it is consumed.
                                           StringCase{"abc\ndef", TK_END, "abc", 'd'},
                                           StringCase{"ab\\\ncd", TK_END, "ab", 'c'},
                                           StringCase{"abc", TK_END, "abc", 0},
                                           StringCase{"ab\\", TK_END, "ab", 0}));

// A literal longer than the 16 bytes that are searched at a time, with an
// escape and its closing quote at every place relative to those steps and to
// the end of its chunk.
TEST_F(InputSourceTest, LongLiteralWithAnEscapeAnywhere) {
  for (std::size_t before = 0; before <= 34; ++before) {
    for (std::size_t after = 0; after <= 18; after += 6) {
      const std::string plain(before, 'a');
      const std::string rest(after, 'b');
      feed(plain + "\\\"" + rest + "\"\n");
      EXPECT_EQ(source.scanString(), TK_STRING) << before << " " << after;
      EXPECT_EQ(source.tokenText(), plain + "\"" + rest) << before << " " << after;
      EXPECT_EQ(source.getChar(), '\n');
    }
  }
}

// An escape goes on into the next chunk when its chunk ends after the backslash.
TEST_F(InputSourceTest, EscapeAtTheEndOfAChunk) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"a\\", "\"b\""}, "a\"b"},
      {{"a\\\\", "\""}, "a\\"},
      {{"\\", "n\\", "\\\""}, "\n\\"},
  };
  for (const auto& [chunks, literal] : cases) {
    feedChunks(chunks);
    EXPECT_EQ(source.scanString(), TK_STRING) << chunks[0];
    EXPECT_EQ(source.tokenText(), literal) << chunks[0];
  }
}

TEST_F(InputSourceTest, BrokenLiteralHasCountedItsNewline) {
  feed("abc\nx");
  EXPECT_EQ(source.scanString(), TK_END);
  EXPECT_EQ(source.lineNumber(), 2);
}

TEST_F(InputSourceTest, NulByteBreaksALiteral) {
  feedChunks({"ab", "\0cd\""s});
  EXPECT_EQ(source.scanString(), TK_END);
  EXPECT_EQ(source.tokenText(), "ab");
  EXPECT_FALSE(InputSourceProbe::atEnd(source));
  EXPECT_EQ(source.getChar(), 'c');
}

}  // namespace
}  // namespace solvane::test
