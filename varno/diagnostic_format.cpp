/*
 * Parses the report options and turns errors and warnings into text, JSON lines or a SARIF log. A
 * DiagnosticReport is fed one finding at a time. In text and JSON an error is written at once and
 * warnings gather in a buffer; for SARIF everything is kept until the end, as the log is one
 * document with the errors ahead of the warnings. finish therefore has to be called once, after
 * the last finding, to write what is still held.
 */
#include "varno/diagnostic_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <utility>

#include "varno/commands.h"

namespace solvane::varno {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kChainOption = "--chain";
constexpr std::string_view kCompilerChainOption = "--chain=compiler";
constexpr std::string_view kFormatOption = "--format";
constexpr std::string_view kMaxErrorsOption = "--max-errors";
constexpr std::string_view kMaxErrorsProblem = "--max-errors needs a count: 0 or more";

// The names that --format accepts. A new format needs an entry here and handling in
// DiagnosticReport::add and addWarning, the latter of which writes anything that is neither SARIF
// nor text as JSON.
constexpr std::array<std::pair<std::string_view, ReportFormat>, 3> kFormats = {{
    {"text", ReportFormat::kText},
    {"json", ReportFormat::kJson},
    {"sarif", ReportFormat::kSarif},
}};

constexpr std::string_view kSeverity = "error";
constexpr std::string_view kWarningSeverity = "warning";
constexpr std::string_view kSarifVersion = "2.1.0";
constexpr std::string_view kSarifSchema = "https://json.schemastore.org/sarif-2.1.0.json";
constexpr std::string_view kToolName = "varno";
// The compiler knows one kind of fault, the source that does not compile.
constexpr std::string_view kRuleId = "compile-error";
constexpr std::string_view kRuleDescription = "The source does not compile";

// Sources are bytes in the system code page, not always UTF-8: a byte that is
// no UTF-8 becomes U+FFFD rather than failing the whole report.
std::string dumped(const Json& json, int indent = -1) {
  // An indent of -1 gives the compact form without line breaks, which the JSON lines rely on; a
  // newline inside a string is escaped by the library.
  return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::string oneLine(std::string_view text) {
  std::string line;
  appendOneLine(line, text);
  return line;
}

void appendNumber(std::string& text, int64_t number) {
  // The longest int64_t, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
  // room and its error code need not be read.
  char digits[24];
  const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
  text.append(digits, end);
}

std::string textLine(std::string_view file, const SourceLocation& at, std::string_view kind,
                     std::string_view text) {
  return oneLine(file) + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
         std::string(kind) + ": " + oneLine(text) + "\n";
}

std::string textLine(const SourceDiagnostic& error, std::string_view kind, std::string_view text) {
  return textLine(error.file, error.diagnostic.location, kind, text);
}

std::string_view severityOf(const SourceWarning& warning) {
  return warning.asError ? kSeverity : kWarningSeverity;
}

// A URI reference to the file: a relative path stays relative, to the folder the
// log is read from; an absolute one becomes a file URI.
std::string artifactUri(std::string_view path) {
  std::string uri = path.starts_with('/') ? "file://" : "";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // Every other byte is percent-encoded, so a character of several bytes becomes several
    // escapes: 0xC3 0xA9 gives %C3%A9. A ':' becomes %3A, so the start of a relative name cannot
    // be read as a URI scheme.
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri += c;
    } else {
      uri += '%';
      appendHex(uri, byte);
    }
  }
  return uri;
}

Json physicalLocation(std::string_view file, const SourceLocation& at) {
  // No endLine is given, so by the SARIF rules the region ends on its start line, and endColumn
  // counts on that line.
  return {{"artifactLocation", {{"uri", artifactUri(file)}}},
          {"region",
           {{"startLine", at.line}, {"startColumn", at.column}, {"endColumn", at.endColumn}}}};
}

Json physicalLocation(const SourceDiagnostic& error) {
  return physicalLocation(error.file, error.diagnostic.location);
}

