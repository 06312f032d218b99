#include "diagnosis/suggestions.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace solvane::diagnosis {

namespace {

unsigned char folded(char c) {
  return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
}

// The letters that a name is filed under: its first two after a leading "$",
// which every system function and keyword has.
std::string_view significant(std::string_view name) {
  if (name.size() > 1 && name.front() == '$') name.remove_prefix(1);
  return name.substr(0, 2);
}

}  // namespace

// The optimal string alignment distance, one row band at a time: a row whose
// every cell is over the limit ends the search.
int editDistance(std::string_view a, std::string_view b, int limit) {
  const auto la = static_cast<int>(a.size());
  const auto lb = static_cast<int>(b.size());
  if (std::abs(la - lb) > limit) return limit + 1;
  std::vector<int> before(static_cast<std::size_t>(lb) + 1);
  std::vector<int> row(before.size());
  std::vector<int> next(before.size());
  for (int j = 0; j <= lb; ++j) row[static_cast<std::size_t>(j)] = j;
  for (int i = 1; i <= la; ++i) {
    next[0] = i;
    int best = i;
    for (int j = 1; j <= lb; ++j) {
      const auto u = static_cast<std::size_t>(j);
      const bool same = folded(a[static_cast<std::size_t>(i - 1)]) == folded(b[u - 1]);
      int cell = std::min({row[u] + 1, next[u - 1] + 1, row[u - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && folded(a[static_cast<std::size_t>(i - 1)]) == folded(b[u - 2]) &&
          folded(a[static_cast<std::size_t>(i - 2)]) == folded(b[u - 1])) {
        cell = std::min(cell, before[u - 2] + 1);
      }
      next[u] = cell;
      best = std::min(best, cell);
    }
    if (best > limit) return limit + 1;
    std::swap(before, row);
    std::swap(row, next);
  }
  return std::min(row[static_cast<std::size_t>(lb)], limit + 1);
}

int suggestionLimit(std::string_view name) {
  return name.size() <= 4 ? 1 : 2;
}

uint64_t NameScopes::keyOf(unsigned char letter, std::size_t length) {
  return (static_cast<uint64_t>(length) << 8) | letter;
}

void NameScopes::add(std::string_view name) {
  if (name.empty()) return;
  Entry entry{std::string(name), static_cast<uint32_t>(scopeStarts_.size()), {}, 0};
  for (const char letter : significant(name)) {
    const uint64_t key = keyOf(folded(letter), name.size());
    if (entry.keyCount == 1 && entry.keys[0] == key) continue;
    entry.keys[entry.keyCount++] = key;
  }
  const auto index = static_cast<uint32_t>(entries_.size());
  for (uint8_t k = 0; k < entry.keyCount; ++k) buckets_[entry.keys[k]].push_back(index);
  entries_.push_back(std::move(entry));
}

void NameScopes::openScope() {
  scopeStarts_.push_back(entries_.size());
}

// The scope's entries are the newest of every bucket they are filed in.
void NameScopes::closeScope() {
  if (scopeStarts_.empty()) return;
  const std::size_t start = scopeStarts_.back();
  scopeStarts_.pop_back();
  while (entries_.size() > start) {
    const Entry& entry = entries_.back();
    for (uint8_t k = 0; k < entry.keyCount; ++k) {
      auto bucket = buckets_.find(entry.keys[k]);
      bucket->second.pop_back();
      if (bucket->second.empty()) buckets_.erase(bucket);
    }
    entries_.pop_back();
  }
}

void NameScopes::closeScopesAbove(std::size_t depth) {
  while (scopeStarts_.size() > depth) closeScope();
}

std::string NameScopes::suggest(std::string_view name) const {
  if (name.empty()) return {};
  const int limit = suggestionLimit(name);
  const std::string_view letters = significant(name);
  const Entry* best = nullptr;
  int bestDistance = limit + 1;
  std::size_t examined = 0;
  for (std::size_t length = name.size() > 2 ? name.size() - 2 : 0;
       length <= name.size() + 2 && examined < kMaxExamined; ++length) {
    const uint64_t firstKey = keyOf(folded(letters.front()), length);
    for (std::size_t l = 0; l < letters.size(); ++l) {
      const uint64_t key = keyOf(folded(letters[l]), length);
      if (l == 1 && key == firstKey) continue;
      const auto bucket = buckets_.find(key);
      if (bucket == buckets_.end()) continue;
      const std::vector<uint32_t>& indexes = bucket->second;
      for (auto it = indexes.rbegin(); it != indexes.rend() && examined < kMaxExamined; ++it) {
        const Entry& entry = entries_[*it];
        // An entry filed under both letters was met in the first one's bucket.
        if (l == 1 && std::find(entry.keys, entry.keys + entry.keyCount, firstKey) !=
                          entry.keys + entry.keyCount) {
          continue;
        }
        ++examined;
        // A name that is visible needs no suggestion.
        if (entry.name == name) return {};
        const int distance = editDistance(name, entry.name, limit);
        if (distance > limit) continue;
        const bool better =
            best == nullptr || distance < bestDistance ||
            (distance == bestDistance && (entry.scope > best->scope ||
                                          (entry.scope == best->scope && entry.name < best->name)));
        if (better) {
          best = &entry;
          bestDistance = distance;
        }
      }
    }
  }
  return best != nullptr ? best->name : std::string();
}

}  // namespace solvane::diagnosis
