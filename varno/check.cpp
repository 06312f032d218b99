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
    "Usage: varno check [--chain[=compiler]] [--max-errors N]\n"
    "                   [--format=text|json|sarif] FILE...\n"
    "\n"
    "Compiles each FILE ('-' reads standard input) and writes no module. For each\n"
    "file that fails, prints the first error of each broken declaration as\n"
    "\n"
    "  FILE:LINE:COL: error: MESSAGE\n"
    "\n"
    "at the first byte of the token where the compiler found it (the column in\n"
    "bytes from the start of the line), and nothing for a file that compiles. A\n"
    "';' that is missing is reported just past the token before it, a function\n"
    "that is never defined at its first call, and an error at the end of the text\n"
    "at the end of its last token. The message begins with the compiler's and goes\n"
    "on with what was found and what to write instead.\n"
    "\n"
    "Options:\n"
    "  --chain          follow each error with a 'FILE:LINE:COL: note: in ...' line\n"
    "                   for each construct that encloses it, innermost first\n"
    "  --chain=compiler follow each error with the further lines of the compiler's\n"
    "                   own report instead\n"
    "  --max-errors N   report at most N errors per file (default 20; 0: no limit)\n"
    "  --format=json    print one JSON object per line and error: file, line,\n"
    "                   column, endColumn, severity, message and notes (each with\n"
    "                   line, column and message)\n"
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
  const std::optional<Diagnostic> error = compileSource(compilation, bytes);
  if (!error) return true;
  report.addFailure(path, bytes, *error);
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
