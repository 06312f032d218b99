// The exact lines a diagnostic sends to the MessageSink: a primary error with
// its location block, a context line, and the dots after the twelfth report;
// and the same reports gathered into one structured Diagnostic.
#include <optional>
#include <string>
#include <vector>

#include "diagnostic_printer.h"
#include "lexer/input_source.h"
#include "lexer/token_codes.h"
#include "lexer_fixture.h"

namespace solvane::test {
namespace {

using Lines = std::vector<std::string>;
using DiagnosticsTest = LexerTest;

// The second argument of 1 marks a primary error: the text gains a leading "%" and five more lines
// follow, so one call sends six messages. The quoted source line keeps its own newline.
TEST_F(DiagnosticsTest, PrimaryErrorCarriesTheLocationBlock) {
  feed("abc def\nnext\n");
  source.nextToken();
  source.reportError("Something is wrong", 1);
  EXPECT_EQ(messages, (Lines{"%Something is wrong", " Error in ", "main program",
                             "\n   at line number 1\n", "The last token encountered was 'abc'\n",
                             "The line being parsed was 'abc def\n'\n"}));
}

TEST_F(DiagnosticsTest, LineNumberIsOneAheadAtTheLastTokenOfALine) {
  feed("abc\ndef\n");
  source.nextToken();
  source.reportError("Late", 1);
  // ASSERT rather than EXPECT, because indexing a shorter vector below would be undefined.
  ASSERT_EQ(messages.size(), 6u);
  EXPECT_EQ(messages[3], "\n   at line number 2\n");
  EXPECT_EQ(messages[5], "The line being parsed was 'abc\n'\n");
}

// A second argument of 0 marks a context line, which gets neither the "%" nor the location block.
TEST_F(DiagnosticsTest, ContextLineIsTheMessageAlone) {
  feed("x\n");
  source.nextToken();
  source.reportError("Called from compileIf", 0);
  EXPECT_EQ(messages, Lines{"Called from compileIf"});
}

TEST_F(DiagnosticsTest, AfterTwelveReportsOnlyDotsArePrinted) {
  feed("x\n");
  source.nextToken();
  source.reportError("First", 1);
  // "First" plus i = 2 to 12 makes exactly twelve reports, so the next one is the first to be cut
  // to a dot.
  for (int i = 2; i <= 12; ++i) source.reportError("Called from f" + std::to_string(i), 0);
  // Clearing the sink's texts leaves the source's count alone, which goes on to 14 below.
  messages.clear();
  source.reportError("Thirteenth", 1);
  source.reportError("Called from fourteenth", 0);
  EXPECT_EQ(messages, (Lines{".", "."}));
  EXPECT_EQ(InputSourceProbe::messageCount(source), 14);
}

// Eleven context lines put the primary error exactly on the limit, and its six messages still
// count as one report.
TEST_F(DiagnosticsTest, TwelfthReportIsStillPrintedInFull) {
  feed("x\n");
  source.nextToken();
  for (int i = 1; i <= 11; ++i) source.reportError("Called from f", 0);
  messages.clear();
  source.reportError("Twelfth", 1);
  EXPECT_EQ(messages.size(), 6u);
  EXPECT_EQ(messages[0], "%Twelfth");
}

TEST_F(DiagnosticsTest, StartingACompilationResetsTheCount) {
  feed("x\n");
  // Thirteen reports pass the limit, so without the reset by the second feed the last report would
  // print as a dot.
  for (int i = 0; i < 13; ++i) source.reportError("Called from f", 0);
  feed("x\n");
  messages.clear();
  source.reportError("Called from g", 0);
  EXPECT_EQ(messages, Lines{"Called from g"});
}

// The input has no newline, so the number stays 1 even at the end.
TEST_F(DiagnosticsTest, AfterTheEndOfInputTheLineIsNull) {
  feed("abc");
  EXPECT_EQ(source.nextToken(), TK_NAME);
  EXPECT_EQ(source.nextToken(), TK_END);
  source.reportError("Missing closing brace", 1);
  EXPECT_EQ(messages, (Lines{"%Missing closing brace", " Error in ", "main program",
                             "\n   at line number 1\n", "The last token encountered was ''\n",
                             "The line being parsed was '(null)'\n"}));
}

TEST_F(DiagnosticsTest, MessageIsNeverAFormat) {
  feed("x\n");
  source.nextToken();
  source.reportError("100% sure: %s %d %n", 1);
  source.reportError("50%s", 0);
  // Six messages from the primary error and one from the context line, which is therefore at index
  // 6.
  ASSERT_EQ(messages.size(), 7u);
  EXPECT_EQ(messages[0], "%100% sure: %s %d %n");
  EXPECT_EQ(messages[6], "50%s");
}

TEST_F(DiagnosticsTest, LastTokenAndLineAreShownAsRead) {
  feed("  \"a%sb\" ;\n");
  EXPECT_EQ(source.nextToken(), TK_STRING);
  source.reportError("Odd", 1);
  ASSERT_EQ(messages.size(), 6u);
  // The token is shown without its quotes, the line with them and its leading blanks.
  EXPECT_EQ(messages[4], "The last token encountered was 'a%sb'\n");
  EXPECT_EQ(messages[5], "The line being parsed was '  \"a%sb\" ;\n'\n");
}

// The structured error

TEST_F(DiagnosticsTest, ErrorIsTheFirstPrimaryReportAndTheRestAreNotesInOrder) {
  feed("first second\n");
  source.nextToken();
  source.reportError("Attempting something", 0);
  source.nextToken();
  source.reportError("The real fault", 1);
  source.reportError("Called from f", 0);
  source.reportError("Called from g", 1);
  // "second" starts at column 7 and its six bytes end before column 13, as endColumn is exclusive.
  // The line is the token's own, 1, although it is the last token there. A later primary report
  // becomes a note and keeps its "%".
  EXPECT_EQ(source.structuredError(),
            (Diagnostic{"The real fault",
                        {1, 7, 13},
                        {"Attempting something", "Called from f", "%Called from g"}}));
}

TEST_F(DiagnosticsTest, WithoutAPrimaryReportTheFirstIsTheError) {
  feed("  $Myself()\n");
  source.nextToken();
  source.reportError("Expected a value", 0);
  // Moving on to the next token must not shift the error's location, which stays at "$Myself",
  // columns 3 to 10, where it was reported.
  source.nextToken();
  source.reportError("Called from h", 0);
  EXPECT_EQ(source.structuredError(),
            (Diagnostic{"Expected a value", {1, 3, 10}, {"Called from h"}}));
}

TEST_F(DiagnosticsTest, NotesKeepTheTextsThatArePrintedAsDots) {
  feed("x\n");
  source.nextToken();
  source.reportError("First", 1);
  for (int i = 2; i <= 14; ++i) source.reportError("Called from f" + std::to_string(i), 0);
  EXPECT_EQ(messages.back(), ".");
  const std::optional<Diagnostic> error = source.structuredError();
  ASSERT_TRUE(error.has_value());
  // Reports 2 to 14 give thirteen notes, the last two of which were printed only as dots.
  ASSERT_EQ(error->notes.size(), 13u);
  EXPECT_EQ(error->notes.back(), "Called from f14");
}

TEST_F(DiagnosticsTest, ErrorAtTheEndStandsJustPastTheLastByte) {
  feed("ab\ncd ");
  while (source.nextToken() != TK_END) {
  }
  source.reportError("Missing closing brace", 1);
  EXPECT_EQ(source.structuredError(), (Diagnostic{"Missing closing brace", {2, 4, 4}, {}}));
}

TEST_F(DiagnosticsTest, NothingReportedIsNoError) {
  feed("x\n");
  source.reportError("Old", 1);
  feed("x\n");
  source.nextToken();
  EXPECT_EQ(source.structuredError(), std::nullopt);
}

}  // namespace
}  // namespace solvane::test
