#include "diagnosis/suggestions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace solvane::diagnosis {

namespace {

// Names are ASCII; case is folded without the locale.
unsigned char folded(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

std::string foldedText(std::string_view text) {
  std::string fold(text);
  for (char& c : fold) c = static_cast<char>(folded(c));
  return fold;
}

// The letters that a name is filed under: its first two after a leading "$",
// which every system function and keyword has.
std::string_view significant(std::string_view name) {
  if (name.size() > 1 && name.front() == '$') name.remove_prefix(1);
  return name.substr(0, 2);
}

// The optimal string alignment distance of two folded texts, one row at a
// time: a row whose every cell is over the limit ends the search.
int foldedDistance(std::string_view a, std::string_view b, int limit) {
  const auto la = static_cast<int>(a.size());
  const auto lb = static_cast<int>(b.size());
  if (std::abs(la - lb) > limit) return limit + 1;
  // Three rows; names are short, so they are rarely out of the frame.
  std::array<int, 3 * 64> inFrame;
  std::vector<int> outOfFrame;
  int* before = inFrame.data();
  if (b.size() >= 64) {
    outOfFrame.resize(3 * (b.size() + 1));
    before = outOfFrame.data();
  }
  int* row = before + b.size() + 1;
  int* next = row + b.size() + 1;
  for (int j = 0; j <= lb; ++j) row[j] = j;
  for (int i = 1; i <= la; ++i) {
    next[0] = i;
    int best = i;
    const char ai = a[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= lb; ++j) {
      const char bj = b[static_cast<std::size_t>(j - 1)];
      int cell = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + (ai == bj ? 0 : 1)});
      if (i > 1 && j > 1 && ai == b[static_cast<std::size_t>(j - 2)] &&
          a[static_cast<std::size_t>(i - 2)] == bj) {
        cell = std::min(cell, before[j - 2] + 1);
      }
      next[j] = cell;
      best = std::min(best, cell);
    }
    if (best > limit) return limit + 1;
    std::swap(before, row);
    std::swap(row, next);
  }
  return std::min(row[lb], limit + 1);
}

// The bytes that a folded text holds, one bit for each byte's low six bits. An
// edit changes whether at most two bytes occur, so two texts whose sets differ
// in more than twice the limit's bits are further apart than it.
uint64_t bytesPresent(std::string_view fold) {
  uint64_t bits = 0;
  for (const char c : fold) bits |= uint64_t{1} << (static_cast<unsigned char>(c) & 63);
  return bits;
}

}  // namespace

int editDistance(std::string_view a, std::string_view b, int limit) {
  return foldedDistance(foldedText(a), foldedText(b), limit);
}

int suggestionLimit(std::string_view name) {
  return name.size() <= 4 ? 1 : 2;
}

uint64_t NameScopes::keyOf(unsigned char letter, std::size_t length) {
  return (static_cast<uint64_t>(length) << 8) | letter;
}

NameScopes::Keys NameScopes::keysOf(std::string_view name) {
  Keys keys;
  for (const char letter : significant(name)) {
    const uint64_t key = keyOf(folded(letter), name.size());
    if (keys.count == 1 && keys.keys[0] == key) continue;
    keys.keys[keys.count++] = key;
  }
  return keys;
}

void NameScopes::add(std::string_view name) {
  if (name.empty()) return;
  const Keys keys = keysOf(name);
  const auto index = static_cast<uint32_t>(entries_.size());
  for (uint8_t k = 0; k < keys.count; ++k) buckets_[keys.keys[k]].push_back(index);
  entries_.push_back({std::string(name), bytesPresent(foldedText(name)),
                      static_cast<uint32_t>(scopeStarts_.size())});
}

void NameScopes::openScope() {
  scopeStarts_.push_back(entries_.size());
}

// The scope's entries are the newest of every bucket they are filed in.
std::vector<std::string> NameScopes::closeScope() {
  std::vector<std::string> names;
  if (scopeStarts_.empty()) return names;
  const std::size_t start = scopeStarts_.back();
  scopeStarts_.pop_back();
  while (entries_.size() > start) {
    Entry& entry = entries_.back();
    const Keys keys = keysOf(entry.name);
    for (uint8_t k = 0; k < keys.count; ++k) {
      auto bucket = buckets_.find(keys.keys[k]);
      bucket->second.pop_back();
      if (bucket->second.empty()) buckets_.erase(bucket);
    }
    names.push_back(std::move(entry.name));
    entries_.pop_back();
  }
  return names;
}

void NameScopes::closeScopesAbove(std::size_t depth) {
  while (scopeStarts_.size() > depth) closeScope();
}

std::string NameScopes::suggest(std::string_view name) const {
  if (name.empty()) return {};
  const int limit = suggestionLimit(name);
  const std::string_view letters = significant(name);
  const std::string fold = foldedText(name);
  const uint64_t present = bytesPresent(fold);
  const Entry* best = nullptr;
  int bestDistance = limit + 1;
  for (std::size_t length = name.size() > 2 ? name.size() - 2 : 0; length <= name.size() + 2;
       ++length) {
    const uint64_t firstKey = keyOf(folded(letters.front()), length);
    for (std::size_t l = 0; l < letters.size(); ++l) {
      const uint64_t key = keyOf(folded(letters[l]), length);
      if (l == 1 && key == firstKey) continue;
      const auto bucket = buckets_.find(key);
      if (bucket == buckets_.end()) continue;
      const std::vector<uint32_t>& indexes = bucket->second;
      std::size_t examined = 0;
      for (auto it = indexes.rbegin(); it != indexes.rend() && examined++ < kMaxExamined; ++it) {
        const Entry& entry = entries_[*it];
        // An entry filed under both letters was met in the first one's bucket.
        if (l == 1 && keysOf(entry.name).contains(firstKey)) continue;
        // A name that is visible needs no suggestion.
        if (entry.name == name) return {};
        if (std::popcount(present ^ entry.present) > 2 * limit) continue;
        const int distance = foldedDistance(fold, foldedText(entry.name), limit);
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
