// The warnings of one file of a run, and what the run needs of it once every
// file has compiled: its state keys, and the lines whose warnings its
// comments silence. unset-key is found from all the files together.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "warnings/settings.h"
#include "warnings/state_keys.h"
#include "warnings/warning.h"

namespace solvane::warnings {

// The lines that "// varno-ignore NAME" comments silence, with the names.
class SilencedLines {
 public:
  // Takes a comment's text ("//" included) if it is such a comment: it
  // silences its own line, and the next one when it stands alone on its line.
  void take(const SourceLocation& where, std::string_view text, bool startsLine);
  bool silences(WarningKind kind, const SourceLocation& location) const;

 private:
  std::unordered_map<int32_t, std::vector<WarningKind>> lines_;
};

struct FileWarnings {
  std::string file;
  std::vector<Warning> warnings;  // in line and column order
  std::vector<KeyUse> keys;
  SilencedLines silenced;
};

// Adds to each file the unset-key warnings that the settings turn on: each read
// of a key that no file of the run sets in the same store; keeps the order.
void addUnsetKeys(std::span<FileWarnings> files, const WarningSettings& settings);

// Puts warnings in line and column order, keeping the order of those at one place.
void sortWarnings(std::vector<Warning>& warnings);

}  // namespace solvane::warnings
