// Whole runs of the compiler: what it prints on each stream, its exit status and
// the files it leaves behind, for every way a run can end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "process.h"

namespace solvane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string kBanner = "VARNO compiler version 4.2 - 23 Nov 2010\n";
const std::string kClosing = "VARNO Compiler exiting...\n";
const std::string kUsage =
    "Usage:\n   SolvaneCompile  <input text file> <output binary file> [listfile]\n";

// The lines of a primary error as they appear on standard error: each text the
// MessageSink receives is followed by a newline.
std::string primaryError(const std::string& message, int line, const std::string& token,
                         const std::string& lineText) {
  return "%" + message + "\n Error in \nmain program\n\n   at line number " + std::to_string(line) +
         "\n\nThe last token encountered was '" + token + "'\n\nThe line being parsed was '" +
         lineText + "'\n\n";
}

// The bytes of a module file, put together from its sections.
struct ModuleBytes {
  std::string bytes;
  void u32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(value >> shift);
  }
  void text(const std::string& s) {
    bytes += static_cast<char>(s.size());  // every text here is shorter than 255
    bytes += s;
  }
};

// The module of an empty source: the header word, the empty constant, no entry
// points.
std::string emptyModule() {
  ModuleBytes m;
  m.u32(1);
  m.u32(0x06000001);
  m.u32(1);
  m.text("");
  m.u32(0);
  return m.bytes;
}

const std::string kOutOfMemory = "Cannot allocate memory\n";

const char* const kGreet = "$PUBLIC $FUNC greet(who) { $SAY(who + 7); } greet;\n";

std::string greetModule() {
  ModuleBytes m;
  const uint32_t words[] = {0x06000001, 0x02000001, 0x05000000, 0x02000002,
                            0x0600000C, 0x06000007, 0x06000002, 0x08000001};
  m.u32(8);
  for (uint32_t word : words) m.u32(word);
  m.u32(3);
  m.text("");
  m.text("greet(1)");
  m.text("7");
  m.u32(1);
  m.text("greet");
  m.u32(1);
  return m.bytes;
}

// The source of a module of about 44 KB (6003 words, 2002 constants of up to 10
// bytes) and a listing of at least 31 bytes a word, about 190 KB.
std::string largeSource() {
  std::string source = "$FUNC f() {\n";
  for (int i = 0; i < 2000; ++i) source += "  $SAY(\"line " + std::to_string(i) + "\");\n";
  return source + "} f;\n";
}

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/solvane-driver-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string dir() const { return dir_.string(); }

  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name);
  }

  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  bool exists(const std::string& name) const { return fs::exists(path(name)); }

  // Every file of the directory with its bytes, to show that a run changed none.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      if (!entry.is_directory()) contents[entry.path().string()] = read(entry.path().string());
    }
    return contents;
  }

  static ProcessResult compile(const std::vector<std::string>& args,
                               const ProcessLimits& limits = {}) {
    return runProcess(SOLVANE_COMPILE_PATH, args, limits);
  }

  // Runs the compiler through the shell, for a command line with redirections:
  // $0 is the compiler, $1, $2, ... the given arguments.
  static ProcessResult compileInShell(const std::string& command,
                                      const std::vector<std::string>& args) {
    std::vector<std::string> shellArgs = {"-c", command, SOLVANE_COMPILE_PATH};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return runProcess("/bin/sh", shellArgs);
  }

  // Compiles the source into out.mod, with a listing out.lst if asked for.
  ProcessResult compileSource(const std::string& source, bool listing = false) {
    std::vector<std::string> args = {write("in.varno", source), path("out.mod")};
    if (listing) args.push_back(path("out.lst"));
    return compile(args);
  }

 private:
  fs::path dir_;
};

TEST_F(DriverTest, WrongNumberOfArgumentsShowsUsage) {
  const std::string input = write("in.varno", "");
  const std::vector<std::vector<std::string>> calls = {
      {}, {input}, {input, path("a.mod"), path("a.lst"), path("extra")}};
  for (const auto& args : calls) {
    const ProcessResult run = compile(args);
    EXPECT_EQ(run.status, 1) << args.size() << " arguments";
    EXPECT_EQ(run.out, kBanner);
    EXPECT_EQ(run.err, kUsage);
  }
  EXPECT_FALSE(exists("a.mod"));
  EXPECT_FALSE(exists("a.lst"));
  EXPECT_FALSE(exists("extra"));
}

