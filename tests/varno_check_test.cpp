// `varno check` run as a whole process, as an editor or a CI job runs it: the
// lines for failing files only, standard input, the exit statuses and the
// machine-readable forms.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "harness.h"
#include "process.h"
#include "scratch_folder.h"

namespace solvane::test {
namespace {

// Runs varno's check command as a child process and compares its exit status, standard output and
// standard error with what an editor or CI job would rely on. Each test writes small sources into
// a scratch folder and builds the expected text from the paths that write returns, since messages
// repeat a path as it was given. Compile errors go to standard output with status 1, while wrong
// usage goes to standard error with status 2. Tests that need redirection or another working
// folder start the program through /bin/sh instead of the helper.
ProcessResult varno(const std::vector<std::string>& args) {
  return runProcess(SOLVANE_VARNO_PATH, args);
}

using VarnoCheck = ScratchFolder;

// Public, so that the good source gives no warning either.
const char* const kGood = "$PUBLIC $FUNC greet(who) {\n  $SAY(\"Hello, \" + who);\n} greet;\n";
const char* const kBad = "$FUNC greet(who) {\n  $SAY(\"Hello, \" + who);\n} great;\n";

// The good file stands first and must leave no trace, and the error in the second file must not
// keep the third from being checked. Lines come in argument order.
TEST_F(VarnoCheck, PrintsOneLineForEachFileThatFails) {
  const std::string good = write("good.varno", kGood);
  const std::string bad = write("bad.varno", kBad);
  const std::string worse = write("worse.varno", "$FUNC a() {\n  $BREAK;\n} a;\n");
  const ProcessResult result = varno({"check", good, bad, worse});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, bad + ":3:3: error: Expected ending block name - greet: found 'great'\n" +
                            worse + ":2:3: error: $BREAK outside of $WHILE or $SWITCH\n");
  EXPECT_EQ(result.err, "");
}

TEST_F(VarnoCheck, PrintsNothingWhenEveryFileCompiles) {
  const std::string good = write("good.varno", kGood);
  // The example script from the source tree must give no warnings either, because the whole output
  // has to be empty.
  const ProcessResult result =
      varno({"check", good, std::string(SOLVANE_SOURCE_DIR) + "/examples/tavern.varno"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

TEST_F(VarnoCheck, FollowsTheErrorWithItsNotesOnRequest) {
  const std::string bad = write("bad.varno", kBad);
  const ProcessResult result = varno({"check", "--chain", bad});
  EXPECT_EQ(result.out, bad + ":3:3: error: Expected ending block name - greet: found 'great'\n" +
                            bad + ":1:7: note: in function `greet`\n");
  // The compiler form names the compiler's own routine instead, and its note repeats the place of
  // the error, 3:3, rather than that of the declaration.
  const ProcessResult compiler = varno({"check", "--chain=compiler", bad});
  EXPECT_EQ(compiler.out, bad + ":3:3: error: Expected ending block name - greet: found 'great'\n" +
                              bad + ":3:3: note: Called from compileFunctionDecl\n");
}

const char* const kThreeBroken =
    "$FUNC a() {\n  $SAY(\"a\")\n} a;\n"
    "$FUNC b(name) {\n  $SAY(nmae);\n} b;\n"
    "$FUNC c() {\n  $say(\"c\");\n} c;\n"
    "$FUNC d() {\n  a(); b(\"x\"); c();\n} d;\n";

TEST_F(VarnoCheck, ReportsEachBrokenDeclarationUpToTheLimit) {
  const std::string bad = write("three.varno", kThreeBroken);
  const std::string first =
      bad +
      ":2:12: error: Expected semi-colon at end of statement: '$SAY': the ';' is missing "
      "at the end of line 2\n";
  const std::string second =
      bad + ":5:8: error: Undefined symbol in expression term: 'nmae'; did you mean 'name'?\n";
  const std::string third =
      bad + ":8:3: error: Undefined name '$say' at start of statement: did you mean '$SAY'?\n";
  EXPECT_EQ(varno({"check", bad}).out, first + second + third);
  // With a limit of 2 the third error is dropped without any closing remark. The two calls also
  // cover both spellings, a separate value and one after "=".
  EXPECT_EQ(varno({"check", "--max-errors", "2", bad}).out, first + second);
  // Zero lifts the limit instead of hiding all errors, so the output equals that of the run
  // without the option.
  EXPECT_EQ(varno({"check", "--max-errors=0", bad}).out, first + second + third);
  const ProcessResult wrong = varno({"check", "--max-errors", "many", bad});
  EXPECT_EQ(wrong.status, 2);
  // Just the start is compared, so further usage text may follow the message.
  EXPECT_TRUE(wrong.err.starts_with("varno: error: --max-errors needs a count: 0 or more\n"));
}

// SolvaneCompile prints its primary error after a "%"; varno's first error
// begins with the same text.
TEST_F(VarnoCheck, TheFirstErrorBeginsAsSolvaneCompilesDoes) {
  const std::string bad = write("three.varno", kThreeBroken);
  const ProcessResult compiled = runProcess(SOLVANE_COMPILE_PATH, {bad, at("three.mod")});
  EXPECT_EQ(compiled.status, 1);
  std::string primary;
  // Both streams are searched, so the test does not depend on which one the compiler writes to. If
  // several lines begin with "%", the last one wins.
  for (const std::string& line : linesOf(compiled.out + compiled.err)) {
    if (line.starts_with("%")) primary = line.substr(1);
  }
  ASSERT_FALSE(primary.empty()) << compiled.out << compiled.err;
  const std::vector<std::string> checked = linesOf(varno({"check", bad}).out);
  // This must stop the test, since reading checked[0] from an empty list would be undefined
  // behaviour.
  ASSERT_FALSE(checked.empty());
  // The colons on both sides make the compiler's text match as a whole part of the line: varno may
  // add details after it but may not alter its words.
  EXPECT_NE(checked[0].find(": error: " + primary + ": "), std::string::npos) << checked[0];
}

TEST_F(VarnoCheck, ReadsStandardInputForADash) {
  const std::string bad = write("bad.varno", kBad);
  const ProcessResult result =
      runProcess("/bin/sh", {"-c", std::string(SOLVANE_VARNO_PATH) + " check - < " + bad});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "-:3:3: error: Expected ending block name - greet: found 'great'\n");
}

TEST_F(VarnoCheck, NamesAFileThatCannotBeReadAndGoesOn) {
  const std::string bad = write("bad.varno", kBad);
  const std::string missing = dir_ + "/missing.varno";
  // The missing file comes first, so the error reported for the second one proves that the run
  // went on. The two messages go to different streams.
  const ProcessResult result = varno({"check", missing, bad});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "varno: error: cannot read '" + missing + "': No such file or directory\n");
  EXPECT_EQ(result.out, bad + ":3:3: error: Expected ending block name - greet: found 'great'\n");
}

TEST_F(VarnoCheck, PrintsJsonLinesThatParse) {
  const std::string bad = write("bad.varno", kBad);
  const std::string worse =
      write("worse.varno", "$FUNC f() {\n  $VAR me;\n  me = $Myself();\n} f;\n");
  const ProcessResult result = varno({"check", "--format=json", bad, worse});
  EXPECT_EQ(result.status, 1);
  const std::vector<std::string> lines = linesOf(result.out);
  // The size is asserted before the lines are indexed: one JSON object for each failing file, each
  // on a line of its own.
  ASSERT_EQ(lines.size(), 2u);
  const nlohmann::json first = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(first["file"], bad);
  // The end column is one past the name: 'great' starts at column 3 and has five letters, so 3 + 5
  // = 8.
  EXPECT_EQ(first["endColumn"], 8);
  const nlohmann::json second = nlohmann::json::parse(lines[1]);
  EXPECT_EQ(second["message"],
            "Expected a function that returns a string value: '$Myself' returns Actor");
  EXPECT_EQ(second["line"], 3);
  EXPECT_EQ(second["column"], 8);
  // The notes are present although --chain was not given, unlike in the text form.
  EXPECT_EQ(second["notes"],
            nlohmann::json::parse(R"([{"line":1,"column":7,"message":"in function `f`"}])"));
}

TEST_F(VarnoCheck, PrintsOneSarifLogForAllFiles) {
  const std::string bad = write("bad.varno", kBad);
  const std::string good = write("good.varno", kGood);
  // The same bad file is given twice and must yield two results, while the good one yields none.
  // Parsing the whole output as one value would fail if a log were printed for each file.
  const ProcessResult result = varno({"check", "--format", "sarif", good, bad, bad});
  EXPECT_EQ(result.status, 1);
  const nlohmann::json log = nlohmann::json::parse(result.out);
  ASSERT_EQ(log["runs"][0]["results"].size(), 2u);
  EXPECT_EQ(log["runs"][0]["results"][1]["locations"][0]["physicalLocation"]["region"]["startLine"],
            3);
}

TEST_F(VarnoCheck, SarifNamesAFileThatCannotBeRead) {
  const std::string bad = write("bad.varno", kBad);
  const std::string missing = dir_ + "/missing.varno";
  const ProcessResult result = varno({"check", "--format=sarif", missing, bad});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "varno: error: cannot read '" + missing + "': No such file or directory\n");
  const nlohmann::json run = nlohmann::json::parse(result.out)["runs"][0];
  // The unreadable file is no result, as nothing in it was checked. It appears as a notification
  // of the run, and the same message still goes to standard error.
  EXPECT_EQ(run["results"].size(), 1u);
  EXPECT_EQ(run["invocations"][0]["toolExecutionNotifications"][0]["message"]["text"],
            "cannot read '" + missing + "': No such file or directory");
}

TEST_F(VarnoCheck, PrintsAFileNameWithALineEndOnOneLine) {
  const std::string bad = write("two\nlines.varno", kBad);
  const ProcessResult result = varno({"check", bad});
  EXPECT_EQ(result.status, 1);
  // The path from write holds a real line end, so the expected text is built by hand with a
  // backslash and an "n". Tools that read one message a line depend on this.
  EXPECT_EQ(result.out,
            dir_ +
                "/two\\nlines.varno:3:3: error: Expected ending block name - greet: found "
                "'great'\n");
  // So does a warning's line, and the line of a file that cannot be read.
  const std::string warned = write("three\nlines.varno", "$FUNC f() { $RETURN \"\"; } f;\n");
  const ProcessResult more = varno({"check", warned, dir_ + "/no\nsuch.varno"});
  EXPECT_EQ(more.status, 1);
  EXPECT_EQ(more.out, dir_ +
                          "/three\\nlines.varno:1:7: warning: function 'f' is never called and is "
                          "not public; call it, declare it '$PUBLIC $FUNC f', or remove it "
                          "[-Wunused-function]\n");
  EXPECT_EQ(more.err, "varno: error: cannot read '" + dir_ +
                          "/no\\nsuch.varno': No such file or directory\n");
}

TEST_F(VarnoCheck, SarifOfSourcesThatCompileHasNoResults) {
  const std::string good = write("good.varno", kGood);
  const ProcessResult result = varno({"check", "--format=sarif", good});
  EXPECT_EQ(result.status, 0);
  // An empty array is required: a missing or null "results" would compare unequal.
  EXPECT_EQ(nlohmann::json::parse(result.out)["runs"][0]["results"], nlohmann::json::array());
}

TEST_F(VarnoCheck, TakesAFileNamedLikeAnOptionAfterTwoDashes) {
  const std::string bad = write("-bad.varno", kBad);
  // The path that write returns begins with the folder, so it would not look like an option.
  // Changing into the folder allows the bare name with its leading dash.
  const ProcessResult result = runProcess(
      "/bin/sh", {"-c", "cd " + dir_ + " && " + SOLVANE_VARNO_PATH + " check -- -bad.varno"});
  EXPECT_EQ(result.out,
            "-bad.varno:3:3: error: Expected ending block name - greet: found 'great'\n");
}

// One refused command line, with the text expected between "varno: error: " and the end of that
// line.
struct UsageCase {
  std::vector<std::string> args;
  std::string message;
};

class VarnoUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(VarnoUsage, IsRefusedWithStatusTwo) {
  const ProcessResult result = varno(GetParam().args);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  // The added line end makes the message match its whole line, so extra words after it fail the
  // test, while usage text on later lines is allowed.
  EXPECT_TRUE(result.err.starts_with("varno: error: " + GetParam().message + "\n")) << result.err;
}

// An option without a file still counts as no source given. No case writes a.varno, so the option
// errors must be reported without a complaint about that file.
INSTANTIATE_TEST_SUITE_P(Check, VarnoUsage,
                         testing::Values(UsageCase{{"check"}, "no source file given"},
                                         UsageCase{{"check", "--chain"}, "no source file given"},
                                         UsageCase{{"check", "--verbose", "a.varno"},
                                                   "unknown option '--verbose'"},
                                         UsageCase{{"check", "--format=xml", "a.varno"},
                                                   "unknown format 'xml': use text, json or sarif"},
                                         UsageCase{{"check", "a.varno", "--format"},
                                                   "--format needs a value: text, json or sarif"}));

// --help and --version succeed wherever they stand.
class VarnoHelp : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(VarnoHelp, PrintsAndSucceeds) {
  const ProcessResult result = varno(GetParam());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // The last argument of each case decides which output to expect, so a new case must end with
  // --help or --version.
  if (GetParam().back() == "--version") {
    EXPECT_EQ(result.out, std::string("varno ") + SOLVANE_VERSION + "\n");
  } else {
    EXPECT_TRUE(result.out.starts_with("Usage: varno")) << result.out;
  }
}

// The last case names a file that the test does not create: help must be printed without trying to
// check it.
INSTANTIATE_TEST_SUITE_P(Commands, VarnoHelp,
                         testing::Values(std::vector<std::string>{"check", "--help"},
                                         std::vector<std::string>{"check", "--version"},
                                         std::vector<std::string>{"check", "a.varno", "--help"}));

TEST(VarnoHelpText, ListsTheCommands) {
  const ProcessResult result = varno({"--help"});
  // The line end and two spaces tie the match to an entry in the command list, not to a mention of
  // the word within a sentence.
  EXPECT_NE(result.out.find("\n  check "), std::string::npos) << result.out;
  const ProcessResult check = varno({"check", "--help"});
  EXPECT_TRUE(
      check.out.starts_with("Usage: varno check [--chain[=compiler]] [--max-errors N]\n"
                            "                   [--format=text|json|sarif] [-W...] [-w] FILE"));
}

}  // namespace
}  // namespace solvane::test
