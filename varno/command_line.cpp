/*
 * Walks the arguments once from left to right and gives each to the first taker that fits: the
 * operand handler, the built-in options, the shared report options, then the command's own
 * handler. An option handler may move the shared index on to its value. The walk stops at the
 * first --help, --version or error, so later arguments go unread.
 */
#include "varno/command_line.h"

#include <cstdio>

#include "varno/commands.h"
#include "varno/compile_source.h"

namespace solvane::varno {

std::optional<int> readCommandLine(std::span<char*> args, std::string_view command,
                                   std::string_view help, ReportOptions& report,
                                   const ArgumentHandlers& handlers) {
  bool optionsEnded = false;
  for (std::size_t index = 0; index < args.size(); ++index) {
    const std::string_view arg = args[index];
    std::string problem;
    // After "--" even "--help" is an operand.
    if (optionsEnded || arg == kStandardInput || !arg.starts_with('-')) {
      if (const std::optional<std::string> wrong = handlers.operand(arg)) {
        return usageError(command, *wrong);
      }
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help") {
      std::fwrite(help.data(), 1, help.size(), stdout);
      return finishOutput();
    } else if (arg == "--version") {
      return printVersion();
    } else if (!takeReportOption(args, index, report, problem) &&
               !(handlers.option && handlers.option(args, index, problem))) {
      return usageError(command, "unknown option '" + std::string(arg) + "'");
    }
    if (!problem.empty()) return usageError(command, problem);
  }
  return std::nullopt;
}

}  // namespace solvane::varno
