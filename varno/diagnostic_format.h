// The forms in which varno reports a failed compilation: gcc's one-line form,
// which editors' problem matchers and CI annotations read; one JSON object per
// line; and a SARIF 2.1.0 log, which code-scanning services read.
#pragma once

#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diagnosis/error.h"
#include "diagnosis/explain.h"
#include "warnings/warning.h"

namespace solvane::varno {

enum class ReportFormat { kText, kJson, kSarif };

// What the text form prints after each error: nothing, the constructs that
// enclose it, or the compiler's own further lines.
enum class ReportChain { kNone, kConstructs, kCompiler };

struct ReportOptions {
  ReportFormat format = ReportFormat::kText;
  ReportChain chain = ReportChain::kNone;
  int maxErrors = diagnosis::kDefaultMaxErrors;  // per source; 0 for no limit
};

// Takes the report option at args[index] ("--chain", "--chain=compiler",
// "--format=FORMAT", "--format FORMAT", "--max-errors=N" or "--max-errors N")
// and moves `index` to its last
// argument. False when
// args[index] is no report option; `problem` says what is wrong with one that
// is, and is left empty otherwise.
bool takeReportOption(std::span<char*> args, std::size_t& index, ReportOptions& options,
                      std::string& problem);

// An error of one source, under the name that the reports give the source.
struct SourceDiagnostic {
  std::string file;
  diagnosis::Error diagnostic;
};

// "FILE:LINE:COL: error: MESSAGE", followed as `chain` asks by one
// "FILE:LINE:COL: note: TEXT" per note, each at its own place, or per line of
// the compiler's own report, at the error's; each line ended. A control
// character in a text is written as a C escape, so that every diagnostic stays
// on its line.
std::string formatText(const SourceDiagnostic& error, ReportChain chain);

// One JSON object with the members file, line, column, endColumn, severity,
// message and notes (objects with line, column and message), on one line with
// its line end.
std::string formatJsonLine(const SourceDiagnostic& error);

// A source that could not be read, and the system's reason.
struct UnreadableSource {
  std::string file;
  std::string reason;
};

// A warning of one source; an error where -Werror makes it one. It views the
// file's name and the warning, which must outlive the report it is added to.
struct SourceWarning {
  std::string_view file;
  const warnings::Warning& warning;
  bool asError = false;
};

// "FILE:LINE:COL: warning: MESSAGE [-WNAME]", or under -Werror
// "FILE:LINE:COL: error: MESSAGE [-Werror=NAME]", with its line end.
std::string formatText(const SourceWarning& warning);

// As for an error, with the severity "warning" (or "error") and the warning's
// name as the member rule.
std::string formatJsonLine(const SourceWarning& warning);

// A SARIF 2.1.0 log with one run of varno and one result per error and
// warning, the warnings' names as their rules. Sources that could not be read
// are the run's notifications of a failed invocation.
std::string formatSarif(std::span<const SourceDiagnostic> errors,
                        std::span<const SourceWarning> warnings = {},
                        std::span<const UnreadableSource> unreadable = {});

// Writes the errors of a command to `out` in the form asked for: the text and
// JSON forms error by error, the SARIF log, which holds them all, at the end.
class DiagnosticReport {
 public:
  DiagnosticReport(ReportOptions options, std::FILE* out);
  void add(SourceDiagnostic error);
  // The errors of the source that failed to compile with `first`, as many as
  // the options allow.
  void addFailure(std::string_view file, std::string_view bytes, const Diagnostic& first);
  void addWarning(const SourceWarning& warning);
  // Only the SARIF log holds these; the command itself says so on standard error.
  void addUnreadable(UnreadableSource source);
  void finish();

 private:
  // The text and JSON lines of warnings wait in one buffer and are written in
  // blocks of about this size, before any error and at the end.
  static constexpr std::size_t kPendingBytes = 1 << 16;
  void flushWarnings();

  ReportOptions options_;
  std::FILE* out_;
  std::vector<SourceDiagnostic> collected_;  // for the SARIF log
  std::vector<SourceWarning> collectedWarnings_;
  std::vector<UnreadableSource> unreadable_;
  std::string pending_;
};

}  // namespace solvane::varno
