// varno check: compiles each source and reports the error of each that fails, in
// a form that editors, CI annotations and code-scanning services read. It writes
// no module.
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compilation.h"
#include "varno/command_line.h"
#include "varno/commands.h"
#include "varno/compile_source.h"
#include "varno/diagnostic_format.h"
#include "varno/source_warnings.h"

namespace solvane::varno {

namespace {

constexpr std::string_view kCheckCommand = "check";

constexpr char kCheckHelp[] =
    "Usage: varno check [--chain[=compiler]] [--max-errors N]\n"
    "                   [--format=text|json|sarif] [-W...] [-w] FILE...\n"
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
    "For a file that compiles, prints its warnings, in line and column order, as\n"
    "\n"
    "  FILE:LINE:COL: warning: MESSAGE [-WNAME]\n"
    "\n"
    "A comment '// varno-ignore NAME' at the end of a line, or alone on the line\n"
    "before, silences the warning NAME there. unset-key looks at all the FILEs\n"
    "together.\n"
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
    "Exit status: 0 when every file compiles, also with warnings, 1 when any fails,\n"
    "cannot be read or has a warning that -Werror makes an error, 2 on a usage error.\n";

// What a run keeps of one source until every source has compiled.
struct CheckedSource {
  std::vector<diagnosis::Error> errors;  // none when it compiled
  // Also names the file: runCheck takes the name from here for errors too, not only for warnings.
  warnings::FileWarnings found;
};

// Compiles one source with objects of its own; nothing when it could not be
// read, which `unreadable` is told.
std::optional<CheckedSource> checkSource(std::string_view path, int maxErrors,
                                         const warnings::WarningSettings& settings,
                                         std::vector<UnreadableSource>& unreadable) {
  std::string bytes;
  std::string reason;
  if (!readSource(path, bytes, reason)) {
    // Printed at once and on standard error in every format, as the report carries unreadable
    // files only for SARIF. The entry in `unreadable` serves that log.
    std::fprintf(stderr, "varno: error: cannot read %s: %s\n", inQuotes(path).c_str(),
                 reason.c_str());
    unreadable.push_back({std::string(path), reason});
    return std::nullopt;
  }
  CheckedSource checked;
  // The failed compilation's objects are gone before its errors are explained
  // by another, so that the two never hold memory at once.
  auto compilation = std::make_unique<Compilation>();
  std::optional<Diagnostic> error =
      compileWithWarnings(*compilation, bytes, settings, path, checked.found);
  compilation.reset();
  // `error` is only the first failure; explainErrors works from the source bytes and that error to
  // list up to maxErrors of them. When the source compiled, the vector stays empty, and runCheck
  // reads that as success.
  if (error) checked.errors = diagnosis::explainErrors(bytes, *error, maxErrors);
  return checked;
}

}  // namespace

int runCheck(std::span<char*> args) {
  ReportOptions options;
  warnings::WarningSettings settings;
  std::vector<std::string_view> files;
  // Operands are kept in the order given, duplicates included, and none is refused, hence the
  // empty result.
  const auto takeFile = [&files](std::string_view file) {
    files.push_back(file);
    return std::optional<std::string>();
  };
  const auto takeFlag = [&settings](std::span<char*> args, std::size_t& index,
                                    std::string& problem) {
    return takeWarningFlag(args, index, settings, problem);
  };
  if (const auto status = readCommandLine(args, kCheckCommand, withWarningFlags(kCheckHelp),
                                          options, {takeFile, takeFlag})) {
    return *status;
  }
  if (files.empty()) return usageError(kCheckCommand, "no source file given");

  bool allCompiled = true;
  std::vector<CheckedSource> checked;
  std::vector<UnreadableSource> unreadable;
  // Each source is compiled and its compiler objects freed before the next begins, so only errors
  // and warnings pile up. The findings are not reported in this loop, because unset-key needs all
  // the sources first.
  for (const std::string_view file : files) {
    std::optional<CheckedSource> source =
        checkSource(file, options.maxErrors, settings, unreadable);
    // One file that cannot be read or does not compile makes the run end with 1, but the loop goes
    // on so that the other files are still checked. `source` is tested before it is dereferenced,
    // as it is empty for an unreadable file.
    allCompiled = allCompiled && source && source->errors.empty();
    if (source) checked.push_back(std::move(*source));
  }
  // A key read in one file may be set in another.
  std::vector<warnings::FileWarnings> found;
  // After this loop found[i] belongs to checked[i], and the code below pairs them by index.
  // Unreadable files have an entry in neither: of three files with the second unreadable, index 1
  // is the third file in both.
  for (CheckedSource& source : checked) found.push_back(std::move(source.found));
  // Called once over all the sources, and before the report, as the lists it works on are printed
  // below.
  warnings::addUnsetKeys(found, settings);

  DiagnosticReport report(options, stdout);
  for (UnreadableSource& source : unreadable) report.addUnreadable(std::move(source));
  for (std::size_t i = 0; i < checked.size(); ++i) {
    // A source shows either its errors or its warnings, never both. Warnings leave the status
    // alone unless reportWarnings returns true for one that counts as an error.
    if (!checked[i].errors.empty()) {
      for (diagnosis::Error& error : checked[i].errors)
        report.add({found[i].file, std::move(error)});
    } else if (reportWarnings(report, found[i], settings)) {
      allCompiled = false;
    }
  }
  report.finish();
  const int written = finishOutput();
  // finishOutput has run whatever the outcome, so lost output is announced even after a failed
  // check. When everything compiled, its status decides, and a full disk still ends the run with
  // 1.
  return allCompiled ? written : 1;
}

}  // namespace solvane::varno
