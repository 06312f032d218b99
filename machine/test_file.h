// A transcript test, NAME.vtest: header lines that say what to run and what the
// world holds, a line "---", and the transcript that the run must give, as
// `varno run --trace` prints it.
//
//   # The keeper sells ale and says goodbye.
//   script: ../tavern.varno
//   call: tavernKeeper
//   answer: $GET_CHAR_NAME "Bob"
//   state: $GET_PARTY_ASL "millQuest" "accepted"
//   input: "ale"
//   max-steps: 100000
//   ---
//   $GET_PARTY_ACTIVECHAR() = ""
//   ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/host.h"

namespace solvane::machine {

inline constexpr std::string_view kTestSeparator = "---";

struct TestFile {
  std::string header;     // the bytes up to and with the separator line
  std::string program;    // the path as written, relative to the test file
  bool isScript = false;  // "script:" rather than "module:"
  std::string function;
  std::vector<std::string> args;
  World world;
  std::vector<std::string> input;
  std::optional<uint64_t> maxSteps;
  std::vector<std::string> expected;  // the transcript's lines
};

struct TestFileError {
  std::size_t line = 0;
  std::string message;
};

bool parseTestFile(std::string_view text, const StateFunctions& functions, TestFile& test,
                   TestFileError& error);

// The texts of `"a" "b\n"`, undone as `quotedText` writes them; false when
// the line holds anything else.
bool parseQuotedTexts(std::string_view line, std::vector<std::string>& texts);

}  // namespace solvane::machine
