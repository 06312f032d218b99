// SolvaneDump as a whole process: the dump of compiled and hand-made modules, and
// its refusal of damaged files, unreadable paths and a wrong command line.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "process.h"

namespace solvane {
namespace {

using Bytes = std::vector<uint8_t>;

// A module file of its own in the temporary directory, removed when the test ends.
class ModuleFile {
 public:
  explicit ModuleFile(const Bytes& bytes) {
    // Test processes run side by side, so the name carries a random part.
    static std::atomic<int> serial{0};
    const std::string name = "solvane_dump_test_" + std::to_string(std::random_device{}()) + "_" +
                             std::to_string(serial++) + ".bin";
    path_ = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  ~ModuleFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

test::ProcessResult dump(const Bytes& bytes) {
  const ModuleFile file(bytes);
  return test::runProcess(SOLVANE_DUMP_PATH, {file.path()});
}

TEST(DumpTest, ShowsACompiledModuleSectionBySection) {
  const test::Compiled compiled =
      test::compile("$PUBLIC $FUNC greet(who) { $SAY(who + 7); } greet;");
  ASSERT_EQ(compiled.status, 0) << test::joined(compiled.messages);
  ASSERT_EQ(compiled.module.size(), 66u);

  const test::ProcessResult result = dump(compiled.module);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(test::linesOf(result.out), (std::vector<std::string>{
                                           "code words: 8",
                                           "constants: 3",
                                           "entry points: 1",
                                           "",
                                           "constants:",
                                           "  000000 \"\"",
                                           "  000001 \"greet(1)\"",
                                           "  000002 \"7\"",
                                           "",
                                           "entry points:",
                                           "  000001 greet",
                                           "",
                                           "code:",
                                           "        000000 06 000001 Noop ",
                                           "greet",
                                           "        000001 02 000001 FetchConstant \"greet(1)\"",
                                           "        000002 05 000000 Fetch_FP ",
                                           "        000003 02 000002 FetchConstant \"7\"",
                                           "        000004 06 00000c $PLUS ",
                                           "        000005 06 000007 $SAY ",
                                           "        000006 06 000002 Pop ",
                                           "        000007 08 000001 $RETURN ",
                                       }));
}

// The fields of the code lines of a dump, in order, parsed back into words.
std::vector<uint32_t> wordsOfCodeLines(const std::vector<std::string>& lines) {
  std::vector<uint32_t> words;
  bool inCode = false;
  for (const std::string& line : lines) {
    if (line == "code:") inCode = true;
    if (!inCode || line.rfind("        ", 0) != 0) continue;
    std::istringstream fields(line);
    unsigned address = 0, opcode = 0, operand = 0;
    fields >> std::hex >> address >> opcode >> operand;
    EXPECT_EQ(address, words.size()) << line;
    words.push_back(opcode << 24 | operand);
  }
  return words;
}

TEST(DumpTest, AgreesWithWhatTheCompilerWrote) {
  const test::Compiled compiled = test::compile(
      "#PUBLIC\n"
      "$FUNC outer(a, b) {\n"
      "  $VAR n;\n"
      "  $FUNC inner(x) { $RETURN x +# 1; } inner;\n"
      "  n = inner(a);\n"
      "  $WHILE (n <# b) { n = n +# 1; $IF (n == 3) { $BREAK; }; };\n"
      "  $SAY(\"line\\none \\\"quoted\\\" \\\\ done\");\n"
      "} outer;\n"
      "$FUNC last() { outer(1, 2); } last;\n");
  ASSERT_EQ(compiled.status, 0) << test::joined(compiled.messages);

  const test::ProcessResult result = dump(compiled.module);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = test::linesOf(result.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "code words: " + std::to_string(compiled.words.size()));
  EXPECT_EQ(lines[1], "constants: " + std::to_string(compiled.constants.size()));
  EXPECT_EQ(lines[2], "entry points: " + std::to_string(compiled.entryPoints.size()));
  EXPECT_EQ(wordsOfCodeLines(lines), compiled.words);

  // The constant with a newline, quotes and a backslash stays on one line.
  const auto constant = std::find(compiled.constants.begin(), compiled.constants.end(),
                                  "line\none \"quoted\" \\ done");
  ASSERT_NE(constant, compiled.constants.end());
  char index[8];
  std::snprintf(index, sizeof index, "%06zx",
                static_cast<std::size_t>(constant - compiled.constants.begin()));
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      std::string("  ") + index + " \"line\\none \\\"quoted\\\" \\\\ done\""),
            lines.end())
      << result.out;

