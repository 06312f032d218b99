// Where a token stands in the source, and a failed compilation's report in the
// structured form that editors and build tools read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace solvane {

// Lines and columns start at 1; a column counts bytes from the start of the
// line. The end of the source has no byte of its own: it stands just past the
// last one, with endColumn equal to column.
struct SourceLocation {
  int32_t line = 1;
  int64_t column = 1;
  int64_t endColumn = 1;  // just past the token's last byte
  bool operator==(const SourceLocation&) const = default;
};

// The error is the first primary report (its text without the "%"), or the
// first report where there is none; its location is that of the token the
// compiler had read last when it was reported. Every other report is a note,
// in order, with its text as printed ("%" included), also those that the
// twelve-report limit prints as a dot.
struct Diagnostic {
  std::string message;
  SourceLocation location;
  std::vector<std::string> notes;
  bool operator==(const Diagnostic&) const = default;
};

}  // namespace solvane
