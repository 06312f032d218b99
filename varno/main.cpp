// varno: compiles VARNO scripts and answers questions about them, for people,
// editors and build systems. Usage: varno COMMAND [ARGUMENTS...]
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "varno/commands.h"

namespace {

using solvane::varno::Command;

void printHelp() {
  std::printf(
      "Usage: varno COMMAND [ARGUMENTS...]\n"
      "       varno --help | --version\n"
      "\n"
      "Commands:\n");
  for (const Command& command : solvane::varno::commands()) {
    // Both texts are printed by explicit length, so neither needs a terminating zero; printf
    // expects that length as an int.
    std::printf("  %-12.*s%.*s\n", static_cast<int>(command.name.size()), command.name.data(),
                static_cast<int>(command.summary.size()), command.summary.data());
  }
  std::printf("\nRun 'varno COMMAND --help' for the arguments of a command.\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<char*> args(argv + 1, argv + argc);
  if (args.empty()) return solvane::varno::usageError("", "no command given");
  const std::string_view first = args.front();
  // --help and --version count here only as the first argument; after a command name they are left
  // to that command.
  if (first == "--help") {
    printHelp();
    return solvane::varno::finishOutput();
  }
  if (first == "--version") return solvane::varno::printVersion();
  for (const Command& command : solvane::varno::commands()) {
    // The command sees only what follows its name: "varno lsp --stdio" passes on just "--stdio".
    // Its return value becomes the exit status.
    if (command.name == first) return command.run(args.subspan(1));
  }
  return solvane::varno::usageError("", "unknown command '" + std::string(first) + "'");
}