  // Every entry point is listed with its address and labels the word there.
  ASSERT_EQ(compiled.entryPoints.size(), 3u);  // last, outer, outer@inner
  for (const test::PublicFunction& entry : compiled.entryPoints) {
    char listed[64];
    std::snprintf(listed, sizeof listed, "  %06x %s", static_cast<unsigned>(entry.address),
                  entry.name.c_str());
    EXPECT_NE(std::find(lines.begin(), lines.end(), listed), lines.end()) << listed;
    char labelled[80];
    std::snprintf(labelled, sizeof labelled, "%s\n        %06x ", entry.name.c_str(),
                  static_cast<unsigned>(entry.address));
    EXPECT_NE(result.out.find(labelled), std::string::npos) << labelled;
  }
}

TEST(DumpTest, EscapesTextsAndNamesCallsAndSharedLabels) {
  // Hand-made: four words; the constants "", "a\tb" and a 40-byte text of
  // newlines; the entry points f and f@g at address 1 and "h\n" at 3.
  Bytes bytes = {
      0x04, 0x00, 0x00, 0x00,  // four words
      0x01, 0x00, 0x00, 0x06,  // Noop
      0x01, 0x00, 0x00, 0x02,  // FetchConstant 1
      0x01, 0x00, 0x00, 0x07,  // call 1
      0x02, 0x00, 0x00, 0x02,  // FetchConstant 2
      0x03, 0x00, 0x00, 0x00,  // three constants
      0x00, 0x03, 'a',  '\t', 'b', 0x28,
  };
  bytes.insert(bytes.end(), 40, '\n');
  const Bytes entryPoints = {
      0x03, 0x00, 0x00, 0x00,                          // three entry points
      0x01, 'f',  0x01, 0x00, 0x00, 0x00,              // f at 1
      0x03, 'f',  '@',  'g',  0x01, 0x00, 0x00, 0x00,  // f@g at 1
      0x02, 'h',  '\n', 0x03, 0x00, 0x00, 0x00,        // "h\n" at 3
  };
  bytes.insert(bytes.end(), entryPoints.begin(), entryPoints.end());

  std::string newlines;
  for (int i = 0; i < 40; ++i) newlines += "\\n";
  std::string cut;
  for (int i = 0; i < 29; ++i) cut += "\\n";

  const test::ProcessResult result = dump(bytes);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(test::linesOf(result.out),
            (std::vector<std::string>{
                "code words: 4",
                "constants: 3",
                "entry points: 3",
                "",
                "constants:",
                "  000000 \"\"",
                "  000001 \"a\\tb\"",
                "  000002 \"" + newlines + "\"",
                "",
                "entry points:",
                "  000001 f",
                "  000001 f@g",
                "  000003 h\\n",
                "",
                "code:",
                "        000000 06 000001 Noop ",
                "f",
                "f@g",
                "        000001 02 000001 FetchConstant \"a\\tb\"",
                "        000002 07 000001 call f",
                "h\\n",
                "        000003 02 000002 FetchConstant \"" + cut + "\"... (constant 000002)",
            }));
}

struct DamagedCase {
  const char* what;
  Bytes bytes;
  const char* where;  // the section and offset the message must name
};

TEST(DumpTest, RefusesDamagedModules) {
  const Bytes oneWord = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x06};
  auto with = [&oneWord](std::initializer_list<uint8_t> rest) {
    Bytes bytes = oneWord;
    bytes.insert(bytes.end(), rest);
    return bytes;
  };
  const DamagedCase cases[] = {
      {"empty file", {}, "code section, byte offset 0"},
      {"truncated code", {0x05, 0x00, 0x00, 0x00, 0x01, 0x00}, "code section, byte offset 0"},
      {"huge constant count", with({0xFF, 0xFF, 0xFF, 0x7F, 0x00}),
       "constants section, byte offset 8"},
      {"constant past the end", with({0x01, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x10, 'x'}),
       "constants section, byte offset 12"},
      {"huge entry-point count", with({0x01, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}),
       "entry points section, byte offset 13"},
      {"bytes left over", with({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xAA}),
       "entry points section, byte offset 17"},
      // Well-formed, but no compiler writes them.
      {"twelve zero bytes", Bytes(12, 0x00),
       "code section, byte offset 0: the module has no code words"},
      {"word 0 is not the header word",
       {0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x06},
       "code section, byte offset 4: word 0 is 0x06000002, not the header word 0x06000001"},
      {"constant 0 is not empty", with({0x01, 0x00, 0x00, 0x00, 0x01, 'x', 0x00, 0x00, 0x00, 0x00}),
       "constants section, byte offset 12: constant 0 is 1 bytes long"},
      {"entry point beyond the code",
       with({0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 'f', 0x01, 0x00, 0x00,
             0x00}),
       "entry points section, byte offset 19: entry point 0 is at address 1, beyond the 1 code "
       "words"},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ModuleFile file(c.bytes);
    const test::ProcessResult result = test::runProcess(SOLVANE_DUMP_PATH, {file.path()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("damaged module file " + file.path()), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(c.where), std::string::npos) << result.err;
  }
}

TEST(DumpTest, RefusesAWrongCommandLineAndUnreadableFiles) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string missing =
      (std::filesystem::temp_directory_path() / "solvane_dump_test_missing.bin").string();
  const Case cases[] = {
      {{}, "Usage: SolvaneDump <module file>\n"},
      {{"one.bin", "two.bin"}, "Usage: SolvaneDump <module file>\n"},
      {{missing},
       "SolvaneDump: cannot read module file " + missing + ": No such file or directory\n"},
      {{"/"}, "SolvaneDump: cannot read module file /: not a regular file\n"},
      // A device without end is refused before a byte is read.
      {{"/dev/zero"}, "SolvaneDump: cannot read module file /dev/zero: not a regular file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const test::ProcessResult result = test::runProcess(SOLVANE_DUMP_PATH, c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message);
  }
}

TEST(DumpTest, PrintsItsHelpAndVersion) {
  const test::ProcessResult help = test::runProcess(SOLVANE_DUMP_PATH, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: SolvaneDump <module file>\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;

  const test::ProcessResult version = test::runProcess(SOLVANE_DUMP_PATH, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.out, "SolvaneDump " SOLVANE_VERSION "\n");
}

TEST(DumpTest, RefusesAFifoWithoutWaitingForAWriter) {
  const std::string fifo = (std::filesystem::temp_directory_path() /
                            ("solvane_dump_test_" + std::to_string(getpid()) + ".fifo"))
                               .string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const test::ProcessResult result = test::runProcess(SOLVANE_DUMP_PATH, {fifo});
  std::filesystem::remove(fifo);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "SolvaneDump: cannot read module file " + fifo + ": not a regular file\n");
}

TEST(DumpTest, CutsOnlyWhatEveryLineWouldRepeat) {
  // A 300-byte constant and a 300-byte entry-point name, each shown whole once;
  // the FetchConstant line cuts the text to the listing's width, the call line
  // the name to 255 bytes. A constant index past the table shows "Undefined", a
  // call to an address with no entry point or beyond the code shows no name.
  const std::string longText(300, 't');
  const std::string longName(300, 'n');
  Bytes bytes = {
      0x06, 0x00, 0x00, 0x00,  // six words
      0x01, 0x00, 0x00, 0x06,  // Noop
      0x01, 0x00, 0x00, 0x02,  // FetchConstant 1
      0x07, 0x00, 0x00, 0x02,  // FetchConstant 7
      0x01, 0x00, 0x00, 0x07,  // call 1
      0x02, 0x00, 0x00, 0x07,  // call 2
      0xFF, 0xFF, 0xFF, 0x07,  // call ffffff
      0x02, 0x00, 0x00, 0x00,  // two constants
      0x00, 0xFF, 0x2C, 0x01,
  };
  bytes.insert(bytes.end(), longText.begin(), longText.end());
  const Bytes entryCount = {0x01, 0x00, 0x00, 0x00, 0xFF, 0x2C, 0x01};
  bytes.insert(bytes.end(), entryCount.begin(), entryCount.end());
  bytes.insert(bytes.end(), longName.begin(), longName.end());
  const Bytes address = {0x01, 0x00, 0x00, 0x00};
  bytes.insert(bytes.end(), address.begin(), address.end());

  const test::ProcessResult result = dump(bytes);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(test::linesOf(result.out),
            (std::vector<std::string>{
                "code words: 6",
                "constants: 2",
                "entry points: 1",
                "",
                "constants:",
                "  000000 \"\"",
                "  000001 \"" + longText + "\"",
                "",
                "entry points:",
                "  000001 " + longName,
                "",
                "code:",
                "        000000 06 000001 Noop ",
                longName,
                "        000001 02 000001 FetchConstant \"" + longText.substr(0, 29) +
                    "\"... (constant 000001)",
                "        000002 02 000007 FetchConstant \"Undefined\"",
                "        000003 07 000001 call " + longName.substr(0, 255),
                "        000004 07 000002 call ",
                "        000005 07 ffffff call ",
            }));
}

// Runs SolvaneDump on the module with its address space limited to `kibibytes`.
test::ProcessResult dumpWithin(const Bytes& bytes, int kibibytes) {
  const ModuleFile file(bytes);
  return test::runProcess(
      "/bin/sh", {"-c", "ulimit -v " + std::to_string(kibibytes) + " && exec \"$0\" \"$1\"",
                  SOLVANE_DUMP_PATH, file.path()});
}

#ifdef SOLVANE_SANITIZED
constexpr bool kSanitized = true;  // the sanitizers reserve more address space than any limit
#else
constexpr bool kSanitized = false;
#endif

TEST(DumpTest, ReportsRunningOutOfMemory) {
  if (kSanitized) GTEST_SKIP() << "a memory limit cannot work under the sanitizers";
  // 16 Mi code words, 64 MiB: more than the whole limit of 48 MiB.
  const std::size_t words = 16u << 20;
  Bytes bytes(4 + 4 * words + 4 + 1 + 4, 0x00);
  bytes[3] = 0x01;              // 0x01000000 words
  bytes[4] = 0x01;              // the header word 0x06000001; the other words are 0
  bytes[7] = 0x06;              //
  bytes[4 + 4 * words] = 0x01;  // one constant, the empty text; no entry points

  const test::ProcessResult result = dumpWithin(bytes, 48 << 10);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Cannot allocate memory\n");
}

TEST(DumpTest, RefusesHugeCountsWithinFourTimesTheFile) {
  if (kSanitized) GTEST_SKIP() << "a memory limit cannot work under the sanitizers";
  // A 16 MB module that claims 16,000,000 constants, the last one cut short:
  // refused as damaged, not for want of memory, under a limit of four times
  // the file plus 32 MiB for the program itself.
  const uint32_t constants = 16'000'000;
  Bytes bytes = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x06};
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<uint8_t>(constants >> shift));
  bytes.resize(bytes.size() + constants - 1, 0x00);
  bytes.insert(bytes.end(), {0x05, 'a', 'b'});

