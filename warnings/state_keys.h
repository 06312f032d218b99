// The state keys that scripts share through the engine's stores: every string
// literal that a $SET_..._ASL call sets, a $GET_..._ASL or $IF_..._ASL call
// reads, or a $DELETE_..._ASL call deletes. A key is read in one script and
// set in another, so the keys of all the files of a run are looked at together.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lexer/location.h"

namespace solvane::warnings {

enum class KeyUseKind { Set, Read, Delete };

// What a system function does with a key: its store ("GLOBAL", "CHAR", ...),
// the use, and which argument holds the key, counted from the last.
struct KeyAccess {
  std::string_view store;
  KeyUseKind use;
  std::size_t fromLast;  // 0 for the last argument
};

// The access of a system function by its name, or nothing for one that
// touches no key.
std::optional<KeyAccess> keyAccessOf(std::string_view systemFunction);

struct KeyUse {
  std::string store;
  std::string key;
  KeyUseKind use;
  SourceLocation location;  // the key's literal
};

// The uses of one file, under the name the reports give it.
struct FileKeys {
  std::string file;
  std::vector<KeyUse> uses;
};

// The reads of keys that no file sets in the same store, as indexes of each
// file's uses, file by file.
std::vector<std::vector<std::size_t>> unsetReads(std::span<const FileKeys> files);

}  // namespace solvane::warnings
