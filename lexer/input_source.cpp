// Characters of the source: blocks of chunks from the LineReader delivered one
// byte at a time with one byte of pushback, and the numbers and strings that take more
// than one character of care.
#include "lexer/input_source.h"

#include <array>
#include <cstring>
#include <utility>

#include "lexer/byte_runs.h"
#include "lexer/char_classes.h"
#include "lexer/tokenizer.h"

namespace solvane {

namespace {

constexpr unsigned char kNewline = '\n';
constexpr const char* kNoInput = "No input specified";
// What is read before the first chunk and after the last: nothing.
constexpr const char* kNoText = "";

// The characters of a literal that need care: its end, an escape, a line end
// and the 0 that ends a block or is a NUL byte.
constexpr std::array<ByteRange, 4> kPlainRunEnds{{{'"', '"'}, {'\\', '\\'}, {'\n', '\n'}, {0, 0}}};
}  // namespace

void InputSource::initSource(LineReader reader, MessageSink sink) {
  lineReader_ = std::move(reader);
  messageSink = std::move(sink);
  block_ = blockEnd_ = cursor_ = lookedAt_ = kNoText;
  blockInHand_ = false;
  readerEnded_ = false;
  canUnget_ = false;
  lineNumber_ = 1;
  messageCount_ = 0;
  atEnd_ = false;
  startText(nullptr, 0);
  pushedToken_ = 0;
  lastToken_ = 0;
  lineStart_ = previousLineStart_ = tokenStart_ = tokenEnd_ = positionOf(block_);
  reports_.clear();
}

// A newline to count, the end of a block and the end of input.
unsigned char InputSource::getCharSlowly() {
  while (atBlockEnd(cursor_)) {
    if (!nextBlock()) {
      canUnget_ = false;
      return 0;
    }
  }
  const unsigned char c = static_cast<unsigned char>(*cursor_);
  if (c == kNewline) countNewline(cursor_);
  ++cursor_;
  canUnget_ = true;
  return c;
}

// Replaces the block that has been read to its end by the next; false at the
// end of input, which stays the end.
bool InputSource::nextBlock() {
  if (atEnd_) return false;
  if (!lineReader_) {
    reportError(kNoInput, 0);
    atEnd_ = true;
    return false;
  }
  // The reader may reuse the block's memory for the next.
  if (!tokenText_.empty()) keepText();
  const int64_t endOfBlock = positionOf(cursor_);
  const std::string_view block = lineReader_.nextBlock();
  block_ = blockEnd_ = cursor_ = lookedAt_ = block.empty() ? kNoText : block.data();
  rebasePositions(positionOf(block_) - endOfBlock);
  if (block.empty()) {
    atEnd_ = readerEnded_ = true;
    blockInHand_ = false;
    return false;
  }
  blockEnd_ = block_ + block.size();
  blockInHand_ = true;
  return true;
}

void InputSource::appendToBuffer(const char* bytes, std::size_t size) {
  std::memcpy(growText(size), bytes, size);
}

void InputSource::moveTextToBuffer() {
  const std::string_view text = tokenText_;
  tokenText_ = {textBuffer_.data(), 0};
  if (!text.empty()) std::memcpy(growText(text.size()), text.data(), text.size());
}

// The slow end of a name, one that runs into the next block, which the
// tokenizer reaches by a tail call: kept apart from it, it leaves the common
// scan of a name a function that calls nothing and so saves no registers.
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
// care: they end here, without the frame that the loop over escapes and block
// ends needs.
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
