// The diagnostics: every report of a compilation, printed line by line as it is
// made and kept in full, so that the whole of it can also be handed on as one
// structured Diagnostic. A primary report is followed by its location block;
// each compile function that passes a failure on adds one context line. After
// twelve reports only dots are printed, which keeps a long chain of context
// lines short.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lexer/location.h"

namespace solvane {

// Receives one diagnostic line without its line end; the result is ignored.
using MessageSink = std::function<int(const char*)>;

namespace diagnostics {

// The texts of the location block, each sent to the MessageSink as one line, and
// the limit on the number of reports printed in full.
inline constexpr int kFullReports = 12;
inline constexpr const char* kSuppressed = ".";
inline constexpr const char* kPrimaryPrefix = "%";
inline constexpr const char* kErrorIn = " Error in ";
inline constexpr const char* kMainProgram = "main program";
inline constexpr const char* kLineNumber = "\n   at line number ";
inline constexpr const char* kLastToken = "The last token encountered was '";
inline constexpr const char* kLineParsed = "The line being parsed was '";
inline constexpr const char* kNoLine = "(null)";

}  // namespace diagnostics

class Diagnostics {
 public:
  // Where the tokenizer stood when a report was made.
  struct Place {
    SourceLocation location;  // of the token read last
    int32_t lineNumber;       // the line the source has reached
    std::string_view tokenText;
    std::string chunk;  // the line being parsed
  };

  void clear() { reports_.clear(); }
  void report(const MessageSink& sink, std::string_view text, bool primary, const Place& place);
  // Everything reported since the last clear as one Diagnostic; empty while
  // nothing has been reported.
  std::optional<Diagnostic> structured() const;
  std::size_t count() const { return reports_.size(); }

 private:
  struct Report {
    std::string text;
    bool primary;
    SourceLocation location;
  };
  std::vector<Report> reports_;
};

}  // namespace solvane
