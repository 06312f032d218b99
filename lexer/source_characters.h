// The characters of the source: blocks of chunks pulled from a LineReader and
// delivered one character at a time with one character of pushback, the line
// count, and the text of the token being read, which outlives the block it
// began in. The tokenizer (input_source.h) reads through this; a newline
// counts as soon as it is looked at, which is why the line number runs ahead
// after a name at a line end.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "lexer/line_reader.h"

namespace solvane {

namespace test {
class InputSourceProbe;
}

class SourceCharacters {
 public:
  // 0 at end of input (or for a NUL byte, with the end not reached).
  unsigned char getChar() {
    // Most characters come straight from the current block.
    const unsigned char c = static_cast<unsigned char>(*cursor_);
    if (c == 0 || c == '\n') return getCharSlowly();
    ++cursor_;
    canUnget_ = true;
    return c;
  }
  // Puts back the character that getChar delivered last, when nothing else was
  // read since; after the end of input nothing is put back, so the end is
  // delivered again.
  void ungetChar() {
    if (!canUnget_) return;
    --cursor_;
    lookedAt_ = cursor_;
    canUnget_ = false;
  }

 protected:
  friend class test::InputSourceProbe;

  ~SourceCharacters() = default;
  // Reading starts again from the first block of `reader`, on line 1.
  void startReading(LineReader reader);
  unsigned char getCharSlowly();
  // Replaces the block that has been read to its end by the next; false at the
  // end of input, which stays the end. A missing reader is reported through
  // the tokenizer's diagnostics.
  bool nextBlock();
  virtual void reportNoInput() = 0;

  // The position of a byte of the current block: its address as a number.
  // Positions of earlier blocks are moved along with each new block, so that
  // only differences between positions mean anything.
  static int64_t positionOf(const char* at) {
    return static_cast<int64_t>(reinterpret_cast<uintptr_t>(at));
  }
  // The 0 that ends the block, as opposed to a NUL byte of the source, which is
  // a character.
  bool atBlockEnd(const char* at) const { return at == blockEnd_; }
  // The text that a diagnostic shows as the line being parsed.
  std::string chunkShown() const;
  // Counts the newline `at`, once however often it is read: a newline counted
  // when it was looked at is not counted again when it is read. The count is
  // unsigned arithmetic, so that even a source of more than 2^31 lines only
  // wraps it.
  void countNewline(const char* at) {
    const int64_t next = positionOf(at) + 1;
    if (next <= lineStart_) return;
    lineNumber_ = static_cast<int32_t>(static_cast<uint32_t>(lineNumber_) + 1);
    previousLineStart_ = lineStart_;
    lineStart_ = next;
  }
  // The character at the cursor, which the token read so far may go on with,
  // without reading it: the next block is fetched when this one has been read
  // to its end, and a newline counts as soon as it is looked at.
  unsigned char lookAhead() {
    if (atBlockEnd(cursor_)) nextBlock();
    lookedAt_ = cursor_;
    const unsigned char c = static_cast<unsigned char>(*cursor_);
    if (c == '\n') countNewline(cursor_);
    return c;
  }
  // Reads on from the cursor while `accepts` takes the next character, handing
  // each run of them that lies in one block to `take` as a range of bytes, and
  // looks at the character that ends them. `accepts` refuses 0.
  template <typename Accepts, typename Take>
  void readWhile(Accepts accepts, Take take) {
    canUnget_ = false;
    for (;;) {
      const char* const start = cursor_;
      const char* end = start;
      while (accepts(static_cast<unsigned char>(*end))) ++end;
      if (end != start) take(start, end);
      cursor_ = end;
      if (!atBlockEnd(end)) break;
      if (!nextBlock()) return;
    }
    lookAhead();
  }

  // The token's text is a piece of the current block while it can be, and is
  // copied into textBuffer_ when it cannot: an escape, or a block that ends
  // inside the token or is about to be replaced.
  void startText(const char* start, std::size_t size) { tokenText_ = {start, size}; }
  bool textInBuffer() const { return tokenText_.data() == textBuffer_.data(); }
  void appendText(const char* start, const char* end) {
    if (!textInBuffer() && (tokenText_.empty() || tokenText_.data() + tokenText_.size() == start)) {
      const char* first = tokenText_.empty() ? start : tokenText_.data();
      tokenText_ = {first, static_cast<std::size_t>(end - first)};
      return;
    }
    appendToBuffer(start, static_cast<std::size_t>(end - start));
  }
  void appendToBuffer(const char* bytes, std::size_t size);
  // An escape ends the text's piece of the block: the run before it and the
  // byte it stands for go on in the buffer.
  void appendEscape(const char* runStart, const char* runEnd, char byte) {
    const auto run = static_cast<std::size_t>(runEnd - runStart);
    char* const room = growText(run + 1);
    if (run != 0) std::memcpy(room, runStart, run);
    room[run] = byte;
  }
  // Lengthens the text, which is then in the buffer, by `size` bytes, and
  // returns where they go. The buffer only grows, and by twice what it needs,
  // so that a long literal is copied a few times, not once per piece.
  char* growText(std::size_t size) {
    keepText();
    const std::size_t used = tokenText_.size();
    if (textBuffer_.size() < used + size) textBuffer_.resize(2 * (used + size));
    tokenText_ = {textBuffer_.data(), used + size};
    return textBuffer_.data() + used;
  }
  void keepText() {
    if (!textInBuffer()) moveTextToBuffer();
  }
  void moveTextToBuffer();

  // Invariant: the cursor stands in the block, at most on its terminating 0,
  // and every byte before it has been read; lookedAt_ is in the block and at
  // most the cursor; lineStart_ is the position just past the last newline
  // counted, which is before the cursor or the one under it. tokenText_ is a
  // piece of the block, or the start of textBuffer_.
  LineReader lineReader_;
  // The bytes being read: the current block, or an empty text before the first
  // and after the last; the cursor is the next byte to read.
  const char* block_ = "";
  const char* blockEnd_ = block_;
  const char* cursor_ = block_;
  // The chunk shown is the one that the tokenizer has looked into last, which
  // holds the byte before the cursor or, when it has been looked at, the byte
  // under the cursor (a reader of one chunk at a time fetches the next chunk
  // only when it looks past the end of the last). Only the scans that look at
  // the byte after the token record it, so lookedAt_ may lag behind.
  const char* lookedAt_ = block_;
  bool blockInHand_ = false;  // a block has been handed out, and the input has not ended
  bool readerEnded_ = false;  // the reader has told the end of input
  // getChar delivered the byte before the cursor, and nothing was read since.
  bool canUnget_ = false;
  bool atEnd_ = false;
  int32_t lineNumber_ = 0;
  std::string_view tokenText_;
  std::string textBuffer_;

  // Positions (positionOf) of the current block, where those of earlier blocks
  // stand before its first byte as if it followed them; a line may run through
  // any number of blocks.
  int64_t lineStart_ = 0;  // the first byte of the line that lineNumber_ counts
  int64_t previousLineStart_ = 0;
  int64_t tokenStart_ = 0;  // the first byte of the token read last
  int64_t tokenEnd_ = 0;    // just past its last byte
};

}  // namespace solvane
