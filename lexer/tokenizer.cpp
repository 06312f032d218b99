// The tokenizer: scanToken recognises one token from characters and swallows
// comments, getToken adds the one-token pushback, nextToken also swallows
// directives and applies "#PUBLIC". The first character of a token says by one
// table what it begins.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "lexer/byte_runs.h"
#include "lexer/char_classes.h"
#include "lexer/input_source.h"
#include "lexer/token_codes.h"
#include "platform/platform.h"

namespace solvane {

namespace {

constexpr const char* kBackspaceError = "Internal error in backspaceToken";
constexpr const char* kNoInput = "No input specified";

// A token of one character, or of two when `second` follows it.
struct Pairing {
  unsigned char first;
  unsigned char second;
  int paired;  // the token when `second` follows
};

// Operators of one or two characters, longest first: the first row whose two
// characters match wins, and otherwise the first character stands alone.
constexpr Pairing kPairs[] = {
    {'*', '#', TK_STAR_NUM},    {'/', '/', TK_COMMENT},  {'/', '#', TK_SLASH_NUM},
    {'%', '#', TK_PERCENT_NUM}, {'+', '#', TK_PLUS_NUM}, {'-', '#', TK_MINUS_NUM},
    {'&', '#', TK_AND_NUM},     {'&', '&', TK_AND},      {'|', '#', TK_OR_NUM},
    {'|', '|', TK_OR},          {'^', '#', TK_XOR_NUM},  {'=', '#', TK_ASSIGN_NUM},
    {'<', '#', TK_LT_NUM},      {'>', '#', TK_GT_NUM},
};

// The token of each character that stands alone: the punctuation, and an
// operator character that nothing continuing it follows. "|" alone reads as "!";
// "&", "^" and every other character begin no token (TK_END).
constexpr std::array<Token, 256> makeCharacterTokens() {
  std::array<Token, 256> tokens{};
  const std::pair<unsigned char, Token> alone[] = {
      {'(', TK_LPAREN}, {')', TK_RPAREN},   {';', TK_SEMICOLON}, {'{', TK_LBRACE}, {'}', TK_RBRACE},
      {',', TK_COMMA},  {'[', TK_LBRACKET}, {']', TK_RBRACKET},  {':', TK_COLON},  {'*', TK_STAR},
      {'/', TK_SLASH},  {'%', TK_PERCENT},  {'+', TK_PLUS},      {'-', TK_MINUS},  {'|', TK_NOT},
      {'!', TK_NOT},    {'=', TK_ASSIGN},   {'<', TK_LT},        {'>', TK_GT},
  };
  for (const auto& [c, token] : alone) tokens[c] = token;
  return tokens;
}

constexpr std::array<Token, 256> kCharacterTokens = makeCharacterTokens();

// "!=", "==", "<=" and ">=", each with an optional "#" after it.
struct Comparison {
  unsigned char first;
  int plain;
  int numeric;
};

constexpr Comparison kComparisons[] = {
    {'!', TK_NE, TK_NE_NUM},
    {'=', TK_EQ, TK_EQ_NUM},
    {'<', TK_LE, TK_LE_NUM},
    {'>', TK_GE, TK_GE_NUM},
};

// What may follow the first character of an operator: the comparison that "="
// makes of it, and its pairs from kPairs.
struct Continuations {
  int plain = 0;    // the token of the character and "=", or 0 for none
  int numeric = 0;  // the token of the character, "=" and "#"
  std::array<unsigned char, 2> second{};
  std::array<int, 2> paired{};

