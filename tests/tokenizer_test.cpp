// Tokens from characters: the table of token codes and texts, longest match,
// comments, directives and public mode, the one-token pushback, and the TK_END
// of a bad character as opposed to the real end of the source.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lexer/input_source.h"
#include "lexer/keyword_index.h"
#include "lexer/token_codes.h"
#include "lexer_fixture.h"
#include "platform/platform.h"

namespace solvane::test {
namespace {

using namespace std::string_literals;

struct Tok {
  int code;
  std::string text;
  int32_t value = 0;  // looked at for TK_NUMBER only
  bool operator==(const Tok&) const = default;
};

void PrintTo(const Tok& tok, std::ostream* os) {
  *os << "{" << tok.code << ", \"" << tok.text << "\"";
  if (tok.code == TK_NUMBER) *os << ", " << tok.value;
  *os << "}";
}

// Every token up to the real end of the source; a TK_END for a bad character is
// listed like any other token.
std::vector<Tok> tokensOf(InputSource& source) {
  std::vector<Tok> tokens;
  for (int guard = 0; guard < 1000; ++guard) {
    const int code = source.nextToken();
    if (code == TK_END && source.atRealEnd()) {
      EXPECT_EQ(source.tokenText(), "");
      return tokens;
    }
    tokens.push_back(
        {code, std::string(source.tokenText()), code == TK_NUMBER ? source.numberValue() : 0});
  }
  ADD_FAILURE() << "no end of input";
  return tokens;
}

struct TokenCase {
  std::string source;
  std::vector<Tok> tokens;
};

void PrintTo(const TokenCase& c, std::ostream* os) {
  *os << "source \"" << c.source << "\"";
}

class TokenTableTest : public LexerTest, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(TokenTableTest, ScansTheTokens) {
  feed(GetParam().source);
  EXPECT_EQ(tokensOf(source), GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(Punctuation, TokenTableTest,
                         ::testing::Values(TokenCase{"( ) ; { } , [ ] :",
                                                     {{TK_LPAREN, "("},
                                                      {TK_RPAREN, ")"},
                                                      {TK_SEMICOLON, ";"},
                                                      {TK_LBRACE, "{"},
                                                      {TK_RBRACE, "}"},
                                                      {TK_COMMA, ","},
                                                      {TK_LBRACKET, "["},
                                                      {TK_RBRACKET, "]"},
                                                      {TK_COLON, ":"}}},
                                           TokenCase{"(){}",
                                                     {{TK_LPAREN, "("},
                                                      {TK_RPAREN, ")"},
                                                      {TK_LBRACE, "{"},
                                                      {TK_RBRACE, "}"}}}));

INSTANTIATE_TEST_SUITE_P(
    Operators, TokenTableTest,
    ::testing::Values(
        TokenCase{"* *# / /# % %# + +# - -#",
                  {{TK_STAR, "*"},
                   {TK_STAR_NUM, "*#"},
                   {TK_SLASH, "/"},
                   {TK_SLASH_NUM, "/#"},
                   {TK_PERCENT, "%"},
                   {TK_PERCENT_NUM, "%#"},
                   {TK_PLUS, "+"},
                   {TK_PLUS_NUM, "+#"},
                   {TK_MINUS, "-"},
                   {TK_MINUS_NUM, "-#"}}},
        TokenCase{"&& &# |# || | ^#",
                  {{TK_AND, "&&"},
                   {TK_AND_NUM, "&#"},
                   {TK_OR_NUM, "|#"},
                   {TK_OR, "||"},
                   {TK_NOT, "|"},
                   {TK_XOR_NUM, "^#"}}},
        TokenCase{"! != !=# = == ==# =#",
                  {{TK_NOT, "!"},
                   {TK_NE, "!="},
                   {TK_NE_NUM, "!=#"},
                   {TK_ASSIGN, "="},
                   {TK_EQ, "=="},
                   {TK_EQ_NUM, "==#"},
                   {TK_ASSIGN_NUM, "=#"}}},
        TokenCase{"< <# <= <=# > ># >= >=#",
                  {{TK_LT, "<"},
                   {TK_LT_NUM, "<#"},
                   {TK_LE, "<="},
                   {TK_LE_NUM, "<=#"},
                   {TK_GT, ">"},
                   {TK_GT_NUM, ">#"},
                   {TK_GE, ">="},
                   {TK_GE_NUM, ">=#"}}},
        // Longest first, and never across white space.
        TokenCase{"x=#5", {{TK_NAME, "x"}, {TK_ASSIGN_NUM, "=#"}, {TK_NUMBER, "5", 5}}},
        TokenCase{"a===b", {{TK_NAME, "a"}, {TK_EQ, "=="}, {TK_ASSIGN, "="}, {TK_NAME, "b"}}},
        TokenCase{"= =", {{TK_ASSIGN, "="}, {TK_ASSIGN, "="}}},
        TokenCase{"-#-", {{TK_MINUS_NUM, "-#"}, {TK_MINUS, "-"}}},
        TokenCase{"!x", {{TK_NOT, "!"}, {TK_NAME, "x"}}},
        TokenCase{"|x", {{TK_NOT, "|"}, {TK_NAME, "x"}}},
        TokenCase{"a/b", {{TK_NAME, "a"}, {TK_SLASH, "/"}, {TK_NAME, "b"}}},
        // An operator at the very end of the source.
        TokenCase{"<", {{TK_LT, "<"}}}, TokenCase{"!=", {{TK_NE, "!="}}},
        TokenCase{"==", {{TK_EQ, "=="}}}));

INSTANTIATE_TEST_SUITE_P(
    NamesAndNumbers, TokenTableTest,
    ::testing::Values(
        TokenCase{"a@b1 $SAY _x9 Zed",
                  {{TK_NAME, "a@b1"}, {TK_NAME, "$SAY"}, {TK_NAME, "_x9"}, {TK_NAME, "Zed"}}},
        TokenCase{"$say $SAY", {{TK_NAME, "$say"}, {TK_NAME, "$SAY"}}},
        TokenCase{"1abc", {{TK_NUMBER, "1", 1}, {TK_NAME, "abc"}}},
        TokenCase{"123", {{TK_NUMBER, "1", 123}}}, TokenCase{"007", {{TK_NUMBER, "0", 7}}},
        TokenCase{"0", {{TK_NUMBER, "0", 0}}},
        TokenCase{"0x1F 0X1f", {{TK_NUMBER, "0", 31}, {TK_NUMBER, "0", 31}}},
        TokenCase{"0x1g", {{TK_NUMBER, "0", 1}, {TK_NAME, "g"}}},
        TokenCase{"0x;", {{TK_NUMBER, "0", 0}, {TK_SEMICOLON, ";"}}},
        TokenCase{"0x123456789", {{TK_NUMBER, "0", 0x23456789}}},
        TokenCase{"4294967296 4294967295 2147483648",
                  {{TK_NUMBER, "4", 0}, {TK_NUMBER, "4", -1}, {TK_NUMBER, "2", INT32_MIN}}},
        TokenCase{"12;", {{TK_NUMBER, "1", 12}, {TK_SEMICOLON, ";"}}}));

INSTANTIATE_TEST_SUITE_P(
    Strings, TokenTableTest,
    ::testing::Values(TokenCase{R"("a\"b" "\\" "\n" "\q" "")",
                                {{TK_STRING, "a\"b"},
                                 {TK_STRING, "\\"},
                                 {TK_STRING, "\n"},
                                 {TK_STRING, "q"},
                                 {TK_STRING, ""}}},
                      TokenCase{"\"a//b\"", {{TK_STRING, "a//b"}}},
                      // A literal left open is a bad TK_END holding what was read.
                      TokenCase{"\"abc\ndef", {{TK_END, "abc"}, {TK_NAME, "def"}}},
                      TokenCase{"\"abc", {{TK_END, "abc"}}}));

INSTANTIATE_TEST_SUITE_P(
    CommentsAndDirectives, TokenTableTest,
    ::testing::Values(TokenCase{"a//b\nc", {{TK_NAME, "a"}, {TK_NAME, "c"}}},
                      TokenCase{"a // last line", {{TK_NAME, "a"}}},
                      TokenCase{"// one\n// two\n x", {{TK_NAME, "x"}}},
                      TokenCase{"#PUBLIC #public #PUBLICX #FOO x", {{TK_NAME, "x"}}},
                      TokenCase{"#PUBLIC(x)", {{TK_LPAREN, "("}, {TK_NAME, "x"}, {TK_RPAREN, ")"}}},
                      TokenCase{"#1", {{TK_HASH, "#"}, {TK_NUMBER, "1", 1}}},
                      TokenCase{"# PUBLIC", {{TK_HASH, "#"}, {TK_NAME, "PUBLIC"}}},
                      TokenCase{"#", {{TK_HASH, "#"}}}));

INSTANTIATE_TEST_SUITE_P(
    WhiteSpaceAndBadCharacters, TokenTableTest,
    ::testing::Values(
        TokenCase{"a\r\nb\x10\x12"
                  "c\td  e",
                  {{TK_NAME, "a"}, {TK_NAME, "b"}, {TK_NAME, "c"}, {TK_NAME, "d"}, {TK_NAME, "e"}}},
        TokenCase{"@a", {{TK_END, "@"}, {TK_NAME, "a"}}},
        TokenCase{"? . ' ~", {{TK_END, "?"}, {TK_END, "."}, {TK_END, "'"}, {TK_END, "~"}}},
        TokenCase{"\x0b\x0c\x80\xff",
                  {{TK_END, "\x0b"}, {TK_END, "\x0c"}, {TK_END, "\x80"}, {TK_END, "\xff"}}},
        TokenCase{"& x", {{TK_END, "&"}, {TK_NAME, "x"}}},
        TokenCase{"^x", {{TK_END, "^"}, {TK_NAME, "x"}}}, TokenCase{"&", {{TK_END, "&"}}},
        TokenCase{"?x = 1;",
                  {{TK_END, "?"},
                   {TK_NAME, "x"},
                   {TK_ASSIGN, "="},
                   {TK_NUMBER, "1", 1},
                   {TK_SEMICOLON, ";"}}}));

// A chunk boundary is invisible to the tokens, their texts, their values and the
// line numbers, wherever it falls.
TEST_F(LexerTest, ChunkBoundariesDoNotChangeTheTokens) {
  const std::string text =
      "$FUNC f(a, b = \"x\\\"y\") { // note\n$VAR c;\n c =# 0x1F +# 4294967297 <=# a;\n"
      "$IF (a != b && !c) { $SAY(\"hi\\n\"); } } f; #PUBLIC ==# ||\n? & |# ^";
  struct Seen {
    std::vector<Tok> tokens;
    std::vector<int> lines;
  };
  const auto scan = [this](std::vector<std::string> chunks) {
    feedChunks(std::move(chunks));
    Seen seen;
    for (;;) {
      const int code = source.nextToken();
      if (code == TK_END && source.atRealEnd()) return seen;
      seen.tokens.push_back(
          {code, std::string(source.tokenText()), code == TK_NUMBER ? source.numberValue() : 0});
      seen.lines.push_back(source.lineNumber());
    }
  };
  const Seen whole = scan({text});
  ASSERT_EQ(whole.tokens.size(), 46u);
  for (std::size_t size : {1u, 2u, 3u, 7u}) {
    std::vector<std::string> chunks;
    for (std::size_t at = 0; at < text.size(); at += size) chunks.push_back(text.substr(at, size));
    const Seen pieces = scan(chunks);
    EXPECT_EQ(pieces.tokens, whole.tokens) << "chunks of " << size;
    EXPECT_EQ(pieces.lines, whole.lines) << "chunks of " << size;
  }
}

// The tokenizer has read the newline after a name or number, so the count has
// already moved on to the next line.
TEST_F(LexerTest, LineNumberRunsAheadAfterANameOrNumberAtALineEnd) {
  feed("a\n(\n\n12\nb ;\n");
  const std::vector<int> expected = {2, 2, 5, 5, 5};
  std::vector<int> lines;
  while (source.nextToken() != TK_END) lines.push_back(source.lineNumber());
  EXPECT_EQ(lines, expected);
}

TEST_F(LexerTest, PublicDirectiveSwitchesPublicModeOnForGood) {
  feed("a #public #PUBLICX #FOO b #PUBLIC c");
  EXPECT_EQ(source.nextToken(), TK_NAME);
  EXPECT_EQ(source.nextToken(), TK_NAME);
  EXPECT_FALSE(source.publicMode());
  EXPECT_EQ(source.nextToken(), TK_NAME);
  EXPECT_EQ(source.tokenText(), "c");
  EXPECT_TRUE(source.publicMode());
  // Starting the next compilation leaves it on.
  feed("x");
  EXPECT_TRUE(source.publicMode());
}

TEST_F(LexerTest, DirectiveNeedsItsExactName) {
  feed("# PUBLIC #Public x");
  while (source.nextToken() != TK_END || !source.atRealEnd()) {
  }
  EXPECT_FALSE(source.publicMode());
}

// A NUL byte of the source is never skipped: it ends a name, a number, a "#" or
// a comment and then reads as a bad TK_END of its own.
TEST_F(LexerTest, NulByteIsABadTokenWhereverItStands) {
  const std::vector<std::pair<std::vector<std::string>, std::vector<Tok>>> cases = {
      {{"abc", "\0def\n"s}, {{TK_NAME, "abc"}, {TK_END, ""}, {TK_NAME, "def"}}},
      {{"12", "\0"s}, {{TK_NUMBER, "1", 12}, {TK_END, ""}}},
      {{"0x1", "\0"s}, {{TK_NUMBER, "0", 1}, {TK_END, ""}}},
      {{"#", "\0"s}, {{TK_HASH, "#"}, {TK_END, ""}}},
      {{"=", "\0"s}, {{TK_ASSIGN, "="}, {TK_END, ""}}},
      {{"a // note", "\0b\n"s}, {{TK_NAME, "a"}, {TK_END, ""}, {TK_NAME, "b"}}},
      {{"\"ab", "\0"s}, {{TK_END, "ab"}}},
      {{"\0"s, "\0"s}, {{TK_END, ""}, {TK_END, ""}}},
  };
  for (const auto& [chunks, expected] : cases) {
    feedChunks(chunks);
    EXPECT_EQ(tokensOf(source), expected) << "first chunk \"" << chunks[0] << "\"";
  }
}

// A name comes with the row of the keyword it names in the table given to the
// source, also when a chunk ends inside it and when it is put back.
TEST_F(LexerTest, NameTokensCarryTheirKeywordRow) {
  struct Row {
    std::string_view keyword;
  };
  static constexpr Row kRows[] = {{"$IF"}, {"$WHILE"}};
  static constexpr KeywordIndex kKeywords{kRows, &Row::keyword};

  feed("$IF");
  EXPECT_EQ(source.nextToken(), TK_NAME);
  EXPECT_EQ(source.keyword(), KeywordIndex::kNone);  // no table yet

  source.setKeywords(kKeywords);
  feedChunks({"$IF x $if $IFF $WH", "ILE #$IF\n$WHILE"});
  const std::vector<int> expected = {
      0, KeywordIndex::kNone, KeywordIndex::kNone, KeywordIndex::kNone, 1, 1};
  std::vector<int> rows;
  while (source.nextToken() == TK_NAME) {
    source.backspaceToken();
    source.nextToken();
    rows.push_back(source.keyword());
  }
  EXPECT_EQ(rows, expected);
}

TEST_F(LexerTest, RealEndIsToldFromABadEnd) {
  feed("? \"open");
  EXPECT_EQ(source.nextToken(), TK_END);
  EXPECT_FALSE(source.atRealEnd());
  EXPECT_EQ(source.nextToken(), TK_END);
  EXPECT_FALSE(source.atRealEnd());
  EXPECT_EQ(source.nextToken(), TK_END);
  EXPECT_TRUE(source.atRealEnd());
  EXPECT_EQ(source.nextToken(), TK_END);
  EXPECT_TRUE(source.atRealEnd());
}

TEST_F(LexerTest, BackspacedTokenIsDeliveredAgainWithItsText) {
  feed("alpha 42 beta");
  EXPECT_EQ(source.nextToken(), TK_NAME);
  source.backspaceToken();
  EXPECT_EQ(source.nextToken(), TK_NAME);
  EXPECT_EQ(source.tokenText(), "alpha");
  EXPECT_EQ(source.nextToken(), TK_NUMBER);
  source.backspaceToken();
  EXPECT_EQ(source.nextToken(), TK_NUMBER);
  EXPECT_EQ(source.numberValue(), 42);
  EXPECT_EQ(source.nextToken(), TK_NAME);
  EXPECT_EQ(source.tokenText(), "beta");
}

// getToken delivers a directive as it is; put back, it is still applied and
// passed over by nextToken like one scanned afresh.
TEST_F(LexerTest, BackspacedDirectiveIsAppliedByNextToken) {
  feed("#PUBLIC x");
  EXPECT_EQ(source.getToken(), TK_DIRECTIVE);
  source.backspaceToken();
  EXPECT_EQ(source.getToken(), TK_DIRECTIVE);
  source.backspaceToken();
  EXPECT_FALSE(source.publicMode());
  EXPECT_EQ(source.nextToken(), TK_NAME);
  EXPECT_EQ(source.tokenText(), "x");
  EXPECT_TRUE(source.publicMode());
}

// A bad TK_END that is pushed back must come again, or "?x = 1;" would read as
// "x = 1;".
TEST_F(LexerTest, BackspacedBadEndIsKept) {
  feed("?x");
  EXPECT_EQ(source.nextToken(), TK_END);
  source.backspaceToken();
  EXPECT_EQ(source.nextToken(), TK_END);
  EXPECT_FALSE(source.atRealEnd());
  EXPECT_EQ(source.tokenText(), "?");
  EXPECT_EQ(source.nextToken(), TK_NAME);
  EXPECT_EQ(source.tokenText(), "x");
}

// A peek leaves the token for nextToken, however often it is repeated: a name,
// a bad TK_END, which must not vanish, and the real end.
TEST_F(LexerTest, PeekedTokenIsDeliveredNext) {
  feed("a ? ;");
  EXPECT_EQ(source.peekToken(), TK_NAME);
  EXPECT_EQ(source.peekToken(), TK_NAME);
  EXPECT_EQ(source.nextToken(), TK_NAME);
  EXPECT_EQ(source.tokenText(), "a");
  EXPECT_EQ(source.peekToken(), TK_END);
  EXPECT_EQ(source.peekToken(), TK_END);
  EXPECT_FALSE(source.atRealEnd());
  EXPECT_EQ(source.nextToken(), TK_END);
  EXPECT_FALSE(source.atRealEnd());
  EXPECT_EQ(source.tokenText(), "?");
  EXPECT_EQ(source.peekToken(), TK_SEMICOLON);
  EXPECT_EQ(source.nextToken(), TK_SEMICOLON);
  EXPECT_EQ(source.peekToken(), TK_END);
  EXPECT_TRUE(source.atRealEnd());
  EXPECT_EQ(source.nextToken(), TK_END);
  EXPECT_TRUE(source.atRealEnd());
}

TEST_F(LexerTest, BackspacedRealEndStoresNothing) {
  feed("x");
  EXPECT_EQ(source.nextToken(), TK_NAME);
  EXPECT_EQ(source.nextToken(), TK_END);
  source.backspaceToken();
  source.backspaceToken();  // nothing was stored, so this is no second pushback
  EXPECT_EQ(source.nextToken(), TK_END);
  EXPECT_TRUE(source.atRealEnd());
}

// After a literal, the bytes that follow are only looked at: the answer is
// true only where no scan could make a string of them, and either way the
// literal's text, the line count and the tokens after it stay as they were.
struct NotStringCase {
  std::vector<std::string> chunks;
  bool cannotBeString;
  int next;  // the token after the literal
};

void PrintTo(const NotStringCase& c, std::ostream* os) {
  for (const std::string& chunk : c.chunks) *os << "[" << chunk << "]";
}

class NextCannotBeStringTest : public LexerTest,
                               public ::testing::WithParamInterface<NotStringCase> {};

TEST_P(NextCannotBeStringTest, LooksWithoutReading) {
  feedChunks(GetParam().chunks);
  ASSERT_EQ(source.nextToken(), TK_STRING);
  const int32_t line = source.lineNumber();
  EXPECT_EQ(source.nextCannotBeString(), GetParam().cannotBeString);
  EXPECT_EQ(source.tokenText(), "lit");
  EXPECT_EQ(source.lineNumber(), line);
  EXPECT_EQ(source.nextToken(), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(AfterALiteral, NextCannotBeStringTest,
                         testing::Values(NotStringCase{{"\"lit\")"}, true, TK_RPAREN},
                                         NotStringCase{{"\"lit\"x"}, true, TK_NAME},
                                         NotStringCase{{"\"lit\" \t+# 1"}, true, TK_PLUS_NUM},
                                         NotStringCase{{"\"lit\"\n\n  ;"}, true, TK_SEMICOLON},
                                         NotStringCase{{"\"lit\" ?"}, true, TK_END},
                                         NotStringCase{{"\"l\\it\";"}, true, TK_SEMICOLON},
                                         NotStringCase{{"\"lit\" \"more\""}, false, TK_STRING},
                                         NotStringCase{{"\"lit\" // c\n;"}, false, TK_SEMICOLON},
                                         NotStringCase{{"\"lit\" / 2"}, false, TK_SLASH},
                                         NotStringCase{{"\"lit\" #PUBLIC ;"}, false, TK_SEMICOLON},
                                         NotStringCase{{"\"lit\" #"}, false, TK_HASH},
                                         // The block ends before what follows is seen.
                                         NotStringCase{{"\"lit\"  \n", ";"}, false, TK_SEMICOLON},
                                         NotStringCase{{"\"lit\"", "\"more\""}, false, TK_STRING},
                                         NotStringCase{{"\"lit\""}, false, TK_END},
                                         // A literal that runs across blocks is kept in the
                                         // tokenizer's own buffer.
                                         NotStringCase{{"\"l", "it\" ;"}, true, TK_SEMICOLON}));

TEST_F(LexerTest, NextCannotBeStringIsFalseWhileATokenIsPutBack) {
  feed("\"lit\" ;");
  ASSERT_EQ(source.nextToken(), TK_STRING);
  EXPECT_EQ(source.peekToken(), TK_SEMICOLON);
  EXPECT_FALSE(source.nextCannotBeString());
  EXPECT_EQ(source.nextToken(), TK_SEMICOLON);
}

struct FatalExit : std::runtime_error {
  explicit FatalExit(int s) : std::runtime_error("fatal exit"), status(s) {}
  int status;
};

[[noreturn]] void throwFatalExit(int status, platform::ExitKind) {
  throw FatalExit(status);
}

class BackspaceTwiceTest : public LexerTest {
 protected:
  void SetUp() override { previous_ = platform::setFatalExitHook(throwFatalExit); }
  void TearDown() override { platform::setFatalExitHook(previous_); }

  // Backspaces twice and returns the exit status and the message box's text.
  std::pair<int, std::string> backspaceTwice() {
    source.backspaceToken();
    ::testing::internal::CaptureStderr();
    int status = -1;
    try {
      source.backspaceToken();
    } catch (const FatalExit& exit) {
      status = exit.status;
    }
    return {status, ::testing::internal::GetCapturedStderr()};
  }

 private:
  platform::FatalExitHook previous_ = nullptr;
};

TEST_F(BackspaceTwiceTest, IsAnInternalError) {
  feed("a b");
  source.nextToken();
  const auto [status, box] = backspaceTwice();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(box, "Internal error in backspaceToken\n");
  EXPECT_TRUE(messages.empty());  // not a diagnostic
}

TEST_F(BackspaceTwiceTest, IsAnInternalErrorAfterABadEnd) {
  feed("? b");
  source.nextToken();
  const auto [status, box] = backspaceTwice();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(box, "Internal error in backspaceToken\n");
}

// A token taken again after it was put back may be put back once more, and
// no more than once, whatever kind it is.
TEST_F(BackspaceTwiceTest, IsAnInternalErrorAfterATokenTakenAgain) {
  for (const char* text : {"a b", "? b", "#PUBLIC b"}) {
    SCOPED_TRACE(text);
    feed(text);
    const int token = source.getToken();
    source.backspaceToken();
    EXPECT_EQ(source.getToken(), token);
    const auto [status, box] = backspaceTwice();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(box, "Internal error in backspaceToken\n");
  }
}

}  // namespace
}  // namespace solvane::test