// The rules of the log: the compile error first, then each warning in the
// catalogue's order.
Json sarifRules() {
  Json rules = Json::array({{{"id", kRuleId}, {"shortDescription", {{"text", kRuleDescription}}}}});
  for (const warnings::WarningInfo& info : warnings::kWarnings) {
    rules.push_back({{"id", info.name}, {"shortDescription", {{"text", info.summary}}}});
  }
  return rules;
}

Json sarifResult(const SourceWarning& warning) {
  const warnings::Warning& found = warning.warning;
  // ruleIndex is the position in sarifRules, where the compile error takes 0 and shifts the
  // warnings by one: the kind with value 2 has index 3. This holds only while the order of
  // kWarnings follows the values of the kinds.
  return {{"ruleId", warnings::nameOf(found.kind)},
          {"ruleIndex", static_cast<std::size_t>(found.kind) + 1},
          {"level", severityOf(warning)},
          {"message", {{"text", found.message}}},
          {"locations",
           Json::array({{{"physicalLocation", physicalLocation(warning.file, found.location)}}})}};
}

// The notes are the constructs that enclose the error, each at its own place.
Json sarifResult(const SourceDiagnostic& error) {
  Json related = Json::array();
  for (const diagnosis::Note& note : error.diagnostic.notes) {
    // size() is read before the element is added, so the ids run 0, 1, 2 in the order of the
    // notes.
    related.push_back({{"id", related.size()},
                       {"message", {{"text", note.message}}},
                       {"physicalLocation", physicalLocation(error.file, note.location)}});
  }
  Json result = {{"ruleId", kRuleId},
                 {"ruleIndex", 0},
                 {"level", kSeverity},
                 {"message", {{"text", error.diagnostic.message}}},
                 {"locations", Json::array({{{"physicalLocation", physicalLocation(error)}}})}};
  if (!related.empty()) result["relatedLocations"] = std::move(related);
  return result;
}

// The invocation of a run in which some sources could not be read.
Json failedInvocation(std::span<const UnreadableSource> unreadable) {
  Json notifications = Json::array();
  for (const UnreadableSource& source : unreadable) {
    const Json location = {
        {"physicalLocation", {{"artifactLocation", {{"uri", artifactUri(source.file)}}}}}};
    notifications.push_back(
        {{"level", kSeverity},
         {"message", {{"text", "cannot read '" + source.file + "': " + source.reason}}},
         {"locations", Json::array({location})}});
  }
  // writeSarif asks for this only when a source was unreadable, so the value is fixed. A source
  // that merely fails to compile does not make the execution unsuccessful.
  return {{"executionSuccessful", false}, {"toolExecutionNotifications", std::move(notifications)}};
}

}  // namespace

bool takeReportOption(std::span<char*> args, std::size_t& index, ReportOptions& options,
                      std::string& problem) {
  const std::string_view arg = args[index];
  // Cleared first because the return value only says whether the argument was a report option:
  // true with a text in `problem` means that it was one, but with a bad value.
  problem.clear();
  if (arg == kChainOption || arg == kCompilerChainOption) {
    options.chain = arg == kChainOption ? ReportChain::kConstructs : ReportChain::kCompiler;
    return true;
  }
  if (arg == kMaxErrorsOption || arg.starts_with(std::string(kMaxErrorsOption) + "=")) {
    std::string_view count;
    if (arg != kMaxErrorsOption) {
      count = arg.substr(kMaxErrorsOption.size() + 1);
    } else if (index + 1 < args.size()) {
      count = args[++index];
    }
    const auto [end, status] =
        std::from_chars(count.data(), count.data() + count.size(), options.maxErrors);
    // The whole value must be a number: `5x` stops before the end, `+5` yields no number, one too
    // large for maxErrors gives an error status, and `-1` parses but is below 0. A missing value
    // arrives here as an empty count.
    if (count.empty() || status != std::errc() || end != count.data() + count.size() ||
        options.maxErrors < 0) {
      problem = kMaxErrorsProblem;
    }
    return true;
  }
  std::string_view value;
  if (arg == kFormatOption) {
    if (index + 1 == args.size()) {
      problem = "--format needs a value: text, json or sarif";
      return true;
    }
    value = args[++index];
  } else if (arg.starts_with(kFormatOption) && arg[kFormatOption.size()] == '=') {
    value = arg.substr(kFormatOption.size() + 1);
  } else {
    return false;
  }
  for (const auto& [name, format] : kFormats) {
    if (value == name) {
      options.format = format;
      return true;
    }
  }
  problem = "unknown format '" + std::string(value) + "': use text, json or sarif";
  return true;
}

