// Characters of the source: chunks from the LineReader delivered one byte at a
// time with one byte of pushback, and the numbers and strings that take more
// than one character of care.
#include "lexer/input_source.h"

#include <utility>

#include "lexer/tokenizer.h"

namespace solvane {

namespace {

constexpr unsigned char kNewline = '\n';
constexpr const char* kNoInput = "No input specified";

}  // namespace

void InputSource::initSource(LineReader reader, MessageSink sink) {
  lineReader_ = std::move(reader);
  messageSink = std::move(sink);
  lineText_ = "";
  readPosition_ = 0;
  lineNumber_ = 1;
  messageCount_ = 0;
  lastChar_ = 0;
  pushedChar_ = 0;
  atEnd_ = false;
  pushedToken_ = 0;
  lastToken_ = 0;
  lastCharWasNul_ = false;
  charPushed_ = false;
  lastTokenAtEnd_ = false;
  badEndPushed_ = false;
  lineStart_ = 0;
  previousLineStart_ = 0;
  tokenStart_ = 0;
  reports_.clear();
}

// The pushback, the end of input and the fetching of the next chunk.
unsigned char InputSource::getCharSlowly() {
  if (charPushed_) {
    charPushed_ = false;
    const unsigned char pushed = pushedChar_;
    pushedChar_ = 0;
    lastCharWasNul_ = pushed == 0;
    return pushed;
  }
  lastCharWasNul_ = false;
  if (atEnd_) {
    lastChar_ = 0;
    return 0;
  }
  if (lineText_[readPosition_] == '\0') {
    if (!lineReader_) {
      reportError(kNoInput, 0);
      atEnd_ = true;
      lastChar_ = 0;
      return 0;
    }
    // The chunk is used up to its end, where reading stopped.
    rebasePositions(readPosition_);
    readPosition_ = 0;
    lineText_ = lineReader_(0);
    if (lineText_ == nullptr) {
      atEnd_ = true;
      lastChar_ = 0;
      return 0;
    }
    // The first byte of a new chunk is delivered as it is: a chunk that begins
    // with a NUL byte carries a NUL of the source.
    lastCharWasNul_ = lineText_[0] == '\0';
  }
  const unsigned char c = static_cast<unsigned char>(lineText_[readPosition_++]);
  lastChar_ = c;
  if (c == kNewline) countLine(readPosition_);
  return c;
}

// After the end of input nothing is put back, so the end is delivered again.
void InputSource::ungetChar() {
  if (lastChar_ == 0 && !lastCharWasNul_) return;
  pushedChar_ = lastChar_;
  charPushed_ = true;
}

// Arithmetic is unsigned so that numbers too large for 32 bits wrap, as they
// always have, without overflow.
void InputSource::scanDecimal(unsigned char first) {
  uint32_t value = 0;
  for (unsigned char c = first; c >= '0' && c <= '9'; c = getChar()) value = value * 10 + (c - '0');
  numberValue_ = static_cast<int32_t>(value);
  ungetChar();
}

void InputSource::scanHex() {
  uint32_t value = 0;
  for (;;) {
    const unsigned char c = getChar();
    if (c >= '0' && c <= '9') {
      value = value * 16 + (c - '0');
    } else if (c >= 'A' && c <= 'F') {
      value = value * 16 + (c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      value = value * 16 + (c - 'a' + 10);
    } else {
      break;
    }
  }
  numberValue_ = static_cast<int32_t>(value);
  ungetChar();
}

// A literal ends at its closing quote on the same line. Backslash n is a
// newline; a backslash before any other character stands for that character.
int InputSource::scanString() {
  tokenText_.clear();
  for (;;) {
    appendPlainStringRun();
    const unsigned char c = getChar();
    if (c == kNewline || c == 0) return TK_END;
    if (c == '"') return TK_STRING;
    if (c == '\\') {
      const unsigned char escaped = getChar();
      if (escaped == kNewline || escaped == 0) return TK_END;
      tokenText_ += escaped == 'n' ? static_cast<char>(kNewline) : static_cast<char>(escaped);
    } else {
      tokenText_ += static_cast<char>(c);
    }
  }
}

// Takes the characters of a literal that need no care straight from the chunk.
void InputSource::appendPlainStringRun() {
  if (charPushed_ || lineText_ == nullptr) return;
  const char* start = lineText_ + readPosition_;
  const char* end = start;
  while (*end != '\0' && *end != '"' && *end != '\\' && *end != '\n') ++end;
  if (end == start) return;
  tokenText_.append(start, end);
  readPosition_ += static_cast<int32_t>(end - start);
  lastChar_ = static_cast<unsigned char>(end[-1]);
  lastCharWasNul_ = false;
}

}  // namespace solvane
