/*
 * Keeps the lines that comments silence, puts warnings in text order, and adds the one kind that
 * needs every file of a run. Comments fill a table from line to silenced kinds while a source is
 * read, and filters ask it later. The unset-key pass runs over the finished files: it gathers
 * their key uses, asks which reads stay unset, and appends a warning for each that the file's own
 * table lets through, then sorts the file again.
 */
#include "warnings/file_warnings.h"

#include <algorithm>
#include <compare>
#include <optional>

namespace solvane::warnings {

namespace {

constexpr std::string_view kIgnoreComment = "varno-ignore";
constexpr std::string_view kNameSeparators = " \t,";

}  // namespace

void SilencedLines::take(const SourceLocation& where, std::string_view text, bool startsLine) {
  // The two characters are the comment opener; the bound matters because substr throws when asked
  // to start past the end.
  std::string_view rest = text.substr(std::min<std::size_t>(2, text.size()));
  rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
  if (!rest.starts_with(kIgnoreComment)) return;
  rest.remove_prefix(kIgnoreComment.size());
  std::vector<WarningKind> kinds;
  for (;;) {
    const std::size_t begin = rest.find_first_not_of(kNameSeparators);
    if (begin == std::string_view::npos) break;
    rest.remove_prefix(begin);
    const std::size_t end = std::min(rest.find_first_of(kNameSeparators), rest.size());
    if (const std::optional<WarningKind> kind = findWarning(rest.substr(0, end))) {
      kinds.push_back(*kind);
    }
    rest.remove_prefix(end);
  }
  if (kinds.empty()) return;
  std::vector<WarningKind>& silenced = lines_[startsLine ? where.line + 1 : where.line];
  silenced.insert(silenced.end(), kinds.begin(), kinds.end());
}

bool SilencedLines::silences(WarningKind kind, const SourceLocation& location) const {
  const auto line = lines_.find(location.line);
  return line != lines_.end() &&
         std::find(line->second.begin(), line->second.end(), kind) != line->second.end();
}

void sortWarnings(std::vector<Warning>& warnings) {
  // The defaulted comparison goes through the members in the order declared, so line, column and
  // index must stay in this order.
  struct Place {
    int32_t line;
    int64_t column;
    std::size_t index;
    auto operator<=>(const Place&) const = default;
  };
  const auto before = [](const Warning& a, const Warning& b) {
    return a.location.line != b.location.line ? a.location.line < b.location.line
                                              : a.location.column < b.location.column;
  };
  // Most are found in the order of the text already.
  if (std::is_sorted(warnings.begin(), warnings.end(), before)) return;
  // The places are sorted rather than the warnings, which are large; the index
  // keeps the order of those at one place.
  std::vector<Place> places;
  places.reserve(warnings.size());
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    places.push_back({warnings[i].location.line, warnings[i].location.column, i});
  }
  std::sort(places.begin(), places.end());
  // The warning at place k comes from places[k].index: each cycle of that
  // permutation is followed once, with one warning held aside, so that no
  // second copy of them all is needed.
  for (std::size_t start = 0; start < places.size(); ++start) {
    // With indexes {2, 0, 1}, start 0 sets warning 0 aside, moves 2 into 0 and 1 into 2, and puts
    // the one aside into 1. Each filled place gets its own index, so later starts skip it.
    if (places[start].index == start) continue;
    Warning aside = std::move(warnings[start]);
    std::size_t at = start;
    while (places[at].index != start) {
      const std::size_t from = places[at].index;
      warnings[at] = std::move(warnings[from]);
      places[at].index = at;
      at = from;
    }
    warnings[at] = std::move(aside);
    places[at].index = at;
  }
}

void addUnsetKeys(std::span<FileWarnings> files, const WarningSettings& settings) {
  if (!settings.enabled(WarningKind::UnsetKey)) return;
  std::vector<FileKeys> keys;
  keys.reserve(files.size());
  for (const FileWarnings& file : files) keys.push_back({file.file, file.keys});
  const std::vector<std::vector<std::size_t>> unset = unsetReads(keys);
  for (std::size_t f = 0; f < files.size(); ++f) {
    FileWarnings& file = files[f];
    if (unset[f].empty()) continue;
    for (const std::size_t read : unset[f]) {
      const KeyUse& use = file.keys[read];
      // The silencing is asked again here, as finish() filtered the file's warnings before these
      // existed.
      if (file.silenced.silences(WarningKind::UnsetKey, use.location)) continue;
      file.warnings.push_back(
          {WarningKind::UnsetKey, use.location,
           "the state key \"" + use.key + "\" of the " + use.store +
               " store is read here, but no file of the run sets it; check its spelling, or "
               "set it with $SET_" +
               use.store + "_ASL",
           std::nullopt});
    }
    sortWarnings(file.warnings);
  }
}

}  // namespace solvane::warnings
