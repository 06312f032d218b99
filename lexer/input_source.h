// The INPUT_SOURCE: the compiler's only reader of source text. It pulls blocks
// of chunks from a LineReader, delivers them one character at a time with one
// character of pushback, and also carries the tokenizer's state (tokenizer.cpp), where the
// token scanned last stands, and the diagnostics' reports (diagnostics.cpp), so
// that one object knows everything about where the front end stands in the
// source. The tokenizer takes each run of a token that lies in one block in one
// piece. The character after a token, which tells where it ends, is only looked
// at: it stays under the cursor for the next token, but a newline counts as soon
// as it is looked at, which is why the line number runs ahead after a name at a
// line end.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lexer/chunk_reader.h"
#include "lexer/comment_listener.h"
#include "lexer/keyword_index.h"
#include "lexer/location.h"
#include "lexer/tokenizer.h"

namespace solvane {

namespace test {
class InputSourceProbe;
}

// Receives one diagnostic line without its line end; the result is ignored.
using MessageSink = std::function<int(const char*)>;

class InputSource {
 public:
  // Characters (input_source.cpp).
  void initSource(LineReader reader, MessageSink sink);
  // 0 at end of input (or for a NUL byte, with atEnd clear).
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
  void scanDecimal(unsigned char first);
  void scanHex();
  int scanString();  // TK_STRING, or TK_END for a literal left open

  // Tokens (tokenizer.cpp).
  int getToken();
  // The parser's only token reader, and the one token of look-ahead. The parser
  // puts back a token at almost every step, so a token put back is taken again
  // without a call.
  int nextToken() {
    if (pushedToken_ == 0) return scanToken(true);
    return takePushedToken(true);
  }
  void backspaceToken() {
    if (lastToken_ > 0 && pushedToken_ == 0) {
      pushedToken_ = lastToken_;
      return;
    }
    backspaceTokenSlowly();
  }
  // The next token, left for nextToken to deliver again: the same as reading it
  // and putting it back, but a token already put back is only looked at.
  int peekToken() {
    if (pushedToken_ > 0) return pushedToken_;
    const int token = nextToken();
    backspaceToken();
    return token;
  }
  // True when the bytes after the token delivered last show, without scanning
  // them, that the next token is no string: a parser that only needs to know
  // that can then go on using tokenText(), which stays the text of the token
  // delivered last as nothing is read. False when a token has been put back,
  // and when white space, a comment or a directive runs up to the end of the
  // block, or a NUL byte stands next, as only a scan can tell what follows.
  bool nextCannotBeString() const;
  // True when the token delivered last is the real end of the source, as opposed
  // to a TK_END for a bad character, a lone "&" or "^", an open literal or a NUL.
  bool atRealEnd() const { return lastToken_ == kRealEnd; }
  // True when a token has been put back, which nextToken delivers again.
  bool tokenPutBack() const { return pushedToken_ != 0; }
  // The table whose keywords the tokenizer finds in names, kept by reference;
  // none until it is set, and initSource leaves it alone.
  void setKeywords(const KeywordIndex& keywords) { keywords_ = &keywords; }
  // Told about every comment passed over while set; none by default, and
  // initSource leaves it alone.
  void setCommentListener(CommentListener* listener) { comments_ = listener; }

  // Diagnostics (diagnostics.cpp).
  void reportError(std::string_view messageText, int contextFlag);
  // Everything reported since initSource as one Diagnostic; empty while nothing
  // has been reported.
  std::optional<Diagnostic> structuredError() const;
  // Forgets what was reported, so that the next report starts a Diagnostic of
  // its own; the twelve-report limit of the printed texts still counts them.
  void clearReports() { reports_.clear(); }

  // Read-only views: the text and value of the token delivered last, and the
  // line the source has reached (which runs ahead after a name at a line end).
  // The text is valid until the next token is scanned.
  std::string_view tokenText() const { return tokenText_; }
  int32_t numberValue() const { return numberValue_; }
  // The row of the keyword table that the TK_NAME token scanned last names, or
  // KeywordIndex::kNone; valid, like the text, until the next token is scanned.
  // It is looked up only when asked for, as the parser asks only at the start
  // of a statement and most names stand elsewhere.
  int keyword() const { return keywords_->find(tokenText_); }
  int32_t lineNumber() const { return lineNumber_; }
  // Where the token scanned last starts, on its own line; valid until the next
  // token is scanned.
  int32_t tokenLine() const;
  int64_t tokenColumn() const;
  SourceLocation tokenLocation() const;
  // Switched on by the "#PUBLIC" directive, never off; initSource leaves it
  // alone, as a process runs one compilation.
  bool publicMode() const { return publicMode_; }

  // Where diagnostics go; set by initSource, or alone by a test that only reports.
  MessageSink messageSink;

 private:
  // Only the tests of the character level look at the state below, through this.
  friend class test::InputSourceProbe;

