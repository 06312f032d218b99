// The INPUT_SOURCE: the compiler's only reader of source text, and its
// tokenizer. It reads characters through SourceCharacters (source_characters.h),
// scans tokens from them (tokenizer.cpp, and literals.cpp for numbers and
// strings), and makes its reports through Diagnostics (diagnostics.h) with the
// place the token read last stands. The tokenizer takes each run of a token
// that lies in one block in one piece. The character after a token, which tells
// where it ends, is only looked at: it stays under the cursor for the next
// token.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "lexer/comment_listener.h"
#include "lexer/diagnostics.h"
#include "lexer/keyword_index.h"
#include "lexer/line_reader.h"
#include "lexer/location.h"
#include "lexer/source_characters.h"
#include "lexer/token_codes.h"

namespace solvane {

class InputSource final : public SourceCharacters {
 public:
  void initSource(LineReader reader, MessageSink sink);
  // Numbers and strings (literals.cpp), from the character after the first.
  void scanDecimal(unsigned char first);
  void scanHex();
  int scanString();  // TK_STRING, or TK_END for a literal left open

  // Tokens (tokenizer.cpp).
  int getToken();
  // The parser's only token reader, and the one token of look-ahead. The parser
  // puts back a token at almost every step, so a token put back is taken again
  // at once, without a scan.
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

  // Diagnostics.
  void reportError(std::string_view messageText, int contextFlag);
  // Everything reported since initSource as one Diagnostic; empty while nothing
  // has been reported.
  std::optional<Diagnostic> structuredError() const { return diagnostics_.structured(); }
  // Forgets what was reported, so that the next report starts a Diagnostic of
  // its own.
  void clearReports() { diagnostics_.clear(); }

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
  // token is scanned. Inline, as a recorder is told a location at nearly
  // every token.
  int32_t tokenLine() const {
    const uint32_t behind = tokenOnPreviousLine() ? 1 : 0;
    return static_cast<int32_t>(static_cast<uint32_t>(lineNumber_) - behind);
  }
  int64_t tokenColumn() const {
    return tokenStart_ - (tokenOnPreviousLine() ? previousLineStart_ : lineStart_) + 1;
  }
  SourceLocation tokenLocation() const {
    const int64_t column = tokenColumn();
    return {tokenLine(), column, column + (tokenEnd_ - tokenStart_)};
  }
  // Switched on by the "#PUBLIC" directive, never off; initSource leaves it
  // alone, as a process runs one compilation.
  bool publicMode() const { return publicMode_; }

  // Where diagnostics go; set by initSource, or alone by a test that only reports.
  MessageSink messageSink;

 private:
  // Only the tests of the character level look at the state below, through this.
  friend class test::InputSourceProbe;

  void reportNoInput() override;
  int scanStringFrom(const char* end);
  int closeString(const char* quote);
  void backspaceTokenSlowly();
  // A token put back is the one delivered last, so only the slot changes.
  int takePushedToken(bool passDirectives) {
    if (pushedToken_ < 0) return takeHeldToken(passDirectives);
    return std::exchange(pushedToken_, 0);
  }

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
  // Only the token's first byte is recorded while scanning; its line follows from
  // the line starts. A token holds no line end, but the character looked at after
  // it may be one, and then the line count has already moved on by one.
  bool tokenOnPreviousLine() const { return tokenStart_ < lineStart_; }
  void scanNameRest();
  // Kept out of line; tests/bench/NOTES.md tells why.
  [[gnu::noinline]] int scanOperator(unsigned char first);
  // Passes over a comment whose "//" was read; a listener, if any, is told.
  void passComment();
  [[gnu::cold]] void passCommentToListener();

  int32_t numberValue_ = 0;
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

  Diagnostics diagnostics_;
};

}  // namespace solvane
