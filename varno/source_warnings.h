// The warnings of the sources that varno check and varno build compile: the
// flags that choose them, the compilation that finds them, and their report.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "compiler/compilation.h"
#include "lexer/location.h"
#include "varno/diagnostic_format.h"
#include "warnings/file_warnings.h"
#include "warnings/settings.h"

namespace solvane::varno {

// The flags, for the help texts.
inline constexpr std::string_view kWarningFlagsHelp =
    "  -WNAME, -Wno-NAME  report the warning NAME, or not (see docs/warnings.md)\n"
    "  -Wall              report every warning\n"
    "  -Werror[=NAME]     make every warning reported, or NAME, an error\n"
    "  -w                 report no warning\n";

// A command's help with the warning flags' lines before its "--help" line.
std::string withWarningFlags(std::string_view help);

// Takes the warning flag at args[index], as a command's own option; false for
// an argument that is none, and what is wrong with one that is in `problem`.
bool takeWarningFlag(std::span<char*> args, std::size_t index, warnings::WarningSettings& settings,
                     std::string& problem);

// Compiles `bytes` as compileSource does and, when it compiles and a warning is
// on, finds its warnings into `found`, under the name `file`.
std::optional<Diagnostic> compileWithWarnings(Compilation& compilation, std::string_view bytes,
                                              const warnings::WarningSettings& settings,
                                              std::string_view file, warnings::FileWarnings& found);

// Adds a file's warnings to the report, each an error where the settings say
// so; true when one is.
bool reportWarnings(DiagnosticReport& report, const warnings::FileWarnings& found,
                    const warnings::WarningSettings& settings);

}  // namespace solvane::varno