  unsigned char getCharSlowly();
  int scanStringFrom(const char* end);
  int closeString(const char* quote);
  bool nextBlock();
  void backspaceTokenSlowly();
  // A token put back is the one delivered last, so only the slot changes.
  int takePushedToken(bool passDirectives) {
    if (pushedToken_ < 0) return takeHeldToken(passDirectives);
    return std::exchange(pushedToken_, 0);
  }

  // The position of a byte of the current block: its address as a number, so
  // that taking one needs no load of where the block begins; see lineStart_.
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
  // The character at the cursor, which the token scanned so far may go on
  // with, without reading it: the next block is fetched when this one has been
  // read to its end, and a newline counts as soon as it is looked at.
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

  // Moves the positions by `shift` along with the next block, which goes on
  // where the block before it ended.
  void rebasePositions(int64_t shift) {
    lineStart_ += shift;
    previousLineStart_ += shift;
    tokenStart_ += shift;
    tokenEnd_ += shift;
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
  // byte it stands for go on in the buffer without a call, as literals hold
  // many.
  void appendEscape(const char* runStart, const char* runEnd, char byte) {
    const auto run = static_cast<std::size_t>(runEnd - runStart);
    char* const room = growText(run + 1);
    if (run != 0) std::memcpy(room, runStart, run);
    room[run] = byte;
  }
  // Lengthens the text, which is then in the buffer, by `size` bytes, and
  // returns where they go. The buffer only grows, and by twice what it needs,
  // so that a text rarely waits for it.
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

  // The tokenizer's steps. scanToken takes the common tokens and hands each
  // other kind to a function of its own, so that it stays small.
  int takeHeldToken(bool passDirectives);
  void applyDirective();
  int scanToken(bool passDirectives);
  int scanRareToken(const char* at, bool passDirectives);
  int scanName(const char* at);
  int scanNameAcrossBlocks();
  int scanNumber(const char* at);
  int scanStringToken(const char* at);
  int scanOperatorToken(const char* at);
  // The token that begins at `at`, whose first byte has been read.
  void startToken(const char* at) {
    tokenStart_ = positionOf(at);
    startText(at, 1);
    cursor_ = at + 1;
  }
  // The token scanned, which ends at the cursor.
  int finished(int token) {
    tokenEnd_ = positionOf(cursor_);
    return delivered(token);
  }
  // The token delivered, which is not the real end of the source; it may be
  // put back at once unless it is a bad token (TK_END is 0). A directive is
  // not, which its scan says itself.
  int delivered(int token) {
    lastToken_ = token;
    return token;
  }
  const char* skipSpaceRun(const char* at);
  const char* skipSpace();
  int scanEnd(const char* at);
  bool tokenOnPreviousLine() const;
  void scanNameRest();
  // Kept out of line, so that scanOperatorToken's common path needs no frame.
  [[gnu::noinline]] int scanOperator(unsigned char first);
  // Passes over a comment whose "//" was read; a listener, if any, is told.
  void passComment();
  [[gnu::cold]] void passCommentToListener();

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
  int32_t lineNumber_ = 0;
  int32_t messageCount_ = 0;
  bool atEnd_ = false;
  int32_t numberValue_ = 0;
  std::string_view tokenText_;
  std::string textBuffer_;
  static constexpr KeywordIndex kNoKeywords{};
  const KeywordIndex* keywords_ = &kNoKeywords;
  CommentListener* comments_ = nullptr;
  // One token of look-ahead. pushedToken_ is 0, a token put back that nextToken
  // delivers again at once, or one of the two put back that need more care, a
  // directive and a bad token (which reads as TK_END).
  static constexpr int32_t kHeldDirective = -1;
  static constexpr int32_t kHeldBadEnd = -2;
  int32_t pushedToken_ = 0;
  // The token delivered last, which backspaceToken may simply put back while
  // it is above 0 and nothing is put back yet; kRealEnd for the end of input
  // itself, which a bad token (0) is not, and kDeliveredDirective for a
  // directive that getToken delivered.
  static constexpr int32_t kRealEnd = -1;
  static constexpr int32_t kDeliveredDirective = -2;
  int32_t lastToken_ = 0;
  bool publicMode_ = false;

  // Token locations, as positions (positionOf) of the current block, where
  // those of earlier blocks stand before its first byte as if it followed
  // them; only their differences mean anything, and a line may run through any
  // number of blocks.
  int64_t lineStart_ = 0;  // the first byte of the line that lineNumber_ counts
  int64_t previousLineStart_ = 0;
  int64_t tokenStart_ = 0;  // the first byte of the token scanned last
  int64_t tokenEnd_ = 0;    // just past its last byte

  // Every report since initSource, with the location of the token read last.
  struct Report {
    std::string text;
    bool primary;
    SourceLocation location;
  };
  std::vector<Report> reports_;
};

}  // namespace solvane
