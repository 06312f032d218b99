// `varno run` and `varno test` as whole processes: the forms of their output,
// their usage errors with nothing on standard output, and their statuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "process.h"
#include "scratch_folder.h"

namespace solvane::test {
namespace {

// Runs varno's run and test commands as child processes on a small greeting script, both from its
// source and from a module built out of it. The fixture writes the script before each test, and
// tests add world files, inputs, transcripts or modules beside it. Spoken lines, traces and JSON
// records are expected on standard output, while faults and usage errors show on standard error.
// Status 1 stands for a run or transcript that fails, and 2 for a command that cannot start as it
// was given. Module tests must build first, since they load the file that this leaves in the
// folder.
ProcessResult varno(const std::vector<std::string>& args) {
  return runProcess(SOLVANE_VARNO_PATH, args);
}

// Here "+" joins text and "+#" adds numbers, so count faults on "x" while greet takes any text.
// greet is public and count is not, which separates runs from source, where both can be called,
// from runs of a module. Tests expect exact lines and addresses, such as 8:3 for count's $RETURN,
// so any edit here shifts them.
const char* const kGreeter =
    "$PUBLIC $FUNC greet(who) {\n"
    "  $DEBUG(\"greeting \" + who);\n"
    "  $SAY(\"Hello, \" + who);\n"
    "  $SAY(\"You said: \" + $LISTEN());\n"
    "  $RETURN $GET_PARTY_ASL(who);\n"
    "} greet;\n"
    "$FUNC count(n) {\n"
    "  $RETURN n +# 1;\n"
    "} count;\n";

class VarnoRun : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    source_ = write("greeter.varno", kGreeter);
  }
  // The path of the script as write returned it, which also begins the fault messages expected
  // below.
  std::string source_;
};

TEST_F(VarnoRun, TextFormSaysLinesAndReadsTheInput) {
  // The "\r\n" must be stripped as a line end, or "You said: ale" would carry a stray "\r". greet
  // listens once, so the second line stays unread.
  const std::string input = write("input.txt", "ale\r\nmore\n");
  const ProcessResult run = varno({"run", source_, "greet", "Bob", "--input", input});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Hello, Bob\nYou said: ale\n");
  // Debug text is kept apart from what the script says. The value that greet returns is not
  // printed in this form.
  EXPECT_EQ(run.err, "greeting Bob\n");
}

TEST_F(VarnoRun, TraceAndJsonFormsShowCallsEndAndState) {
  const std::string world = write(
      "world.json", R"({"state": [["$GET_PARTY_ASL", "Bob", "friend\u00e9"]], "answers": {}})");
  const ProcessResult trace = varno({"run", source_, "greet", "Bob", "--world", world, "--trace"});
  EXPECT_EQ(trace.status, 0) << trace.err;
  // The trace lists each call in order with its result, then the return value, then the state.
  // With no input given, $LISTEN yields an empty string.
  EXPECT_EQ(trace.out,
            "$DEBUG(\"greeting Bob\") = \"\"\n"
            "$SAY(\"Hello, Bob\") = \"\"\n"
            "$LISTEN() = \"\"\n"
            "$SAY(\"You said: \") = \"\"\n"
            "$GET_PARTY_ASL(\"Bob\") = \"friend\xC3\xA9\"\n"
            "return \"friend\xC3\xA9\"\n"
            "state $GET_PARTY_ASL(\"Bob\") = \"friend\xC3\xA9\"\n");

  // count(n) starts at address 22: its signature, n and "1" are fetched, and
  // +# at 25 faults. A byte that is not UTF-8 becomes U+FFFD in JSON.
  const ProcessResult json = varno({"run", source_, "count", "\xFF", "--format=json"});
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.out,
            "{\"fault\":\"not a number\",\"address\":25,\"steps\":3}\n"
            "{\"state\":[]}\n");
  // The "--" lets "-5" pass as an argument for count instead of an option; -5 + 1 gives "-4".
  const ProcessResult counted = varno({"run", source_, "count", "--format=json", "--", "-5"});
  EXPECT_EQ(counted.out, "{\"return\":\"-4\",\"steps\":6}\n{\"state\":[]}\n");
  const ProcessResult named = varno({"run", source_, "greet", "\xFF", "--format=json"});
  // EF BF BD is U+FFFD in UTF-8: the replacement also applies to text that the script has joined
  // to the bad byte.
  EXPECT_NE(named.out.find("{\"call\":\"$DEBUG\",\"args\":[\"greeting \xEF\xBF\xBD\"],"
                           "\"result\":\"\"}\n"),
            std::string::npos)
      << named.out;
}