TEST_F(DriverTest, MissingInputIsReportedBeforeAnyFileIsCreated) {
  const ProcessResult run = compile({path("missing.varno"), path("out.mod"), path("out.lst")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kBanner);
  EXPECT_EQ(run.err, "Cannot open input file " + path("missing.varno") + "\n");
  EXPECT_FALSE(exists("out.mod"));
  EXPECT_FALSE(exists("out.lst"));
}

// A directory opens on some systems but cannot be read: it is no source.
TEST_F(DriverTest, DirectoryAsInputCannotBeOpened) {
  fs::create_directory(path("dir.varno"));
  const ProcessResult run = compile({path("dir.varno"), path("out.mod")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kBanner);
  EXPECT_EQ(run.err, "Cannot open input file " + path("dir.varno") + "\n");
  EXPECT_FALSE(exists("out.mod"));
}

TEST_F(DriverTest, ModuleFileThatCannotBeCreated) {
  const std::string module = path("no/such/dir/out.mod");
  const ProcessResult run = compile({write("in.varno", kGreet), module, path("out.lst")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kBanner);
  EXPECT_EQ(run.err, "Cannot open out file " + module + "\n");
  EXPECT_FALSE(exists("out.lst"));
}

TEST_F(DriverTest, ListingFileThatCannotBeCreatedLeavesAnEmptyModule) {
  write("out.mod", "old module");
  const std::string listing = path("no/such/dir/out.lst");
  const ProcessResult run = compile({write("in.varno", kGreet), path("out.mod"), listing});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kBanner);
  EXPECT_EQ(run.err, "Cannot open listing file " + listing + "\n");
  EXPECT_EQ(read(path("out.mod")), "");
}

TEST_F(DriverTest, FailedCompilationExitsWithOneAndLeavesEmptyFiles) {
  write("out.mod", "old module");
  write("out.lst", "old listing");
  const ProcessResult run = compileSource("5;\n", true);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kBanner + kClosing);
  EXPECT_EQ(run.err, primaryError("Illegal statement type at global level", 1, "5", "5;\n"));
  EXPECT_EQ(read(path("out.mod")), "");
  EXPECT_EQ(read(path("out.lst")), "");
}

TEST_F(DriverTest, ContextLinesFollowThePrimaryError) {
  const ProcessResult run = compileSource("$FUNC f() {\n} g;\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, primaryError("Expected ending block name - f", 2, "g", "} g;\n") +
                         "Called from compileFunctionDecl\n");
  EXPECT_EQ(read(path("out.mod")), "");
}

TEST_F(DriverTest, EmptySourceCompilesToTheHeaderWordAlone) {
  const ProcessResult run = compileSource("", true);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kBanner + kClosing);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read(path("out.mod")), emptyModule());
  EXPECT_NE(read(path("out.lst")), "");
}

TEST_F(DriverTest, CompiledModuleHoldsCodeConstantsAndEntryPoints) {
  const ProcessResult run = compileSource(kGreet);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kBanner + kClosing);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read(path("out.mod")), greetModule());
  EXPECT_EQ(greetModule().size(), 66u);
}

// CR LF line ends compile exactly as LF line ends, diagnostics included.
TEST_F(DriverTest, CarriageReturnLineEndsReadAsNewlines) {
  const std::string good = "$PUBLIC $FUNC greet(who) {\r\n  $SAY(who + 7);\r\n} greet;\r\n";
  ProcessResult run = compileSource(good);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read(path("out.mod")), greetModule());

  run = compileSource("$FUNC f() {\r\n} g;\r\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, primaryError("Expected ending block name - f", 2, "g", "} g;\n") +
                         "Called from compileFunctionDecl\n");
}

// Only the chunk that holds the error is shown as the line being parsed.
TEST_F(DriverTest, LongLineShowsTheChunkBeingParsed) {
  const ProcessResult run = compileSource(std::string(2500, ' ') + "5;\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, primaryError("Illegal statement type at global level", 1, "5",
                                  std::string(502, ' ') + "5;\n"));
}

