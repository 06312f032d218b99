// Shows a Diagnostic readably when a test's expectation fails.
#pragma once

#include <ostream>

#include "lexer/location.h"

namespace solvane {

inline void PrintTo(const SourceLocation& at, std::ostream* os) {
  *os << at.line << ":" << at.column << "-" << at.endColumn;
}

inline void PrintTo(const Diagnostic& diagnostic, std::ostream* os) {
  *os << "{\"" << diagnostic.message << "\" at ";
  PrintTo(diagnostic.location, os);
  for (const std::string& note : diagnostic.notes) *os << ", note \"" << note << "\"";
  *os << "}";
}

}  // namespace solvane
