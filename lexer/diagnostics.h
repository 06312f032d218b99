// The texts of a diagnostic's location block, each sent to the MessageSink as
// one line, and the limit on the number of reports printed in full.
#pragma once

namespace solvane::diagnostics {

inline constexpr int kFullReports = 12;
inline constexpr const char* kSuppressed = ".";
inline constexpr const char* kPrimaryPrefix = "%";
inline constexpr const char* kErrorIn = " Error in ";
inline constexpr const char* kMainProgram = "main program";
inline constexpr const char* kLineNumber = "\n   at line number ";
inline constexpr const char* kLastToken = "The last token encountered was '";
inline constexpr const char* kLineParsed = "The line being parsed was '";
inline constexpr const char* kNoLine = "(null)";

}  // namespace solvane::diagnostics
