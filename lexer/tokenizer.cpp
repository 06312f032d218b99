// The tokenizer: scanToken recognises one token from characters, getToken adds
// the one-token pushback and swallows comments, nextToken also swallows
// directives and applies "#PUBLIC".
#include "lexer/tokenizer.h"

#include <array>
#include <cstdint>
#include <utility>

#include "lexer/input_source.h"
#include "platform/platform.h"

namespace solvane {

namespace {

constexpr const char* kBackspaceError = "Internal error in backspaceToken";

// Character classes as one table, since every byte of the source is classed.
enum CharClass : uint8_t { kSpace = 1, kNameStart = 2, kNameChar = 4 };

constexpr std::array<uint8_t, 256> makeClasses() {
  std::array<uint8_t, 256> classes{};
  // Tab, newline, carriage return, 16, 18 and space; not 11 or 12.
  for (const int c : {9, 10, 13, 16, 18, 32}) classes[c] = kSpace;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = kNameStart | kNameChar;
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = kNameStart | kNameChar;
  classes['$'] = classes['_'] = kNameStart | kNameChar;
  for (int c = '0'; c <= '9'; ++c) classes[c] = kNameChar;
  classes['@'] = kNameChar;
  return classes;
}

constexpr std::array<uint8_t, 256> kClasses = makeClasses();

bool isSpace(unsigned char c) {
  return kClasses[c] & kSpace;
}
bool isNameStart(unsigned char c) {
  return kClasses[c] & kNameStart;
}
bool isNameChar(unsigned char c) {
  return kClasses[c] & kNameChar;
}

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

bool beginsOperator(unsigned char c) {
  for (const Pairing& pair : kPairs) {
    if (pair.first == c) return true;
  }
  return c == '!';
}

}  // namespace

// Appends the characters of a name up to the first that cannot belong to one,
// which is put back. Names never hold a newline, so the run inside the current
// chunk is taken in one piece.
void InputSource::scanNameRest() {
  if (!charPushed_ && lineText_ != nullptr) {
    const char* run = lineText_ + readPosition_;
    const char* end = run;
    while (isNameChar(static_cast<unsigned char>(*end))) ++end;
    if (end != run) {
      tokenText_.append(run, end);
      readPosition_ += static_cast<int32_t>(end - run);
      lastChar_ = static_cast<unsigned char>(end[-1]);
      lastCharWasNul_ = false;
    }
  }
  unsigned char c;
  for (c = getChar(); isNameChar(c); c = getChar()) tokenText_ += static_cast<char>(c);
  ungetChar();
}

// Skips the white space that the current chunk holds without going through
// getChar, counting its newlines the same way.
void InputSource::skipSpaceInChunk() {
  if (charPushed_ || lineText_ == nullptr) return;
  const char* start = lineText_ + readPosition_;
  const char* end = start;
  for (; isSpace(static_cast<unsigned char>(*end)); ++end) {
    if (*end == '\n') countLine(static_cast<int32_t>(end - lineText_) + 1);
  }
  if (end == start) return;
  readPosition_ += static_cast<int32_t>(end - start);
  lastChar_ = static_cast<unsigned char>(end[-1]);
  lastCharWasNul_ = false;
}

// The end of the source has no byte of its own: it stands just past the last
// one. A NUL byte of the source is a bad token where it stands.
int InputSource::scanEnd() {
  tokenStart_ = readPosition_ - (atEnd_ ? 0 : 1);
  lastTokenAtEnd_ = atEnd_;
  return TK_END;
}

// Only the token's first byte is recorded while scanning; its line follows from
// the line starts. A token holds no line end, but the character read after it
// may be one, and then the line count has already moved on by one.
bool InputSource::tokenOnPreviousLine() const {
  return tokenStart_ < lineStart_;
}

int32_t InputSource::tokenLine() const {
  const uint32_t behind = tokenOnPreviousLine() ? 1 : 0;
  return static_cast<int32_t>(static_cast<uint32_t>(lineNumber_) - behind);
}

int64_t InputSource::tokenColumn() const {
  return tokenStart_ - (tokenOnPreviousLine() ? previousLineStart_ : lineStart_) + 1;
}

// Nothing is read between the end of one token and the start of the next, so
// the token ends where reading stands, less the character put back after it. A
// literal left open also took its line end, which belongs to no token.
SourceLocation InputSource::tokenLocation() const {
  int64_t end = readPosition_;
  if (charPushed_ || (lastChar_ == '\n' && end > tokenStart_)) --end;
  const int64_t column = tokenColumn();
  return {tokenLine(), column, column + (end - tokenStart_)};
}

int InputSource::scanToken() {
  tokenText_.clear();
  lastTokenAtEnd_ = false;
  if (skipToLineEnd_) {
    skipToLineEnd_ = false;
    unsigned char c;
    do {
      c = getChar();
    } while (c != '\n' && c != 0);
    if (c == 0) return scanEnd();
    ungetChar();
  }
  skipSpaceInChunk();
  unsigned char c;
  do {
    c = getChar();
  } while (isSpace(c));
  if (c == 0) return scanEnd();
  // The token begins with the byte just delivered.
  tokenStart_ = readPosition_ - 1;
  tokenText_ += static_cast<char>(c);

  if (isNameStart(c)) {
    scanNameRest();
    return TK_NAME;
  }
  if (c >= '1' && c <= '9') {
    scanDecimal(c);
    return TK_NUMBER;
  }
  if (c == '0') {
    const unsigned char next = getChar();
    if (next == 'x' || next == 'X') {
      scanHex();
    } else {
      ungetChar();
      scanDecimal(c);
    }
    return TK_NUMBER;
  }
  if (c == '"') return scanString();
  if (c == '#') {
    const unsigned char next = getChar();
    ungetChar();
    if (!isNameStart(next)) return TK_HASH;
    scanNameRest();
    return TK_DIRECTIVE;
  }
  // Only an operator may go on into a second character.
  if (!beginsOperator(c)) return kCharacterTokens[c];

  const unsigned char next = getChar();
  for (const Comparison& comparison : kComparisons) {
    if (comparison.first != c || next != '=') continue;
    tokenText_ += '=';
    if (getChar() == '#') {
      tokenText_ += '#';
      return comparison.numeric;
    }
    ungetChar();
    return comparison.plain;
  }
  for (const Pairing& pair : kPairs) {
    if (pair.first == c && pair.second == next) {
      tokenText_ += static_cast<char>(next);
      return pair.paired;
    }
  }
  ungetChar();
  return kCharacterTokens[c];
}

int InputSource::getToken() {
  if (pushedToken_ != 0) return takePushedToken();
  if (badEndPushed_) {
    badEndPushed_ = false;
    lastToken_ = TK_END;
    lastTokenAtEnd_ = false;
    return TK_END;
  }
  for (;;) {
    lastToken_ = scanToken();
    if (lastToken_ != TK_COMMENT) return lastToken_;
    skipToLineEnd_ = true;
  }
}

int InputSource::nextTokenSlowly() {
  int token = getToken();
  while (token == TK_DIRECTIVE) {
    if (tokenText_ == kPublicDirective) publicMode_ = true;
    token = getToken();
  }
  return token;
}

// One token of lookahead. The end of input is not stored, so it is scanned
// again; a bad token that also reads as TK_END is kept, so that it is reported
// where it stands instead of vanishing.
void InputSource::backspaceTokenSlowly() {
  if (pushedToken_ != 0 || badEndPushed_) {
    platform::messageBox(kBackspaceError, platform::BoxStyle::TopMost);
    platform::fatalExit(1);
  }
  if (lastToken_ == TK_END) {
    badEndPushed_ = !lastTokenAtEnd_;
  } else {
    pushedToken_ = lastToken_;
  }
}

bool InputSource::atRealEnd() const {
  return lastTokenAtEnd_;
}

}  // namespace solvane
