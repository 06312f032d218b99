// Every diagnostic passes through reportError. A primary error is followed by
// its location block; each compile function that passes a failure on adds one
// context line. After twelve reports only dots are printed, which keeps a long
// chain of context lines short. Each report is also kept in full, so that the
// whole of it can be handed on as one structured Diagnostic.
#include <algorithm>
#include <string>

#include "lexer/diagnostics.h"
#include "lexer/input_source.h"

namespace solvane {

void InputSource::reportError(std::string_view messageText, int contextFlag) {
  using namespace diagnostics;
  reports_.push_back({std::string(messageText), contextFlag != 0, tokenLocation()});
  ++messageCount_;
  const auto send = [this](const std::string& line) {
    if (messageSink) messageSink(line.c_str());
  };
  if (messageCount_ > kFullReports) {
    send(kSuppressed);
    return;
  }
  // The message is text, never a format: a "%" in it prints as it is.
  std::string text = contextFlag != 0 ? kPrimaryPrefix : "";
  text.append(messageText);
  send(text);
  if (contextFlag == 0) return;
  send(kErrorIn);
  send(kMainProgram);
  send(kLineNumber + std::to_string(lineNumber_) + "\n");
  send(std::string(kLastToken).append(tokenText_).append("'\n"));
  send(kLineParsed + chunkShown() + "'\n");
}

// Printed as a C string, as it always was: a chunk that opens with a NUL byte
// shows as empty.
std::string InputSource::chunkShown() const {
  if (readerEnded_) return diagnostics::kNoLine;
  if (!blockInHand_) return "";
  const int64_t seen = std::max(lookedAt_ - block_, cursor_ - block_ - 1);
  const std::string_view chunk =
      lineReader_.chunkAt(static_cast<std::size_t>(std::max<int64_t>(seen, 0)));
  return std::string(chunk.substr(0, chunk.find('\0')));
}

std::optional<Diagnostic> InputSource::structuredError() const {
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