  const test::ProcessResult result =
      dumpWithin(bytes, static_cast<int>(4 * bytes.size() / 1024) + (32 << 10));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("constants section, byte offset " + std::to_string(bytes.size() - 3) +
                            ": constant 15999999 claims 5 bytes but only 2 remain"),
            std::string::npos)
      << result.err;
}

TEST(DumpTest, RefusesACountBeyondTheFileBeforeReadingIt) {
  // A sparse file of 5 GiB whose first count claims 2^32 - 1 words: refused
  // from its first four bytes, under a limit of 64 MiB that reading it would
  // break, with the message the reader gives for the whole file.
  const ModuleFile file(Bytes{0xFF, 0xFF, 0xFF, 0xFF});
  const uint64_t size = uint64_t{5} << 30;
  ASSERT_EQ(truncate(file.path().c_str(), static_cast<off_t>(size)), 0);
  const std::string command =
      kSanitized ? "exec \"$0\" \"$1\"" : "ulimit -v 65536 && exec \"$0\" \"$1\"";
  const test::ProcessResult result =
      test::runProcess("/bin/sh", {"-c", command, SOLVANE_DUMP_PATH, file.path()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "SolvaneDump: damaged module file " + file.path() +
                            ": code section, byte offset 0: the count of code words is 4294967295, "
                            "which needs at least 17179869180 bytes, but only " +
                            std::to_string(size - 4) + " remain\n");
}

}  // namespace
}  // namespace solvane
