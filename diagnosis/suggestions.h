// "Did you mean": the visible name closest to one that the compiler did not
// find, case ignored, at a Damerau-Levenshtein distance of at most 1 for a name
// of up to 4 characters and 2 for a longer one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace solvane::diagnosis {

// The distance between two texts, case ignored, counting an insertion, a
// deletion, a substitution and a swap of two neighbours as one edit each; any
// distance above `limit` is given as limit + 1.
int editDistance(std::string_view a, std::string_view b, int limit);

// The farthest a suggestion for `name` may be.
int suggestionLimit(std::string_view name);

// The names visible at a point of the source, in nested scopes: the system
// functions and keywords at the bottom, then the program's own names, then the
// names of each function body entered. Closing a scope forgets its names.
//
// The names are filed by length and by their first and second letters (after
// a leading "$"). A search looks only at the names whose length is near enough
// and that share a first or second letter with the name searched, nearest
// scope first, and at no more than kMaxExamined of each such file, so that an
// error costs the same however many names a program declares.
class NameScopes {
 public:
  static constexpr std::size_t kMaxExamined = 128;

  void add(std::string_view name);
  void openScope();
  // Closes the innermost scope (the bottom one stays) and hands back its names.
  std::vector<std::string> closeScope();
  void closeScopesAbove(std::size_t depth);
  std::size_t depth() const { return scopeStarts_.size(); }

  // The closest name, or empty when none is near enough or the name itself is
  // visible. Ties go to the name of
  // the nearer scope, then to the first in byte order.
  std::string suggest(std::string_view name) const;

 private:
  // The folded text and the keys of an entry are worked out again where they
  // are needed, which is seldom, rather than held for each of millions.
  struct Entry {
    std::string name;
    uint64_t present;  // the bytes it holds; see suggestions.cpp
    uint32_t scope;
  };
  // The keys of the files a name is in: one for each significant letter, the
  // second only where it is not the first.
  struct Keys {
    uint64_t keys[2] = {};
    uint8_t count = 0;
    bool contains(uint64_t key) const { return std::find(keys, keys + count, key) != keys + count; }
  };
  static uint64_t keyOf(unsigned char letter, std::size_t length);
  static Keys keysOf(std::string_view name);

  // A source of many functions has millions of names: a vector of them would
  // hold its old entries and twice as many new ones at once each time it grew.
  std::deque<Entry> entries_;
  std::vector<std::size_t> scopeStarts_;  // the first entry of each scope above the bottom
  std::unordered_map<uint64_t, std::vector<uint32_t>> buckets_;
};

}  // namespace solvane::diagnosis
