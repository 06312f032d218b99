/*
 * Links a command's options to the compiler and the warning finder. Flags go into a
 * WarningSettings, a compilation is recorded under those settings, and what the finder made of it
 * becomes entries of the report. The same settings must reach both later steps, as they decide
 * whether anything is recorded and which warnings count as errors.
 */
#include "varno/source_warnings.h"

#include <algorithm>

#include "varno/compile_source.h"
#include "warnings/finder.h"

namespace solvane::varno {

std::string withWarningFlags(std::string_view help) {
  std::string text(help);
  // find gives npos when the help has no such line; min turns that into the end of the text, where
  // insert is still valid.
  text.insert(std::min(text.find("  --help"), text.size()), kWarningFlagsHelp);
  return text;
}

bool takeWarningFlag(std::span<char*> args, std::size_t index, warnings::WarningSettings& settings,
                     std::string& problem) {
  bool taken = false;
  if (std::optional<std::string> wrong = settings.take(args[index], taken)) {
    problem = std::move(*wrong);
  }
  return taken;
}

std::optional<Diagnostic> compileWithWarnings(Compilation& compilation, std::string_view bytes,
                                              const warnings::WarningSettings& settings,
                                              std::string_view file,
                                              warnings::FileWarnings& found) {
  found = {std::string(file), {}, {}, {}};
  // Without a warning on, nothing is recorded: the compilation costs what it
  // costs SolvaneCompile.
  if (!settings.anyEnabled()) return compileSource(compilation, bytes);
  warnings::WarningFinder finder(settings);
  compilation.parser.setRecorder(&finder);
  std::optional<Diagnostic> error = compileSource(compilation, bytes);
  // The finder is local to this function, so the parser must let go of it before the return, also
  // after an error.
  compilation.parser.setRecorder(nullptr);
  // After an error `found` keeps the file name and empty lists.
  if (!error) found = finder.finish(std::string(file));
  return error;
}

bool reportWarnings(DiagnosticReport& report, const warnings::FileWarnings& found,
                    const warnings::WarningSettings& settings) {
  bool failed = false;
  for (const warnings::Warning& warning : found.warnings) {
    const bool asError = settings.isError(warning.kind);
    // `failed` stays true once set, and the loop goes on so that the remaining warnings are
    // reported too.
    failed = failed || asError;
    report.addWarning({found.file, warning, asError});
  }
  return failed;
}

}  // namespace solvane::varno
