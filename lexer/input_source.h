// The INPUT_SOURCE: the compiler's only reader of source text. It pulls chunks
// from a LineReader, delivers them one character at a time with one character of
// pushback, and also carries the tokenizer's state (tokenizer.cpp), where the
// token scanned last stands, and the diagnostics' reports (diagnostics.cpp), so
// that one object knows everything about where the front end stands in the
// source.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lexer/location.h"

#include "lexer/tokenizer.h"

namespace solvane {

namespace test {
class InputSourceProbe;
}

// Returns the next chunk of source text, NUL-terminated, or null at end of input.
// The argument is always 0. A chunk may begin with a NUL byte that stands for a
// NUL of the source; such a chunk is not the end of input, and its text goes on
// after that first byte up to the next NUL.
using LineReader = std::function<const char*(int)>;

// Receives one diagnostic line without its line end; the result is ignored.
using MessageSink = std::function<int(const char*)>;

class InputSource {
 public:
  // Characters (input_source.cpp).
  void initSource(LineReader reader, MessageSink sink);
  // 0 at end of input (or for a NUL byte, with atEnd clear).
  unsigned char getChar() {
    // Most characters come straight from the current chunk.
    if (!charPushed_ && lineText_ != nullptr && lineText_[readPosition_] != '\0') {
      const unsigned char c = static_cast<unsigned char>(lineText_[readPosition_++]);
      lastChar_ = c;
      lastCharWasNul_ = false;
      if (c == '\n') countLine(readPosition_);
      return c;
    }
    return getCharSlowly();
  }
  void ungetChar();
  void scanDecimal(unsigned char first);
  void scanHex();
  int scanString();  // TK_STRING, or TK_END for a literal left open

  // Tokens (tokenizer.cpp).
  int scanToken();
  int getToken();
  // The parser's only token reader, and the one token of look-ahead. The parser
  // puts back a token at almost every step, so a token put back is taken again
  // without a call.
  int nextToken() {
    if (pushedToken_ != 0 && pushedToken_ != TK_DIRECTIVE) return takePushedToken();
    return nextTokenSlowly();
  }
  void backspaceToken() {
    if (pushedToken_ == 0 && !badEndPushed_ && lastToken_ != TK_END) {
      pushedToken_ = lastToken_;
      return;
    }
    backspaceTokenSlowly();
  }
  // True when the token delivered last is the real end of the source, as opposed
  // to a TK_END for a bad character, a lone "&" or "^", an open literal or a NUL.
  bool atRealEnd() const;

  // Diagnostics (diagnostics.cpp).
  void reportError(std::string_view messageText, int contextFlag);
  // Everything reported since initSource as one Diagnostic; empty while nothing
  // has been reported.
  std::optional<Diagnostic> structuredError() const;

  // Read-only views: the text and value of the token delivered last, and the
  // line the source has reached (which runs ahead after a name at a line end).
  const std::string& tokenText() const { return tokenText_; }
  int32_t numberValue() const { return numberValue_; }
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
  int nextTokenSlowly();
  void backspaceTokenSlowly();
  int takePushedToken() {
    lastToken_ = pushedToken_;
    pushedToken_ = 0;
    lastTokenAtEnd_ = false;
    return lastToken_;
  }
  // Counts a newline; `next` is the index in the chunk of the byte after it. The
  // count is unsigned arithmetic, so that even a source of more than 2^31 lines
  // only wraps it.
  void countLine(int32_t next) {
    lineNumber_ = static_cast<int32_t>(static_cast<uint32_t>(lineNumber_) + 1);
    previousLineStart_ = lineStart_;
    lineStart_ = next;
  }
  // Makes the positions relative to the byte `chunkEnd` of the current chunk,
  // where the next chunk begins.
  void rebasePositions(int32_t chunkEnd) {
    lineStart_ -= chunkEnd;
    previousLineStart_ -= chunkEnd;
    tokenStart_ -= chunkEnd;
  }
  int scanEnd();
  bool tokenOnPreviousLine() const;
  void scanNameRest();
  void skipSpaceInChunk();
  void appendPlainStringRun();

  LineReader lineReader_;
  const char* lineText_ = nullptr;  // current chunk, borrowed; null after end of input
  int32_t readPosition_ = 0;
  int32_t lineNumber_ = 0;
  int32_t messageCount_ = 0;
  unsigned char lastChar_ = 0;
  unsigned char pushedChar_ = 0;
  bool atEnd_ = false;
  bool skipToLineEnd_ = false;
  int32_t numberValue_ = 0;
  std::string tokenText_;
  int32_t pushedToken_ = 0;
  int32_t lastToken_ = 0;
  bool publicMode_ = false;

  // A NUL byte of the source is delivered as 0 like the end of input, but unlike
  // the end it can be put back; these tell the two apart.
  bool lastCharWasNul_ = false;
  bool charPushed_ = false;
  // The token delivered last is the end of input itself, not a bad token.
  bool lastTokenAtEnd_ = false;
  // A TK_END for a bad token is kept by backspaceToken like any other token.
  bool badEndPushed_ = false;

  // Token locations, as positions relative to the current chunk's first byte, so
  // that a position in a chunk is its readPosition_. Those of earlier chunks
  // are negative; a line may run through any number of chunks.
  int64_t lineStart_ = 0;  // the first byte of the line that lineNumber_ counts
  int64_t previousLineStart_ = 0;
  int64_t tokenStart_ = 0;  // the first byte of the token scanned last

  // Every report since initSource, with the location of the token read last.
  struct Report {
    std::string text;
    bool primary;
    SourceLocation location;
  };
  std::vector<Report> reports_;
};

}  // namespace solvane
