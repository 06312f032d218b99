// `varno`'s commands when the system says no: memory that runs out anywhere and
// a file size limit. Each ends the command with a message and status 1, and a
// build leaves every file as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"
#include "scratch_folder.h"

namespace solvane::test {
namespace {

const std::string kOutOfMemory = "varno: error: Cannot allocate memory\n";

const char* const kGood = "$PUBLIC $FUNC greet(who) {\n  $SAY(\"Hello, \" + who);\n} greet;\n";
const char* const kBad = "$FUNC greet(who) {\n  $SAY(\"Hello, \" + who);\n} great;\n";

// A source of `count` small public functions, about 80 bytes each.
std::string manyFunctions(int count) {
  std::string source;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    source += "$PUBLIC $FUNC f" + n + "(a, b) { $VAR x; x = a + b + \"k" + n + "\"; $SAY(x); } f" +
              n + ";\n";
  }
  return source;
}

class VarnoUnderPressure : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    write("good.varno", kGood);
    write("bad.varno", kBad);
  }
  // The old outputs that a failed build must leave as they are.
  void writeOldOutputs() const {
    write("out.mod", "the old module");
    write("out.lst", "the old listing");
  }
  // Runs varno in the folder with `args`, its first allocation to fail given
  // first (0 for none).
  ProcessResult failingAt(unsigned long call, const std::vector<std::string>& args) const {
    std::vector<std::string> words = {dir_, SOLVANE_FAILING_NEW_PATH, std::to_string(call)};
    words.insert(words.end(), args.begin(), args.end());
    return runProcess("/bin/sh", inFolder(words));
  }
  // `cd FOLDER && exec PROGRAM ARGS...` with every word quoted by the shell.
  static std::vector<std::string> inFolder(const std::vector<std::string>& words) {
    std::vector<std::string> args = {"-c", "cd \"$0\" && exec \"$@\""};
    args.insert(args.end(), words.begin(), words.end());
    return args;
  }
};

