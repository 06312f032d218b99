// varno test: runs transcript tests (NAME.vtest, see machine/test_file.h) and
// shows a unified diff of each transcript that differs from the one expected.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <dtl/dtl.hpp>

#include "machine/session.h"
#include "machine/test_file.h"
#include "varno/commands.h"
#include "varno/compile_source.h"
#include "varno/load_program.h"

namespace solvane::varno {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTestCommand = "test";
constexpr std::string_view kTestExtension = ".vtest";

constexpr char kTestHelp[] =
    "Usage: varno test [PATH...] [--update]\n"
    "\n"
    "Runs every transcript test (a file NAME.vtest) at or below each PATH, by\n"
    "default the current folder, in the order of their paths. A test names a\n"
    "script or module, the function to call with its arguments, the answers,\n"
    "state and input lines of the run, and after a line '---' the transcript that\n"
    "'varno run --trace' must print:\n"
    "\n"
    "  script: ../tavern.varno\n"
    "  call: tavernKeeper\n"
    "  answer: $GET_CHAR_NAME \"Bob\"\n"
    "  input: \"bye\"\n"
    "  ---\n"
    "  $GET_PARTY_ACTIVECHAR() = \"\"\n"
    "  ...\n"
    "\n"
    "Prints 'ok PATH' or 'FAIL PATH' for each test, a unified diff of each\n"
    "transcript that differs, and 'N passed, M failed' at the end. See varno-test(5)\n"
    "for the whole format.\n"
    "\n"
    "Options:\n"
    "  --update    write the transcript of each test that differs into its file\n"
    "  --help      print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "Exit status: 0 when every test passed, 1 when any failed, 2 on a usage error.\n";

// Expected comes first, so a '-' line is one the run did not print and a '+' line is one it
// printed in addition. The hunks are built from the composed difference, so compose has to come
// before composeUnifiedHunks, and both before the printing.
std::string unifiedDiff(const std::string& path, const std::vector<std::string>& expected,
                        const std::vector<std::string>& actual) {
  dtl::Diff<std::string, std::vector<std::string>> diff(expected, actual);
  diff.compose();
  diff.composeUnifiedHunks();
  std::ostringstream out;
  out << "--- " << path << " (expected)\n+++ " << path << " (actual)\n";
  diff.printUnifiedFormat(out);
  return out.str();
}

// The tests at or below `path`, sorted; false when it names nothing.
bool collectTests(const std::string& path, std::vector<std::string>& tests) {
  std::error_code error;
  if (fs::is_directory(path, error)) {
    std::vector<std::string> found;
    // The error_code forms store a failure instead of throwing. A folder that cannot be walked
    // ends the loop and makes the result false.
    for (fs::recursive_directory_iterator it(path, error), end; !error && it != end;
         it.increment(error)) {
      if (it->is_regular_file(error) && it->path().extension() == kTestExtension) {
        found.push_back(it->path().string());
      }
    }
    // Folder iteration has no set order, so the finds are sorted to make runs repeatable. Only
    // this folder's finds are sorted: `test b a` still runs the tests of b first.
    std::sort(found.begin(), found.end());
    tests.insert(tests.end(), found.begin(), found.end());
    return !error;
  }
  if (!fs::exists(path, error)) return false;
  // A file named directly is taken whatever its extension; kTestExtension filters only what a
  // folder search finds.
  tests.push_back(path);
  return true;
}

// `passed` starts false, so each early return of runOneTest is a failure. `updated` is filled only
// when a transcript differs, so --update leaves a test alone that could not be read, parsed,
// loaded or matched to a function.
struct TestResult {
  bool passed = false;
  std::string report;                  // what to print after the test's line
  std::optional<std::string> updated;  // the file's new text, for --update
};

TestResult runOneTest(const std::string& path, const machine::StateFunctions& functions) {
  TestResult result;
  std::string text;
  std::string reason;
  if (!readSource(path, text, reason)) {
    result.report = "varno: error: cannot read '" + path + "': " + reason + "\n";
    return result;
  }
  machine::TestFile test;
  machine::TestFileError error;
  if (!machine::parseTestFile(text, functions, test, error)) {
    result.report = path + ":" + std::to_string(error.line) + ": error: " + error.message + "\n";
    return result;
  }
  // The program is named relative to the test's own folder, not the current one: "../tavern.varno"
  // in "t/inn/a.vtest" becomes "t/inn/../tavern.varno". An absolute path replaces the folder.
  const std::string program = (fs::path(path).parent_path() / test.program).string();
  LoadedProgram loaded;
  if (!loadProgram(program, test.isScript, loaded, result.report)) return result;
  std::string problem;
  const machine::Program::Function* function =
      findRunnable(loaded, program, test.function, test.args.size(), problem);
  if (function == nullptr) {
    result.report = path + ": error: " + problem + "\n";
    return result;
  }

  std::vector<std::string> actual;
  // The writer's lines are copied into `actual`, one element per line, to be compared with the
  // expected list.
  machine::EventWriter events(machine::EventFormat::kTranscript,
                              [&actual](std::string_view line) { actual.emplace_back(line); });
  machine::InputLines input(std::move(test.input));
  // The outcome is not looked at: the transcript alone decides, so a test may expect a fault and
  // pass. No outputs are given for $SAY or $DEBUG.
  machine::runSession({loaded.program, function->address, test.args, std::move(test.world),
                       test.maxSteps.value_or(machine::kDefaultMaxSteps)},
                      functions, input, {}, &events);
  if (actual == test.expected) {
    result.passed = true;
    return result;
  }
  result.report = unifiedDiff(path, test.expected, actual);
  // The header is kept as parsed and only the transcript after it is replaced, each line ending in
  // a newline.
  std::string updated = test.header;
  for (const std::string& line : actual) (updated += line) += '\n';
  result.updated = std::move(updated);
  return result;
}

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // close writes out what is still buffered, so it must come before the test of the stream for a
  // late write error to count.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int runTest(std::span<char*> args) {
  std::vector<std::string> paths;
  bool update = false;
  bool operandsOnly = false;
  for (const std::string_view arg : args) {
    if (operandsOnly || !arg.starts_with("--")) {
      paths.emplace_back(arg);
    } else if (arg == "--") {
      operandsOnly = true;
    } else if (arg == "--update") {
      update = true;
    } else if (arg == "--help") {
      std::fputs(kTestHelp, stdout);
      return finishOutput();
    } else if (arg == "--version") {
      return printVersion();
    } else {
      return usageError(kTestCommand, "unknown option '" + std::string(arg) + "'");
    }
  }
  // The current folder stands in only when no path was given.
  if (paths.empty()) paths.emplace_back(".");
  std::vector<std::string> tests;
  for (const std::string& path : paths) {
    // Every path is collected before the first test runs, so one wrong path stops the command with
    // nothing run. A folder without tests is no error and ends in "0 passed, 0 failed".
    if (!collectTests(path, tests))
      return usageError(kTestCommand, "no such file or folder: " + path);
  }

  const machine::StateFunctions functions;
  std::size_t passed = 0;
  std::size_t failed = 0;
  for (const std::string& path : tests) {
    TestResult result = runOneTest(path, functions);
    // A rewritten test counts as passed, and its diff is still printed to show what changed. If
    // the write fails, control falls through and the test is a FAIL with the write error after its
    // diff.
    if (update && result.updated) {
      if (writeFile(path, *result.updated)) {
        std::printf("updated %s\n%s", path.c_str(), result.report.c_str());
        ++passed;
        continue;
      }
      result.report += "varno: error: cannot write '" + path + "'\n";
    }
    // "ok" is padded to the width of "FAIL" so that the paths line up.
    std::printf("%s %s\n%s", result.passed ? "ok  " : "FAIL", path.c_str(), result.report.c_str());
    ++(result.passed ? passed : failed);
  }
  std::printf("%zu passed, %zu failed\n", passed, failed);
  const int written = finishOutput();
  // A failed test gives 1 whatever finishOutput returned; otherwise its status is the command's.
  return failed == 0 ? written : 1;
}

}  // namespace solvane::varno
