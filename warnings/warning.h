// One warning about a source: what kind, at which token, with a message that
// says what is wrong and what to write instead, and the edit that fixes it
// where one obviously does.
#pragma once

#include <optional>
#include <string>

#include "compiler/recorder.h"
#include "lexer/location.h"
#include "warnings/catalogue.h"

namespace solvane::warnings {

// Replaces the text from the start of `first` to the end of `last` with `text`;
// with `insert`, puts `text` before `first` instead.
struct Fix {
  SourceLocation first;
  SourceLocation last;
  std::string text;
  bool insert = false;
};

struct Warning {
  WarningKind kind;
  SourceLocation location;
  std::string message;
  std::optional<Fix> fix;
};

}  // namespace solvane::warnings
