// varno's own command line: the command named first runs with the arguments
// after it. What every command shares is settled here, before and after it runs.
#include <cstdio>
#include <new>
#include <string>
#include <string_view>

#include "driver/driver.h"
#include "platform/platform.h"
#include "varno/commands.h"

namespace solvane::varno {

namespace {

void printHelp() {
  std::printf(
      "Usage: varno COMMAND [ARGUMENTS...]\n"
      "       varno --help | --version\n"
      "\n"
      "Commands:\n");
  for (const Command& command : commands()) {
    std::printf("  %-12.*s%.*s\n", static_cast<int>(command.name.size()), command.name.data(),
                static_cast<int>(command.summary.size()), command.summary.data());
  }
  std::printf("\nRun 'varno COMMAND --help' for the arguments of a command.\n");
}

// Running out of memory ends a command at once, wherever it happens: also in a
// destructor that allocates, such as a JSON value's, where an exception would
// end the process through std::terminate. The exit removes a build's temporary
// files, and printing the message allocates nothing.
[[noreturn]] void exitOutOfMemory() {
  std::fputs("varno: error: ", stderr);
  std::fputs(kOutOfMemory, stderr);
  platform::fatalExit(1);
}

int dispatch(std::span<char*> args) {
  if (args.empty()) return usageError("", "no command given");
  const std::string_view first = args.front();
  if (first == "--help") {
    printHelp();
    return finishOutput();
  }
  if (first == "--version") return printVersion();
  for (const Command& command : commands()) {
    if (command.name != first) continue;
    // The language server answers a request that runs out of memory with an
    // error and goes on, so its allocations keep throwing.
    if (command.run != runLsp) std::set_new_handler(exitOutOfMemory);
    return command.run(args.subspan(1));
  }
  return usageError("", "unknown command '" + std::string(first) + "'");
}

}  // namespace

int runVarno(std::span<char*> args) {
  // A write past the file size limit then fails and is reported like a full
  // disk, and the build's temporary files are removed, instead of the process
  // being killed in the middle of a write.
  platform::ignoreFileSizeSignal();
  try {
    return dispatch(args);
  } catch (const std::bad_alloc&) {
    // A size past what a table may hold, thrown as running out of memory.
    exitOutOfMemory();
  }
}

}  // namespace solvane::varno