// A NUL byte or a character that begins no token stops the compilation; it is
// never skipped so that the rest compiles.
TEST_F(DriverTest, BadBytesAreNeverSkipped) {
  ProcessResult run = compileSource("$FUNC f() { } f;\0 $FUNC g() { } g;\n"s);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, primaryError("Illegal statement type at global level", 1, "", ""));
  EXPECT_EQ(read(path("out.mod")), "");

  run = compileSource("$FUNC f() { $VAR x; ?x = 1; } f;\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(read(path("out.mod")), "");

  run = compileSource("$FUNC f() { } f;\n?\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, primaryError("Illegal statement type at global level", 2, "?", "?\n"));
}

// A module that cannot be written is not left half written, and the run fails,
// whether the write fails at the end or in the middle of a section (a module
// larger than the writer's buffer).
TEST_F(DriverTest, ModuleWriteFailure) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no device that is always full";
  for (const std::string& source : {std::string(kGreet), largeSource()}) {
    const ProcessResult run = compile({write("in.varno", source), "/dev/full"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kBanner);
    EXPECT_EQ(run.err, "Cannot write out file /dev/full\n");
  }
}

// The module fails before the listing is written, also when the whole module
// still sits in the writer's buffer.
TEST_F(DriverTest, ModuleWriteFailureComesBeforeTheListing) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no device that is always full";
  const ProcessResult run = compile({write("in.varno", kGreet), "/dev/full", path("out.lst")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Cannot write out file /dev/full\n");
  EXPECT_EQ(read(path("out.lst")), "");
}

// An output that names the source would destroy it before it is read.
TEST_F(DriverTest, OutputsThatNameTheSourceAreRefused) {
  const std::string source = write("in.varno", kGreet);
  ProcessResult run = compile({source, source});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Cannot open out file " + source + "\n");
  EXPECT_EQ(read(source), kGreet);

  run = compile({source, path("out.mod"), source});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Cannot open listing file " + source + "\n");
  EXPECT_EQ(read(source), kGreet);

  run = compile({source, path("out.mod"), path("out.mod")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Cannot open listing file " + path("out.mod") + "\n");
  EXPECT_FALSE(exists("out.mod"));
}

TEST_F(DriverTest, ListingWriteFailureLeavesNoModule) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no device that is always full";
  const ProcessResult run = compile({write("in.varno", kGreet), path("out.mod"), "/dev/full"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kBanner);
  EXPECT_EQ(run.err, "Cannot write listing file /dev/full\n");
  EXPECT_EQ(read(path("out.mod")), "");
}

// The outputs are checked against the source and each other before any file is
// opened for writing, so a refused listing leaves every file as it was: a module
// of the same name is neither created nor emptied.
TEST_F(DriverTest, OutputsThatNameOneFileAreRefusedBeforeAnyIsOpened) {
  const std::string source = write("in.varno", kGreet);
  fs::create_directory(path("sub"));
  struct Case {
    std::string module;
    std::string listing;
  };
  const std::vector<Case> cases = {
      {path("new.mod"), path("new.mod")},
      {path("new.mod"), dir() + "/./new.mod"},
      {path("new.mod"), path("sub") + "/../new.mod"},
      {path("old.mod"), path("hard.lst")},     // a second name of the module
      {path("new.mod"), path("pointer.lst")},  // a link to where the module will be
      {path("old.mod"), source},
  };
  write("old.mod", "old module");
  fs::create_hard_link(path("old.mod"), path("hard.lst"));
  fs::create_symlink(path("new.mod"), path("pointer.lst"));
  const auto before = files();
  for (const Case& c : cases) {
    const ProcessResult run = compile({source, c.module, c.listing});
    EXPECT_EQ(run.status, 1) << c.listing;
    EXPECT_EQ(run.out, kBanner);
    EXPECT_EQ(run.err, "Cannot open listing file " + c.listing + "\n");
    EXPECT_EQ(files(), before) << c.listing;
  }
}

// An output that is standard output or standard error would mix the module
// with the banner and the messages.
TEST_F(DriverTest, OutputsOnAStandardStreamAreRefused) {
  const std::string source = write("in.varno", kGreet);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{source, "/dev/stdout"}, "Cannot open out file /dev/stdout\n"},
      {{source, "/dev/stderr"}, "Cannot open out file /dev/stderr\n"},
      {{source, path("out.mod"), "/dev/stdout"}, "Cannot open listing file /dev/stdout\n"},
      {{source, path("out.mod"), "/dev/stderr"}, "Cannot open listing file /dev/stderr\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult run = compile(c.args);
    EXPECT_EQ(run.status, 1) << c.args.back();
    EXPECT_EQ(run.out, kBanner);
    EXPECT_EQ(run.err, c.err);
    EXPECT_FALSE(exists("out.mod"));
  }

  // The same file named both ways: standard output sent to the module's file.
  ProcessResult run = compileInShell("exec \"$0\" \"$1\" \"$2\" > \"$2\"", {source, path("t.mod")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Cannot open out file " + path("t.mod") + "\n");
  EXPECT_EQ(read(path("t.mod")), kBanner);

  run = compileInShell("exec \"$0\" \"$1\" \"$2\" \"$3\" 2> \"$3\"",
                       {source, path("out.mod"), path("t.lst")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kBanner);
  EXPECT_EQ(read(path("t.lst")), "Cannot open listing file " + path("t.lst") + "\n");
  EXPECT_FALSE(exists("out.mod"));
}

// The null device keeps nothing, so it may take any output, also when it is
// standard output or the source as well: a run that only checks a script.
TEST_F(DriverTest, TheNullDeviceTakesAnyOutput) {
  const std::string source = write("in.varno", kGreet);
  ProcessResult run = compileInShell("exec \"$0\" \"$1\" /dev/null > /dev/null", {source});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");

  for (const std::string& input : {source, std::string("/dev/null")}) {
    run = compile({input, "/dev/null", "/dev/null"});
    EXPECT_EQ(run.status, 0) << input;
    EXPECT_EQ(run.out, kBanner + kClosing);
    EXPECT_EQ(run.err, "");
  }
}

// Under a file size limit a write fails like one to a full disk: the run reports
// it and leaves both outputs empty, the part written before included, instead
// of being killed with a partial file.
TEST_F(DriverTest, WritesPastTheFileSizeLimitFailAndLeaveNoOutput) {
  const std::string source = write("in.varno", largeSource());
  struct Case {
    uint64_t fileSize;
    std::string err;
  };
  const std::vector<Case> cases = {
      // More than the writer's buffer, so part of the module is written first.
      {8192, "Cannot write out file " + path("out.mod") + "\n"},
      // Room for the module, not for the listing.
      {65536, "Cannot write listing file " + path("out.lst") + "\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult run =
        compile({source, path("out.mod"), path("out.lst")}, {.fileSize = c.fileSize});
    EXPECT_EQ(run.status, 1) << c.fileSize;
    EXPECT_EQ(run.out, kBanner);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(read(path("out.mod")), "") << c.fileSize;
    EXPECT_TRUE(exists("out.lst"));
    EXPECT_EQ(read(path("out.lst")), "") << c.fileSize;
  }
}

// A file the failed run leaves is absent or empty.
void expectNoOutput(const std::string& file, unsigned long call) {
  std::error_code error;
  if (fs::exists(file, error)) {
    EXPECT_EQ(fs::file_size(file, error), 0u) << file << ", call " << call;
  }
}

// Every allocation of a small run with a listing fails in turn, through the
// compiler with a failing operator new. Each such run ends with the line
// "Cannot allocate memory", until the call meant to fail comes after the run's
// last allocation and the run is the compiler's own: for a source with every
// construct, and for one with an error.
TEST_F(DriverTest, EveryFailedAllocationEndsTheRunCleanly) {
  const std::vector<std::string> sources = {
      "$FUNC describe(who);\n"
      "$PUBLIC $FUNC greet(who = \"stranger\") {\n"
      "  $VAR n;\n"
      "  n =# 0;\n"
      "  $WHILE (n <# 3) {\n"
      "    $RESPOND(\"hello\", \"Hi \" + who);\n"
      "    $SWITCH (n) {\n"
      "      $CASE \"1\": $SAY(\"one\"); $BREAK;\n"
      "      $GCASE \"2*\": $SAY(\"two\");\n"
      "      $DEFAULT: describe(who);\n"
      "    } $ENDSWITCH;\n"
      "    $IF (n == \"2\") { $CONTINUE; } $ELSE { n =# n +# 1; };\n"
      "  };\n"
      "  $FUNC inner(x) { $RETURN x + \"!\"; } inner;\n"
      "  $SAY(inner(who));\n"
      "} greet;\n"
      "$FUNC describe(who) { $SAY(who); } describe;\n",
      "$FUNC f() {\n  $SAY(g);\n} f;\n",
  };
  constexpr unsigned long kMostCalls = 100000;
  for (const std::string& text : sources) {
    const std::vector<std::string> args = {write("in.varno", text), path("out.mod"),
                                           path("out.lst")};
    const ProcessResult normal = compile(args);
    const std::string module = read(path("out.mod"));
    const std::string listing = read(path("out.lst"));
    unsigned long call = 1;
    for (; call < kMostCalls; ++call) {
      fs::remove(path("out.mod"));
      fs::remove(path("out.lst"));
      std::vector<std::string> failing = {std::to_string(call)};
      failing.insert(failing.end(), args.begin(), args.end());
      const ProcessResult run = runProcess(SOLVANE_FAILING_NEW_PATH, failing);
      if (!run.err.ends_with(kOutOfMemory)) {
        EXPECT_EQ(run.status, normal.status) << "call " << call;
        EXPECT_EQ(run.out, normal.out) << "call " << call;
        EXPECT_EQ(run.err, normal.err) << "call " << call;
        EXPECT_EQ(read(path("out.mod")), module);
        EXPECT_EQ(read(path("out.lst")), listing);
        break;
      }
      ASSERT_EQ(run.status, 1) << "call " << call;
      ASSERT_EQ(run.out, kBanner) << "call " << call;
      // Diagnostics may have begun; what came out is what a normal run prints.
      const std::string before = run.err.substr(0, run.err.size() - kOutOfMemory.size());
      ASSERT_TRUE(normal.err.starts_with(before)) << "call " << call << "\n" << run.err;
      expectNoOutput(path("out.mod"), call);
      expectNoOutput(path("out.lst"), call);
    }
    EXPECT_GT(call, 1u);
    EXPECT_LT(call, kMostCalls);
  }
}

// Whether the sanitizers are built in: their shadow memory needs far more
// address space than any limit that a test could set.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Under a real memory limit, sources that need far more memory than the limit
// end the run cleanly wherever the memory runs out. The code buffer has its own
// message; a run whose code grows with it may meet either.
TEST_F(DriverTest, RunningOutOfMemoryUnderALimitEndsTheRunCleanly) {
  if (kSanitized) GTEST_SKIP() << "a memory limit cannot work under the sanitizers";
  constexpr uint64_t kLimit = 16 << 20;
  std::string literal = "$FUNC f() { $SAY(";  // one constant of 16 MiB, joined
  for (int i = 0; i < 16 << 10; ++i) literal += "\"" + std::string(1021, 'x') + "\"\n";
  literal += "); } f;\n";
  std::string constants = "$FUNC f() {\n";  // 400000 constants
  for (int i = 0; i < 400000; ++i) constants += "$SAY(\"c" + std::to_string(i) + "\");\n";
  constants += "} f;\n";
  std::string functions;  // 100000 functions and their scopes
  for (int i = 0; i < 100000; ++i) {
    functions += "$FUNC f" + std::to_string(i) + "() { } f" + std::to_string(i) + ";\n";
  }
  struct Case {
    const char* what;
    std::string source;
    bool codeGrows;
  };
  const std::vector<Case> cases = {
      {"one long constant", literal, false},
      {"many constants", constants, true},
      {"many functions", functions, true},
  };
  for (const Case& c : cases) {
    const std::string source = write("in.varno", c.source);
    const ProcessResult run =
        compile({source, path("out.mod"), path("out.lst")}, {.addressSpace = kLimit});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.out, kBanner) << c.what;
    if (!c.codeGrows || run.err != "Cannot allocate code memory\n") {
      EXPECT_EQ(run.err, kOutOfMemory) << c.what;
    }
    EXPECT_EQ(read(path("out.mod")), "") << c.what;
    EXPECT_EQ(read(path("out.lst")), "") << c.what;
  }
}

}  // namespace
}  // namespace solvane::test
