#include "lexer/diagnostics.h"

#include <algorithm>
#include <string>

namespace solvane {

void Diagnostics::report(const MessageSink& sink, std::string_view text, bool primary,
                         const Place& place) {
  using namespace diagnostics;
  reports_.push_back({std::string(text), primary, place.location});
  const auto send = [&sink](const std::string& line) {
    if (sink) sink(line.c_str());
  };
  if (reports_.size() > kFullReports) {
    send(kSuppressed);
    return;
  }
  // The message is text, never a format: a "%" in it prints as it is.
  std::string line = primary ? kPrimaryPrefix : "";
  line.append(text);
  send(line);
  if (!primary) return;
  send(kErrorIn);
  send(kMainProgram);
  send(kLineNumber + std::to_string(place.lineNumber) + "\n");
  send(std::string(kLastToken).append(place.tokenText).append("'\n"));
  send(kLineParsed + place.chunk + "'\n");
}

// The error is the first primary report, or the first report where there is
// none; every other report is a note.
std::optional<Diagnostic> Diagnostics::structured() const {
  if (reports_.empty()) return std::nullopt;
  auto error = std::find_if(reports_.begin(), reports_.end(),
                            [](const Report& report) { return report.primary; });
  if (error == reports_.end()) error = reports_.begin();
  Diagnostic diagnostic{error->text, error->location, {}};
  for (auto report = reports_.begin(); report != reports_.end(); ++report) {
    if (report == error) continue;
    diagnostic.notes.push_back((report->primary ? diagnostics::kPrimaryPrefix : "") + report->text);
  }
  return diagnostic;
}

}  // namespace solvane
