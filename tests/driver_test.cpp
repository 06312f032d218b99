// Whole runs of the compiler: what it prints on each stream, its exit status and
// the files it leaves behind, for every way a run can end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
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

  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name);
  }

  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  bool exists(const std::string& name) const { return fs::exists(path(name)); }

  static ProcessResult compile(const std::vector<std::string>& args) {
    return runProcess(SOLVANE_COMPILE_PATH, args);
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
  std::string large = "$FUNC f() {\n";
  for (int i = 0; i < 2000; ++i) large += "  $SAY(\"line " + std::to_string(i) + "\");\n";
  large += "} f;\n";
  for (const std::string& source : {std::string(kGreet), large}) {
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
  EXPECT_EQ(read(path("out.mod")), "");
}

TEST_F(DriverTest, ListingWriteFailureLeavesNoModule) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no device that is always full";
  const ProcessResult run = compile({write("in.varno", kGreet), path("out.mod"), "/dev/full"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kBanner);
  EXPECT_EQ(run.err, "Cannot write listing file /dev/full\n");
  EXPECT_EQ(read(path("out.mod")), "");
}

}  // namespace
}  // namespace solvane::test