std::string formatText(const SourceDiagnostic& error, ReportChain chain) {
  const diagnosis::Error& diagnostic = error.diagnostic;
  std::string text = textLine(error, "error", diagnostic.message);
  // Each enclosing construct is printed at its own location, while the compiler's notes are bare
  // texts and so repeat the location of the error.
  if (chain == ReportChain::kConstructs) {
    for (const diagnosis::Note& note : diagnostic.notes) {
      text += textLine(error.file, note.location, "note", note.message);
    }
  } else if (chain == ReportChain::kCompiler) {
    for (const std::string& note : diagnostic.compilerNotes) {
      text += textLine(error, "note", note);
    }
  }
  return text;
}

std::string formatJsonLine(const SourceDiagnostic& error) {
  const SourceLocation& at = error.diagnostic.location;
  Json notes = Json::array();
  for (const diagnosis::Note& note : error.diagnostic.notes) {
    notes.push_back({{"line", note.location.line},
                     {"column", note.location.column},
                     {"message", note.message}});
  }
  const Json json = {{"file", error.file},    {"line", at.line},
                     {"column", at.column},   {"endColumn", at.endColumn},
                     {"severity", kSeverity}, {"message", error.diagnostic.message},
                     {"notes", notes}};
  return dumped(json) + "\n";
}

// Appended to one buffer, as a source may have a million warnings.
void appendText(std::string& text, const SourceWarning& warning) {
  const SourceLocation& at = warning.warning.location;
  appendOneLine(text, warning.file);
  text += ':';
  appendNumber(text, at.line);
  text += ':';
  appendNumber(text, at.column);
  text += ": ";
  text += severityOf(warning);
  text += ": ";
  appendOneLine(text, warning.warning.message);
  // Severity and tag both follow asError: `a.varno:3:7: warning: MESSAGE [-Wunset-key]` becomes
  // `a.varno:3:7: error: MESSAGE [-Werror=unset-key]`.
  text += warning.asError ? " [-Werror=" : " [-W";
  text += warnings::nameOf(warning.warning.kind);
  text += "]\n";
}

std::string formatText(const SourceWarning& warning) {
  std::string line;
  appendText(line, warning);
  return line;
}

std::string formatJsonLine(const SourceWarning& warning) {
  const SourceLocation& at = warning.warning.location;
  // The same keys as for an error, plus `rule` and with `notes` always empty, so that a consumer
  // can read both kinds alike.
  const Json json = {{"file", warning.file},
                     {"line", at.line},
                     {"column", at.column},
                     {"endColumn", at.endColumn},
                     {"severity", severityOf(warning)},
                     {"message", warning.warning.message},
                     {"rule", warnings::nameOf(warning.warning.kind)},
                     {"notes", Json::array()}};
  return dumped(json) + "\n";
}

