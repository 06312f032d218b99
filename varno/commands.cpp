#include "varno/commands.h"

#include <array>
#include <cstdio>

namespace solvane::varno {

namespace {

constexpr std::array kCommands = {
    Command{"check", "report the errors of VARNO sources, for editors and CI", runCheck},
    Command{"build", "compile a VARNO source into a module and a listing", runBuild},
    Command{"functions", "list the system functions with their types and sub-ops", runFunctions},
    Command{"keys", "list the state keys that VARNO sources set, read and delete", runKeys},
    Command{"run", "run a function of a script or module, with a stand-in for the game", runRun},
    Command{"test", "run transcript tests (.vtest) and show how their transcripts differ", runTest},
    Command{"lsp", "run the language server for editors (over standard input and output)", runLsp},
};

}  // namespace

std::span<const Command> commands() {
  return kCommands;
}

int printVersion() {
  std::printf("varno %s\n", SOLVANE_VERSION);
  return finishOutput();
}

int finishOutput() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "varno: error: cannot write the output\n");
  return 1;
}

int usageError(std::string_view command, std::string_view message) {
  const std::string_view space = command.empty() ? "" : " ";
  std::fprintf(stderr, "varno: error: %.*s\nTry 'varno%.*s%.*s --help'.\n",
               static_cast<int>(message.size()), message.data(), static_cast<int>(space.size()),
               space.data(), static_cast<int>(command.size()), command.data());
  return 2;
}

std::string inQuotes(std::string_view text) {
  std::string quoted(1, '\'');
  quoted.append(text);
  return quoted += '\'';
}

std::optional<std::string_view> optionValue(std::span<char*> args, std::size_t& index,
                                            std::string_view option) {
  const std::string_view arg = args[index];
  if (arg == option) {
    if (index + 1 == args.size()) return std::string_view();
    return std::string_view(args[++index]);
  }
  if (!arg.starts_with(option) || arg.size() == option.size()) return std::nullopt;
  const std::string_view rest = arg.substr(option.size());
  // A short option takes its value attached, a long one after "=".
  if (!option.starts_with("--")) return rest;
  if (rest.starts_with('=')) return rest.substr(1);
  return std::nullopt;
}

}  // namespace solvane::varno