TEST_F(VarnoRun, ModulesRunTheirEntryPointsAndFaultsNameTheAddress) {
  const std::string module = at("greeter.mod");
  // An assertion, because the runs below mean nothing without the module.
  ASSERT_EQ(varno({"build", source_, "-o", module}).status, 0);
  const ProcessResult run = varno({"run", module, "greet", "Ann", "--trace"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("$SAY(\"Hello, Ann\") = \"\"\n"), std::string::npos);
  // count is not public: a module has no entry point for it.
  const ProcessResult hidden = varno({"run", module, "count", "1"});
  // Asking for a hidden function is a usage error, status 2, unlike a fault during a run, which
  // gives 1.
  EXPECT_EQ(hidden.status, 2);
  EXPECT_EQ(hidden.out, "");
  EXPECT_NE(hidden.err.find("has no entry point 'count'"), std::string::npos) << hidden.err;

  const ProcessResult stopped = varno({"run", module, "greet", "Ann", "--max-steps", "3"});
  EXPECT_EQ(stopped.status, 1);
  // Three words are run; the fourth, the join before $DEBUG, is not.
  EXPECT_EQ(stopped.err, module + ": fault: step limit reached at address 4\n");
}

TEST_F(VarnoRun, FaultsInASourceShowAtTheirStatement) {
  const ProcessResult run = varno({"run", source_, "count", "x"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  // The place is the start of the $RETURN statement, column 3, not that of the "+#" within it.
  EXPECT_EQ(run.err, source_ + ":8:3: fault: not a number\n");
}

TEST_F(VarnoRun, EndlessScriptsStopAtTheirLimits) {
  const std::string endless = write("endless.varno",
                                    "$FUNC deeper(n) {\n"
                                    "  $RETURN deeper(n +# 1);\n"
                                    "} deeper;\n"
                                    "$FUNC forever() {\n"
                                    "  $WHILE (true) {\n"
                                    "  };\n"
                                    "} forever;\n");
  // No step limit is passed here, so the nesting limit has to end the recursion by itself.
  const ProcessResult deep = varno({"run", endless, "deeper", "0", "--format=json"});
  EXPECT_EQ(deep.status, 1);
  EXPECT_EQ(deep.err, endless + ":2:3: fault: calls nested too deeply\n");
  // Searching backwards from position 0 can match just at the start, so this tests for a prefix
  // and leaves the address and step count open.
  EXPECT_EQ(deep.out.rfind("{\"fault\":\"calls nested too deeply\",", 0), 0u) << deep.out;
  const ProcessResult loop = varno({"run", endless, "forever", "--max-steps", "1000"});
  EXPECT_EQ(loop.status, 1);
  EXPECT_EQ(loop.err, endless + ":5:3: fault: step limit reached\n");
}

TEST_F(VarnoRun, DamagedModulesAndBrokenSourcesAreRefused) {
  const std::string module = at("greeter.mod");
  ASSERT_EQ(varno({"build", source_, "-o", module}).status, 0);
  // Ten bytes keep the four-byte count of code words and six bytes of code, one word and a half.
  // The loader must notice that the code section is cut short.
  std::filesystem::resize_file(module, 10);
  const ProcessResult damaged = varno({"run", module, "greet", "Ann"});
  EXPECT_EQ(damaged.status, 1);
  EXPECT_EQ(damaged.out, "");
  EXPECT_EQ(
      damaged.err.rfind("varno: error: damaged module file " + module + ": code section, ", 0), 0u)
      << damaged.err;

  const std::string broken = write("broken.varno", "$FUNC f() {\n} g;\n");
  const ProcessResult compiled = varno({"run", broken, "f"});
  const ProcessResult checked = varno({"check", broken});
  EXPECT_EQ(compiled.status, 1);
  EXPECT_EQ(compiled.out, "");
  // A source that does not compile gives the same text as check, but on standard error, as
  // standard output is kept for the script's own output.
  EXPECT_EQ(compiled.err, checked.out);
}

TEST_F(VarnoRun, UsageErrorsPrintNothingOnStandardOutput) {
  // The cases go from a bare command to a complete one with a bad option. Those with a valid call
  // would print greetings if the script were started before the options were checked, and the
  // empty output rules that out.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"run"}, "no file given"},
      {{"run", source_}, "no function given"},
      {{"run", source_, "nobody"}, "'" + source_ + "' has no function 'nobody'"},
      {{"run", source_, "greet"}, "'greet' takes 1 argument, not 0"},
      {{"run", source_, "count", "1", "2"}, "'count' takes 1 argument, not 2"},
      {{"run", source_, "greet", "x", "--max-steps", "many"}, "--max-steps needs a whole number"},
      {{"run", source_, "greet", "x", "--colour"}, "unknown option '--colour'"},
  };
  for (const auto& c : cases) {
    const ProcessResult run = varno(c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_NE(run.err.find("varno: error: " + c.message), std::string::npos) << run.err;
  }
}

TEST_F(VarnoRun, MalformedWorldFilesNameThePlace) {
  // Each case pairs a wrong world file with the path to its first wrong value, counting from 0: in
  // ["3", 5] the number is item 1. A state entry needs three strings and a function that state can
  // hold, so $SAY is refused despite its three. Text that does not parse, or whose top level is no
  // object, is blamed on "the file".
  const struct {
    const char* json;
    const char* place;
  } cases[] = {
      {R"({"answers": {"$RANDOM": ["3", 5]}})", "answers.$RANDOM[1]"},
      {R"({"answers": {"$Myself": 5}})", "answers.$Myself"},
      {R"({"answers": {"$Nobody": "x"}})", "answers.$Nobody"},
      {R"({"answers": ["x"]})", "answers"},
      {R"({"state": [["$GET_PARTY_ASL", "value"]]})", "state[0]"},
      {R"({"state": [["$GET_PARTY_ASL", "k", "v"], ["$SAY", "x", "y"]]})", "state[1]"},
      {R"({"state": [["$GET_PARTY_ASL", 1, "v"]]})", "state[0][1]"},
      {R"({"state": {}})", "state"},
      {R"({"answer": {}})", "answer"},
      {R"([])", "the file"},
      {R"({"answers": )", "the file"},
  };
  for (const auto& c : cases) {
    const std::string world = write("world.json", c.json);
    const ProcessResult run = varno({"run", source_, "greet", "x", "--world", world});
    EXPECT_EQ(run.status, 2) << c.json;
    EXPECT_EQ(run.out, "") << c.json;
    // The colon after the place makes it match in full: a message about "answers.$Myself" would
    // not pass for "answers".
    EXPECT_NE(run.err.find("world file '" + world + "': " + c.place + ": "), std::string::npos)
        << run.err;
  }
}

TEST_F(VarnoRun, TranscriptTestsPassFailAndUpdate) {
  std::filesystem::create_directory(at("sub"));
  // A transcript test has headers, a "---" line and the expected trace. Script paths are taken
  // from the test file's own folder, which is why the files in sub use "..".
  write("greet.vtest",
        "# The greeting.\n"
        "script: greeter.varno\n"
        "call: count \"41\"\n"
        "---\n"
        "return \"42\"\n");
  const std::string wrong = write("sub/wrong.vtest",
                                  "script: ../greeter.varno\n"
                                  "call: count \"1\"\n"
                                  "---\n"
                                  "return \"3\"\n");
  write("sub/unknown.vtest", "script: ../greeter.varno\nsay: hello\n---\n");
  const ProcessResult run = varno({"test", dir_});
  EXPECT_EQ(run.status, 1);
  // The folder is searched with its subfolders, and results come in path order, although
  // wrong.vtest was written before unknown.vtest. A bad header counts as a failed test and does
  // not stop the others. For the wrong one, 1 +# 1 gives 2 against the expected 3.
  EXPECT_EQ(run.out, "ok   " + dir_ + "/greet.vtest\n" + "FAIL " + dir_ + "/sub/unknown.vtest\n" +
                         dir_ + "/sub/unknown.vtest:2: error: unknown header 'say'\n" + "FAIL " +
                         wrong + "\n--- " + wrong + " (expected)\n+++ " + wrong +
                         " (actual)\n@@ -1,1 +1,1 @@\n-return \"3\"\n+return \"2\"\n" +
                         "1 passed, 2 failed\n");

  // Updating accepts the actual transcript as the expected one and succeeds, so the plain run
  // after it must pass.
  const ProcessResult update = varno({"test", "--update", wrong});
  EXPECT_EQ(update.status, 0) << update.out;
  EXPECT_EQ(varno({"test", wrong}).out, "ok   " + wrong + "\n1 passed, 0 failed\n");
  std::ifstream in(wrong);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file is read back to show that the headers stay as they were and just the part after "---"
  // is replaced.
  EXPECT_EQ(text, "script: ../greeter.varno\ncall: count \"1\"\n---\nreturn \"2\"\n");

  // A path that does not exist is an error in the command, not a failed test.
  EXPECT_EQ(varno({"test", at("missing")}).status, 2);
}

TEST_F(VarnoRun, TranscriptTestsRunModulesByTheirEntryPoints) {
  ASSERT_EQ(varno({"build", source_, "-o", at("greeter.mod")}).status, 0);
  // The answer header sets what a function returns and the input header what $LISTEN hears, so no
  // world or input file is needed.
  const std::string test = write("module.vtest",
                                 "module: greeter.mod\n"
                                 "call: greet \"Ann\"\n"
                                 "answer: $GET_PARTY_ASL \"friend\"\n"
                                 "input: \"hi\"\n"
                                 "---\n"
                                 "$DEBUG(\"greeting Ann\") = \"\"\n"
                                 "$SAY(\"Hello, Ann\") = \"\"\n"
                                 "$LISTEN() = \"hi\"\n"
                                 "$SAY(\"You said: hi\") = \"\"\n"
                                 "$GET_PARTY_ASL(\"Ann\") = \"friend\"\n"
                                 "return \"friend\"\n");
  EXPECT_EQ(varno({"test", test}).out, "ok   " + test + "\n1 passed, 0 failed\n");
  const std::string hidden = write("hidden.vtest", "module: greeter.mod\ncall: count \"1\"\n---\n");
  const ProcessResult run = varno({"test", hidden});
  // A missing entry point fails the test with status 1, where the run command would refuse it with
  // 2.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(
      run.out.find(hidden + ": error: '" + at("greeter.mod") + "' has no entry point 'count'"),
      std::string::npos)
      << run.out;
}

// The little-endian u32 at `offset` of a module's bytes.
uint32_t wordAt(const std::string& bytes, std::size_t offset) {
  uint32_t word = 0;
  // Goes from the highest byte down, shifting the earlier ones up: 01 02 00 00 gives 0x0201, or
  // 513. Without the cast, a char of 0x80 or more could be sign-extended and spoil the higher
  // bits. The four bytes must lie within the string, as indexing does not check.
  for (std::size_t i = 4; i-- > 0;) word = word << 8 | static_cast<uint8_t>(bytes[offset + i]);
  return word;
}

void putWord(std::string& bytes, std::size_t offset, uint32_t word) {
  // The reverse of wordAt: each cast keeps the low eight bits, so 513 is stored as 01 02 00 00.
  // The bytes are overwritten in place and the length stays the same.
  for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(word >> (8 * i));
}

// A run holds what it touches of a module's constants, not a value for each:
// four million constants that it never fetches fit in a few megabytes.
TEST_F(VarnoRun, ConstantsThatARunNeverFetchesCostLittleMemory) {
#ifdef SOLVANE_SANITIZED
  GTEST_SKIP() << "a memory limit cannot work under the sanitizers";
#endif
  const std::string module = at("tiny.mod");
  write("tiny.varno", "$PUBLIC $FUNC f() { $SAY(\"hi\"); } f;\n");
  ASSERT_EQ(varno({"build", at("tiny.varno"), "-o", module}).status, 0);
  std::ifstream in(module, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The constant count follows the code words; each of the compiler's few
  // constants here has a length of one byte before its text.
  const std::size_t countAt = 4 + 4 * std::size_t{wordAt(bytes, 0)};
  const uint32_t count = wordAt(bytes, countAt);
  std::size_t end = countAt + 4;
  // Steps over each constant by its length byte and its text, three bytes for "hi", to find where
  // new ones can be added.
  for (uint32_t i = 0; i < count; ++i) end += 1 + static_cast<uint8_t>(bytes[end]);
  constexpr uint32_t kExtra = 4'000'000;
  std::string extra;
  // Each constant is a length byte of 1 and the letter "a". The literal is split because "\x01a"
  // would be read as the single byte 0x1A.
  for (uint32_t i = 0; i < kExtra; ++i)
    extra +=
        "\x01"
        "a";
  // Adding after the last constant keeps the positions of the old ones, which the code refers to.
  // The count must be raised by the same number, or the loader would take the new bytes for what
  // follows the constants.
  bytes.insert(end, extra);
  putWord(bytes, countAt, count + kExtra);
  const std::string large = write("large.mod", bytes);

  // The file itself adds about 8 MB. Holding even 24 bytes for each constant would take 96 million
  // bytes, more than the 67 million allowed here, so the run would fail if it built them all.
  const ProcessResult run =
      runProcess(SOLVANE_VARNO_PATH, {"run", large, "f", "--trace"}, {.addressSpace = 64 << 20});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "$SAY(\"hi\") = \"\"\nreturn \"\"\n");
}

}  // namespace
}  // namespace solvane::test
