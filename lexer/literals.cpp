// Numbers and strings, the tokens that take more than one character of care,
// and the rest of a name that runs into the next block.
#include <array>
#include <cstdint>

#include "lexer/byte_runs.h"
#include "lexer/char_classes.h"
#include "lexer/input_source.h"
#include "lexer/token_codes.h"

namespace solvane {

namespace {

constexpr unsigned char kNewline = '\n';

// The characters of a literal that need care: its end, an escape, a line end
// and the 0 that ends a block or is a NUL byte.
constexpr std::array<ByteRange, 4> kPlainRunEnds{{{'"', '"'}, {'\\', '\\'}, {'\n', '\n'}, {0, 0}}};

}  // namespace

// The end of a name that runs into the next block, whose text is gathered
// across the blocks; a name that lies in one block ends in scanName.
int InputSource::scanNameAcrossBlocks() {
  scanNameRest();
  return finished(TK_NAME);
}

// Appends the characters of a name up to the first that cannot belong to one.
void InputSource::scanNameRest() {
  readWhile(isNameChar, [this](const char* start, const char* end) { appendText(start, end); });
}

// `first` is the number's first digit, already read. Arithmetic is unsigned so
// that numbers too large for 32 bits wrap, as they always have, without
// overflow.
void InputSource::scanDecimal(unsigned char first) {
  uint32_t value = first - '0';
  readWhile([](unsigned char c) { return c >= '0' && c <= '9'; },
            [&value](const char* start, const char* end) {
              for (const char* digit = start; digit != end; ++digit) {
                value = value * 10 + (*digit - '0');
              }
            });
  numberValue_ = static_cast<int32_t>(value);
}

void InputSource::scanHex() {
  uint32_t value = 0;
  const auto isHexDigit = [](unsigned char c) {
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
  };
  readWhile(isHexDigit, [&value](const char* start, const char* end) {
    for (const char* digit = start; digit != end; ++digit) {
      const unsigned char c = static_cast<unsigned char>(*digit);
      value = value * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
  });
  numberValue_ = static_cast<int32_t>(value);
}

// A literal ends at its closing quote on the same line. Backslash n is a
// newline; a backslash before any other character stands for that character.
// A literal left open ends before the newline that breaks it, which is read.
// Most literals are plain, with the closing quote as the first byte that needs
// care: they end here, and only the others go on to the loop over escapes and
// block ends.
int InputSource::scanString() {
  const char* const end = findByteIn<kPlainRunEnds>(cursor_, blockEnd_);
  if (*end != '"') return scanStringFrom(end);
  startText(cursor_, static_cast<std::size_t>(end - cursor_));
  return closeString(end);
}

int InputSource::closeString(const char* quote) {
  cursor_ = quote + 1;
  canUnget_ = true;
  tokenEnd_ = positionOf(cursor_);
  return TK_STRING;
}

// The literal from the cursor on, whose first byte that needs care is `end`.
int InputSource::scanStringFrom(const char* end) {
  startText(nullptr, 0);
  // The characters that need no care are taken in one run, and so are the
  // closing quote and an escape that lie in the block.
  for (;; end = findByteIn<kPlainRunEnds>(cursor_, blockEnd_)) {
    if (*end == '"') {
      if (end != cursor_) appendText(cursor_, end);
      return closeString(end);
    }
    const char escaped = end[0] == '\\' ? end[1] : '\0';
    if (escaped != '\0' && escaped != static_cast<char>(kNewline)) {
      appendEscape(cursor_, end, escaped == 'n' ? static_cast<char>(kNewline) : escaped);
      cursor_ = end + 2;
      canUnget_ = true;
      continue;
    }
    if (end != cursor_) appendText(cursor_, end);
    cursor_ = end;
    unsigned char c = getChar();
    if (c == '\\') {
      c = getChar();
      if (c != kNewline && c != 0) {
        appendEscape(cursor_, cursor_,
                     c == 'n' ? static_cast<char>(kNewline) : static_cast<char>(c));
        continue;
      }
    } else if (c == '"') {
      tokenEnd_ = positionOf(cursor_);
      return TK_STRING;
    } else if (c != kNewline && c != 0) {
      // The first character of a block, which the run could not reach.
      appendText(cursor_ - 1, cursor_);
      continue;
    }
    tokenEnd_ = positionOf(cursor_) - (c == kNewline ? 1 : 0);
    return TK_END;
  }
}

}  // namespace solvane