// Every allocation of a command fails in turn: the run ends with the message
// and status 1, what it printed before is what a normal run prints, and no
// output or temporary file is left; from the call past the last, the run is a
// normal one. Among them are destructors that allocate, such as a JSON value's.
class EveryFailedAllocation : public VarnoUnderPressure,
                              public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(EveryFailedAllocation, EndsTheCommandCleanly) {
  const std::vector<std::string>& command = GetParam();
  // Every call among the first, where each command reads, compiles and reports
  // a small source; past them, calls ever further apart, through the long
  // tables of the catalogue.
  constexpr unsigned long kEveryCall = 100;
  constexpr unsigned long kMostCalls = 100000;
  const auto next = [](unsigned long call) {
    return call < kEveryCall ? call + 1 : call + call / 8;
  };
  writeOldOutputs();
  const ProcessResult normal = failingAt(0, command);
  const auto normalFiles = contents();
  writeOldOutputs();
  const auto before = contents();
  unsigned long call = 1;
  for (; call < kMostCalls; call = next(call)) {
    const ProcessResult run = failingAt(call, command);
    if (!run.err.ends_with(kOutOfMemory)) {
      EXPECT_EQ(run.status, normal.status) << "call " << call;
      EXPECT_EQ(run.out, normal.out) << "call " << call;
      EXPECT_EQ(run.err, normal.err) << "call " << call;
      EXPECT_EQ(contents(), normalFiles) << "call " << call;
      break;
    }
    ASSERT_EQ(run.status, 1) << "call " << call;
    ASSERT_TRUE(normal.out.starts_with(run.out)) << "call " << call << "\n" << run.out;
    const std::string printed = run.err.substr(0, run.err.size() - kOutOfMemory.size());
    ASSERT_TRUE(normal.err.starts_with(printed)) << "call " << call << "\n" << run.err;
    ASSERT_EQ(contents(), before) << "call " << call;
  }
  EXPECT_GT(call, 1u);
  EXPECT_LT(call, kMostCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, EveryFailedAllocation,
    testing::Values(
        std::vector<std::string>{"check", "good.varno", "bad.varno"},
        std::vector<std::string>{"check", "--format=json", "--chain", "bad.varno"},
        std::vector<std::string>{"check", "--format=sarif", "bad.varno", "missing.varno"},
        std::vector<std::string>{"build", "good.varno", "-o", "out.mod", "--listing", "out.lst"},
        std::vector<std::string>{"build", "bad.varno", "-o", "out.mod"},
        std::vector<std::string>{"functions", "--json"},
        std::vector<std::string>{"functions", "$SAY", "$GetGlobal"},
        std::vector<std::string>{"functions", "--markdown"}));

// Under a real memory limit, sources that need far more end each command with
// the message wherever the memory runs out: reading the source, compiling it,
// or writing a report or the outputs. The code buffer has the compiler's own
// message; a run whose code grows with it may meet either.
TEST_F(VarnoUnderPressure, RunningOutOfMemoryUnderALimitEndsTheCommandCleanly) {
#ifdef SOLVANE_SANITIZED
  GTEST_SKIP() << "a memory limit cannot work under the sanitizers";
#endif
  // One constant of 32 MiB, joined: the source, the joined text and the pool's
  // copy of it come to more than the largest limit.
  std::string literal = "$FUNC f() { $SAY(";
  for (int i = 0; i < 32 << 10; ++i) literal += "\"" + std::string(1021, 'x') + "\"\n";
  literal += "); } f;\n";
  // Apart, so that telling the folder's files costs little.
  std::filesystem::create_directory(at("large"));
  write("large/literal.varno", literal);
  write("large/many.varno", manyFunctions(100000));
  struct Case {
    std::vector<std::string> args;
    bool codeGrows;
  };
  const std::vector<Case> cases = {
      {{"check", "large/literal.varno"}, false},
      {{"build", "large/literal.varno", "-o", "out.mod"}, false},
      {{"check", "large/many.varno"}, true},
      {{"check", "--format=sarif", "large/many.varno"}, true},
      {{"build", "large/many.varno", "-o", "out.mod", "--listing", "out.lst"}, true},
  };
  for (const Case& c : cases) {
    for (const uint64_t megabytes : {24, 48, 72}) {
      SCOPED_TRACE(c.args[0] + " " + c.args[1] + " under " + std::to_string(megabytes) + " MB");
      writeOldOutputs();
      const auto before = contents();
      std::vector<std::string> words = {dir_, SOLVANE_VARNO_PATH};
      words.insert(words.end(), c.args.begin(), c.args.end());
      const ProcessResult run =
          runProcess("/bin/sh", inFolder(words), {.addressSpace = megabytes << 20});
      EXPECT_EQ(run.status, 1);
      if (!c.codeGrows || run.err != "Cannot allocate code memory\n") {
        EXPECT_EQ(run.err, kOutOfMemory);
      }
      EXPECT_EQ(contents(), before);
    }
  }
}

// Under a file size limit a write fails like one to a full disk, with the
// system's reason, and the build leaves every file as it was instead of being
// killed with its temporary files left behind.
TEST_F(VarnoUnderPressure, WritesPastTheFileSizeLimitFailAndLeaveEveryFileAsItWas) {
  write("many.varno", manyFunctions(20000));
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"build", "many.varno", "-o", "out.mod"},
       "varno: error: cannot write 'out.mod': File too large\n"},
      {{"build", "many.varno", "-o", "new.mod", "--listing", "out.lst"},
       "varno: error: cannot write 'out.lst': File too large\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    writeOldOutputs();
    const auto before = contents();
    std::vector<std::string> words = {dir_, SOLVANE_VARNO_PATH};
    words.insert(words.end(), c.args.begin(), c.args.end());
    // The module of 20,000 functions takes about 1.5 MB, its listing about 9 MB.
    const uint64_t limit = c.args.size() > 4 ? 4 << 20 : 100 << 10;
    const ProcessResult run = runProcess("/bin/sh", inFolder(words), {.fileSize = limit});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(contents(), before);
  }
}

}  // namespace
}  // namespace solvane::test
