// An error of a source as varno and the language server report it: the
// compiler's message with what was found and what to write instead, where the
// author needs to look, and the constructs that enclose it.
#pragma once

#include <string>
#include <vector>

#include "lexer/location.h"

namespace solvane::diagnosis {

// A construct that encloses an error ("in function `greet`"), at the keyword
// or name that opens it; or another place that an error refers to.
struct Note {
  SourceLocation location;
  std::string message;
  bool operator==(const Note&) const = default;
};

struct Error {
  // The compiler's message, followed where there is more to say by ": " and
  // the detail.
  std::string message;
  SourceLocation location;
  // Innermost first.
  std::vector<Note> notes;
  // The further lines of the compiler's own report ("Called from ..."), which
  // all stand at the error's place.
  std::vector<std::string> compilerNotes;
  bool operator==(const Error&) const = default;
};

}  // namespace solvane::diagnosis
