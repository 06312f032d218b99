/*
 * Finds keys that are read but set nowhere. keyAccessOf splits a function name into store and use,
 * and tells which argument holds the key. unsetReads takes the uses gathered per file and compares
 * them across all files.
 */
#include "warnings/state_keys.h"

#include <set>
#include <utility>

namespace solvane::warnings {

namespace {

struct KeyFunctionForm {
  std::string_view prefix;
  KeyUseKind use;
  std::size_t fromLast;
};

// A setter takes the key and then the value; the others end with the key.
constexpr KeyFunctionForm kForms[] = {
    {"$SET_", KeyUseKind::Set, 1},
    {"$GET_", KeyUseKind::Read, 0},
    {"$IF_", KeyUseKind::Read, 0},
    {"$DELETE_", KeyUseKind::Delete, 0},
};

constexpr std::string_view kStoreSuffix = "_ASL";

}  // namespace

std::optional<KeyAccess> keyAccessOf(std::string_view name) {
  if (!name.ends_with(kStoreSuffix)) return std::nullopt;
  for (const KeyFunctionForm& form : kForms) {
    if (!name.starts_with(form.prefix)) continue;
    // $GET_GLOBAL_ASL has 15 characters; less 5 for the prefix and 4 for the suffix, GLOBAL
    // remains, as a view into name.
    const std::string_view store =
        name.substr(form.prefix.size(), name.size() - form.prefix.size() - kStoreSuffix.size());
    if (store.empty()) return std::nullopt;
    return KeyAccess{store, form.use, form.fromLast};
  }
  return std::nullopt;
}

std::vector<std::vector<std::size_t>> unsetReads(std::span<const FileKeys> files) {
  // Filled from all files before the reads are checked, since a later file may set the key.
  std::set<std::pair<std::string_view, std::string_view>> set;
  for (const FileKeys& file : files) {
    for (const KeyUse& use : file.uses) {
      if (use.use == KeyUseKind::Set) set.emplace(use.store, use.key);
    }
  }
  // One list per file, perhaps empty, so that reads[f] matches files[f].
  std::vector<std::vector<std::size_t>> reads(files.size());
  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::vector<KeyUse>& uses = files[f].uses;
    for (std::size_t i = 0; i < uses.size(); ++i) {
      if (uses[i].use == KeyUseKind::Read && !set.contains({uses[i].store, uses[i].key})) {
        reads[f].push_back(i);
      }
    }
  }
  return reads;
}

}  // namespace solvane::warnings