  // The token of the character and `next`, or 0 when they make none. An empty
  // slot holds 0 in both arrays, so a 0 that follows finds 0 there, no token.
  constexpr int pairedWith(unsigned char next) const {
    for (std::size_t slot = 0; slot < second.size(); ++slot) {
      if (second[slot] == next) return paired[slot];
    }
    return 0;
  }
};

constexpr std::array<Continuations, 256> makeContinuations() {
  std::array<Continuations, 256> rows{};
  for (const Comparison& comparison : kComparisons) {
    rows[comparison.first].plain = comparison.plain;
    rows[comparison.first].numeric = comparison.numeric;
  }
  for (const Pairing& pair : kPairs) {
    Continuations& row = rows[pair.first];
    // Evaluated at compile time, a third pair fails the build.
    if (row.second[1] != 0) throw std::logic_error("more than two pairs");
    const std::size_t slot = row.second[0] == 0 ? 0 : 1;
    row.second[slot] = pair.second;
    row.paired[slot] = pair.paired;
  }
  return rows;
}

constexpr std::array<Continuations, 256> kContinuations = makeContinuations();

// What the first character of a token begins; kAlone is a token of its own.
// kRare is what may lead to no token at all: the 0 at the end of a block, a
// comment and a directive, besides a NUL byte, "/" and "#" as tokens.
enum class Start : uint8_t { kAlone, kName, kNumber, kQuote, kOperator, kRare, kSpace };

constexpr std::array<Start, 256> makeStarts() {
  std::array<Start, 256> starts{};
  for (int c = 0; c < 256; ++c) {
    const Continuations& row = kContinuations[c];
    if (row.plain != 0 || row.second[0] != 0) starts[c] = Start::kOperator;
    if ((kClasses[c] & kNameStart) != 0) starts[c] = Start::kName;
  }
  for (int c = '0'; c <= '9'; ++c) starts[c] = Start::kNumber;
  starts['"'] = Start::kQuote;
  for (const unsigned char c : {'\0', '/', '#'}) starts[c] = Start::kRare;
  for (int c = 0; c < 256; ++c) {
    if (c == '\n' || (kClasses[c] & kSpace) != 0) starts[c] = Start::kSpace;
  }
  return starts;
}

constexpr std::array<Start, 256> kStarts = makeStarts();

}  // namespace

void InputSource::initSource(LineReader reader, MessageSink sink) {
  startReading(std::move(reader));
  messageSink = std::move(sink);
  pushedToken_ = 0;
  lastToken_ = 0;
  diagnostics_.clear();
}

void InputSource::reportError(std::string_view messageText, int contextFlag) {
  diagnostics_.report(messageSink, messageText, contextFlag != 0,
                      {tokenLocation(), lineNumber_, tokenText_, chunkShown()});
}

void InputSource::reportNoInput() {
  reportError(kNoInput, 0);
}

// Passes over the white space from `at` on in the current block, counting its
// newlines, and returns the byte after it. The indentation after a newline is
// passed over in one step.
inline const char* InputSource::skipSpaceRun(const char* at) {
  for (;;) {
    while (isSpace(static_cast<unsigned char>(*at))) ++at;
    if (*at != '\n') return at;
    countNewline(at);
    at = skipSpaces(at + 1, blockEnd_);
  }
}

// Returns where the next token begins without reading it: a byte of the
// current block, or the 0 of a NUL byte or of the end of input. White space
// that runs to the end of a block goes on in the next.
inline const char* InputSource::skipSpace() {
  const char* const at = skipSpaceRun(cursor_);
  if (!atBlockEnd(at)) return at;
  cursor_ = at;
  // The text of the token before is not kept for the blocks to come.
  startText(nullptr, 0);
  while (nextBlock()) {
    cursor_ = skipSpaceRun(cursor_);
    if (!atBlockEnd(cursor_)) break;
  }
  return cursor_;
}

// The end of the source has no byte of its own: it stands just past the last
// one. A NUL byte of the source is a bad token where it stands.
int InputSource::scanEnd(const char* at) {
  startText(nullptr, 0);
  tokenStart_ = positionOf(at);
  cursor_ = atEnd_ ? at : at + 1;
  tokenEnd_ = positionOf(cursor_);
  delivered(TK_END);
  if (atEnd_) lastToken_ = kRealEnd;
  return TK_END;
}

// Recognises the next token from characters. The common tokens are taken
// here or by the function for their kind, which ends the scan; comments are
// passed over by scanRareToken, and with `passDirectives` also directives,
// whose "#PUBLIC" is applied.
int InputSource::scanToken(bool passDirectives) {
  // Most tokens follow another after no space or one; only a longer run,
  // such as a line end and the indentation after it, needs the loop.
  const char* at = cursor_;
  if (*at == ' ') ++at;
  if (kStarts[static_cast<unsigned char>(*at)] == Start::kSpace) at = skipSpaceRun(at);
  const unsigned char c = static_cast<unsigned char>(*at);
  const Start start = kStarts[c];
  // The kinds are tried in the order of how common they are: nearly half the
  // tokens are punctuation, and a third are names.
  if (start == Start::kAlone) {
    startToken(at);
    tokenEnd_ = tokenStart_ + 1;
    return delivered(kCharacterTokens[c]);
  }
  if (start == Start::kName) return scanName(at);
  if (start == Start::kOperator) return scanOperatorToken(at);
  if (start == Start::kQuote) return scanStringToken(at);
  if (start == Start::kNumber) return scanNumber(at);
  return scanRareToken(at, passDirectives);
}

// Only a quote, or a rare byte that may be passed over on the way to one,
// begins what a scan could turn into a string. The white space before it is
// only looked at here; the scan passes over it again and counts its newlines.
bool InputSource::nextCannotBeString() const {
  if (pushedToken_ != 0) return false;
  const char* at = cursor_;
  while (kStarts[static_cast<unsigned char>(*at)] == Start::kSpace) ++at;
  const Start start = kStarts[static_cast<unsigned char>(*at)];
  return start != Start::kQuote && start != Start::kRare;
}

// The end of a block, a NUL byte, "/" and "#": each may be passed over, and
// then the scan goes on from the byte after it. What it reaches then begins no
// rare token, so scanToken does not come back here.
int InputSource::scanRareToken(const char* at, bool passDirectives) {
  for (;; at = skipSpace()) {
    const unsigned char c = static_cast<unsigned char>(*at);
    if (atBlockEnd(at)) {
      cursor_ = at;
      // The text of the token before is not kept for the blocks to come.
      startText(nullptr, 0);
      if (!nextBlock()) return scanEnd(cursor_);
      continue;
    }
    if (kStarts[c] != Start::kRare) {
      cursor_ = at;
      return scanToken(passDirectives);
    }
    if (c == 0) return scanEnd(at);
    startToken(at);
    if (c == '/') {
      const int token = scanOperator(c);
      if (token != TK_COMMENT) return finished(token);
      passComment();
      continue;
    }
    if (!isNameStart(lookAhead())) return finished(TK_HASH);
    scanNameRest();
    if (!passDirectives) {
      finished(TK_DIRECTIVE);
      lastToken_ = kDeliveredDirective;
      return TK_DIRECTIVE;
    }
    applyDirective();
  }
}

void InputSource::passComment() {
  if (comments_ != nullptr) return passCommentToListener();
  readWhile([](unsigned char byte) { return byte != '\n' && byte != 0; },
            [](const char*, const char*) {});
}

// The comment's text may run through several blocks, so it is gathered first.
// The comment begins its line when the token before it, whose end is still
// held, ended before the line began (the source's start counts as such).
void InputSource::passCommentToListener() {
  const int32_t line = tokenLine();
  const int64_t column = tokenColumn();
  const bool startsLine = tokenEnd_ <= lineStart_;
  std::string text = "//";
  readWhile([](unsigned char byte) { return byte != '\n' && byte != 0; },
            [&text](const char* start, const char* end) { text.append(start, end); });
  const int64_t end = column + static_cast<int64_t>(text.size());
  comments_->comment({line, column, end}, text, startsLine);
}

// A name that lies in one block, as most do, is taken in one run; one that
// runs into the next block goes on in scanNameAcrossBlocks.
int InputSource::scanName(const char* at) {
  tokenStart_ = positionOf(at);
  const char* end = at + 1;
  while (isNameChar(static_cast<unsigned char>(*end))) ++end;
  startText(at, static_cast<std::size_t>(end - at));
  cursor_ = lookedAt_ = end;
  canUnget_ = false;
  if (atBlockEnd(end)) return scanNameAcrossBlocks();
  if (*end == '\n') countNewline(end);
  return finished(TK_NAME);
}

// A 0 followed by "x" or "X" begins a hexadecimal number.
int InputSource::scanNumber(const char* at) {
  startToken(at);
  const unsigned char first = static_cast<unsigned char>(*at);
  if (first == '0') {
    const unsigned char next = lookAhead();
    if (next == 'x' || next == 'X') {
      ++cursor_;
      scanHex();
      return finished(TK_NUMBER);
    }
  }
  scanDecimal(first);
  return finished(TK_NUMBER);
}

int InputSource::scanStringToken(const char* at) {
  startToken(at);
  return delivered(scanString());
}

// An operator whose next byte is none that needs care lies in the block and
// has at most two characters, so it is taken here; scanOperator takes the
// comparisons, which may have three, and an operator at the end of a block.
int InputSource::scanOperatorToken(const char* at) {
  startToken(at);
  const unsigned char first = static_cast<unsigned char>(*at);
  const unsigned char next = static_cast<unsigned char>(at[1]);
  if (next == '=' || next == '\n' || next == '\0') return finished(scanOperator(first));
  lookedAt_ = cursor_;
  if (const int paired = kContinuations[first].pairedWith(next)) {
    tokenText_ = {at, 2};
    cursor_ = at + 2;
    return finished(paired);
  }
  return finished(kCharacterTokens[first]);
}

// Only an operator may go on into a second character, and a comparison into a
// third.
int InputSource::scanOperator(unsigned char first) {
  const Continuations& row = kContinuations[first];
  const auto takeNext = [this] {
    appendText(cursor_, cursor_ + 1);
    ++cursor_;
  };
  const unsigned char next = lookAhead();
  if (next == '=' && row.plain != 0) {
    takeNext();
    if (lookAhead() != '#') return row.plain;
    takeNext();
    return row.numeric;
  }
  if (const int paired = row.pairedWith(next)) {
    takeNext();
    return paired;
  }
  return kCharacterTokens[first];
}

// A directive put back is applied and passed over again with
// `passDirectives`.
int InputSource::takeHeldToken(bool passDirectives) {
  const int32_t held = std::exchange(pushedToken_, 0);
  if (held == kHeldBadEnd) return delivered(TK_END);
  if (!passDirectives) return TK_DIRECTIVE;
  applyDirective();
  return scanToken(passDirectives);
}

void InputSource::applyDirective() {
  if (tokenText_ == kPublicDirective) publicMode_ = true;
}

int InputSource::getToken() {
  if (pushedToken_ != 0) return takePushedToken(false);
  return scanToken(false);
}

// One token of lookahead. The end of input is not stored, so it is scanned
// again; a bad token that also reads as TK_END is kept, so that it is reported
// where it stands instead of vanishing; a directive that getToken delivered is
// kept too.
void InputSource::backspaceTokenSlowly() {
  if (pushedToken_ != 0) {
    platform::messageBox(kBackspaceError, platform::BoxStyle::TopMost);
    platform::fatalExit(1);
  }
  if (lastToken_ == kDeliveredDirective) {
    pushedToken_ = kHeldDirective;
  } else if (lastToken_ != kRealEnd) {
    pushedToken_ = kHeldBadEnd;
  }
}

}  // namespace solvane
