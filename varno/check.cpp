// varno check: compiles each source and reports the error of each that fails, in
// a form that editors, CI annotations and code-scanning services read. It writes
// no module.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compilation.h"
#include "varno/command_line.h"
#include "varno/commands.h"
#include "varno/compile_source.h"
#include "varno/diagnostic_format.h"

namespace solvane::varno {

namespace {

constexpr std::string_view kCommand = "check";

constexpr char kHelp[] =
    "Usage: varno check [--chain] [--format=text|json|sarif] FILE...\n"
    "\n"
    "Compiles each FILE ('-' reads standard input) and writes no module. For each\n"
    "file that fails, prints its error as\n"
    "\n"
    "  FILE:LINE:COL: error: MESSAGE\n"
    "\n"
    "at the first byte of the token where the compiler found it (the column in\n"
    "bytes from the start of the line), and nothing for a file that compiles.\n"
    "\n"
    "Options:\n"
    "  --chain          follow each error with a 'FILE:LINE:COL: note: TEXT' line for\n"
    "                   each further line of the compiler's report\n"
    "  --format=json    print one JSON object per line and error: file, line,\n"
    "                   column, endColumn, severity, message and notes\n"
    "  --format=sarif   print a SARIF 2.1.0 log of all the errors\n"
    "  --help           print this help and exit\n"
    "  --version        print the version and exit\n"
    "\n"
    "Exit status: 0 when every file compiles, 1 when any fails or cannot be read,\n"
    "2 on a usage error.\n";

// Compiles one source with objects of its own; false when it failed or could not
// be read.
bool checkSource(std::string_view path, DiagnosticReport& report) {
  std::string bytes;
  std::string reason;
  if (!readSource(path, bytes, reason)) {
    std::fprintf(stderr, "varno: error: cannot read '%s': %s\n", std::string(path).c_str(),
                 reason.c_str());
    report.addUnreadable({std::string(path), reason});
    return false;
  }
  Compilation compilation;
  std::optional<Diagnostic> error = compileSource(compilation, bytes);
  if (!error) return true;
  report.add({std::string(path), std::move(*error)});
  return false;
}

}  // namespace

int runCheck(std::span<char*> args) {
  ReportOptions options;
  std::vector<std::string_view> files;
  const auto takeFile = [&files](std::string_view file) {
    files.push_back(file);
    return std::optional<std::string>();
  };
  if (const auto status = readCommandLine(args, kCommand, kHelp, options, {takeFile, {}})) {
    return *status;
  }
  if (files.empty()) return usageError(kCommand, "no source file given");

  DiagnosticReport report(options, stdout);
  bool allCompiled = true;
  for (const std::string_view file : files) allCompiled = checkSource(file, report) && allCompiled;
  report.finish();
  const int written = finishOutput();
  return allCompiled ? written : 1;
}

}  // namespace solvane::varno