// The log is written as it is made, a result at a time, so that a run of many
// errors never holds the tree of them all: the frame around the results is
// dumped once, with a marker where they go, and each result is dumped at the
// depth at which it stands in the log (the frame's own texts, which come before
// the marker, are the tool's and never the marker's).
void writeSarif(std::span<const SourceDiagnostic> errors, std::span<const SourceWarning> warnings,
                std::span<const UnreadableSource> unreadable,
                const std::function<void(std::string_view)>& write) {
  constexpr std::string_view kResultsMarker = "\"@results@\"";
  constexpr std::size_t kResultDepth = 4;  // the log, its runs, the run, its results
  const Json driver = {{"name", kToolName}, {"version", SOLVANE_VERSION}, {"rules", sarifRules()}};
  Json run = {{"tool", {{"driver", driver}}},
              {"results", kResultsMarker.substr(1, kResultsMarker.size() - 2)}};
  // The order of keys matters: ordered_json keeps `results` ahead of `invocations`, so the names
  // of unreadable files stand after the marker and the first match in the frame is the marker
  // itself.
  if (!unreadable.empty()) run["invocations"] = Json::array({failedInvocation(unreadable)});
  const Json log = {{"version", kSarifVersion},
                    {"$schema", kSarifSchema},
                    {"runs", Json::array({std::move(run)})}};
  const std::string frame = dumped(log, 2) + "\n";
  // The match includes the quotes, so the whole string value is cut out and an array can take its
  // place.
  const std::size_t marker = frame.find(kResultsMarker);
  write(std::string_view(frame).substr(0, marker));
  const std::string indent(2 * kResultDepth, ' ');
  bool first = true;
  const auto writeResult = [&](const Json& result) {
    std::string text = first ? "[\n" : ",\n";
    first = false;
    text += indent;
    for (const char c : dumped(result, 2)) {
      text += c;
      // Newlines inside strings are escaped, so each one met here is layout, and the nested lines
      // move right by the same 8 spaces as the first.
      if (c == '\n') text += indent;
    }
    write(text);
  };
  for (const SourceDiagnostic& error : errors) writeResult(sarifResult(error));
  for (const SourceWarning& warning : warnings) writeResult(sarifResult(warning));
  // Without a result no bracket was opened, so `[]` is written whole. Otherwise the closing one
  // stands one level further out than the results, at 6 spaces.
  write(first ? "[]" : "\n" + std::string(2 * (kResultDepth - 1), ' ') + "]");
  write(std::string_view(frame).substr(marker + kResultsMarker.size()));
}

std::string formatSarif(std::span<const SourceDiagnostic> errors,
                        std::span<const SourceWarning> warnings,
                        std::span<const UnreadableSource> unreadable) {
  std::string log;
  writeSarif(errors, warnings, unreadable, [&log](std::string_view part) { log += part; });
  return log;
}

DiagnosticReport::DiagnosticReport(ReportOptions options, std::FILE* out)
    : options_(options), out_(out) {}

void DiagnosticReport::add(SourceDiagnostic error) {
  std::string text;
  switch (options_.format) {
    case ReportFormat::kText:
      text = formatText(error, options_.chain);
      break;
    case ReportFormat::kJson:
      text = formatJsonLine(error);
      break;
    case ReportFormat::kSarif:
      collected_.push_back(std::move(error));
      return;
  }
  // Warnings still in the buffer were added before this error and must be written before it, or
  // the two would change places in the output.
  flushWarnings();
  std::fwrite(text.data(), 1, text.size(), out_);
}

void DiagnosticReport::addFailure(std::string_view file, std::string_view bytes,
                                  const Diagnostic& first) {
  for (diagnosis::Error& error : diagnosis::explainErrors(bytes, first, options_.maxErrors)) {
    add({std::string(file), std::move(error)});
  }
}

void DiagnosticReport::addUnreadable(UnreadableSource source) {
  // In text and JSON the report drops an unreadable source, so the caller has to tell the user
  // itself, as checkSource does.
  if (options_.format == ReportFormat::kSarif) unreadable_.push_back(std::move(source));
}

void DiagnosticReport::addWarning(const SourceWarning& warning) {
  if (options_.format == ReportFormat::kSarif) {
    collectedWarnings_.push_back(warning);
    return;
  }
  if (options_.format == ReportFormat::kText) {
    appendText(pending_, warning);
  } else {
    pending_ += formatJsonLine(warning);
  }
  // Tested after appending, so the buffer can pass kPendingBytes by up to one warning. Less than
  // that waits for the next error or for finish.
  if (pending_.size() >= kPendingBytes) flushWarnings();
}

void DiagnosticReport::flushWarnings() {
  std::fwrite(pending_.data(), 1, pending_.size(), out_);
  pending_.clear();
}

void DiagnosticReport::finish() {
  // For SARIF the buffer is empty and this writes nothing. The log itself is written even without
  // findings, so a clean run still yields a whole document, with empty results.
  flushWarnings();
  if (options_.format != ReportFormat::kSarif) return;
  writeSarif(collected_, collectedWarnings_, unreadable_,
             [this](std::string_view part) { std::fwrite(part.data(), 1, part.size(), out_); });
}

}  // namespace solvane::varno
