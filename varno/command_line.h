// The command line of the commands that compile sources: file operands, the
// report options, the command's own options, "--help" and "--version".
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "varno/diagnostic_format.h"

namespace solvane::varno {

struct ArgumentHandlers {
  // Takes a file operand; returns what is wrong with it, or nothing.
  std::function<std::optional<std::string>(std::string_view file)> operand;
  // Takes the command's own option at args[index], moving `index` to its last
  // argument; false for an option that is not its own, and what is wrong with
  // one that is in `problem`.
  std::function<bool(std::span<char*> args, std::size_t& index, std::string& problem)> option;
};

// Reads the arguments of `command` in order. "--" ends the options; "-", which
// stands for standard input, and any argument that does not begin with "-" are
// operands. "--help" prints `help` and "--version" the version. Returns the
// status to end with at once, after the help, the version or a usage error, or
// nothing when the command goes on.
std::optional<int> readCommandLine(std::span<char*> args, std::string_view command,
                                   std::string_view help, ReportOptions& report,
                                   const ArgumentHandlers& handlers);

}  // namespace solvane::varno
