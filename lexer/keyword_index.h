// The KEYWORD_INDEX: the keywords of a table of rows, such as the statements
// that begin with a keyword, found from a name by one probe of a small hash
// table instead of a comparison with each keyword in turn. The tokenizer looks
// every name up in it, so that the parser learns a keyword's row from the token.
// It is the program's open hash table (open addressing, linear probing over a
// power-of-two array of slots, a search that ends at an empty slot) made at
// compile time, as the keyword tables are constant and the lexer lies below
// the tables of program/.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace solvane {

// Invariant: each keyword's row number stands in the slot that its hash gives
// or, when that slot is taken, in the first free slot after it, wrapping round;
// more slots than keywords stay free, so that every search ends at its keyword
// or at a free slot. firstBytes_ holds the first byte of every keyword. The
// keywords are distinct and not empty.
class KeywordIndex {
 public:
  static constexpr int kNone = -1;
  static constexpr std::size_t kMaxKeywords = 32;

  // The keyword of each row is the row's member `keyword`.
  template <typename Rows, typename Row>
  constexpr KeywordIndex(const Rows& rows, std::string_view Row::*keyword) {
    slots_.fill(kFree);
    for (const Row& row : rows) add(row.*keyword);
  }

  // No keyword at all, the index of a source that knows none.
  constexpr KeywordIndex() { slots_.fill(kFree); }

  // False when no keyword begins with `first`, as is so for most names.
  constexpr bool mayBegin(unsigned char first) const { return firstBytes_[first]; }

  // The row of the keyword `name`, or kNone when it is none.
  constexpr int find(std::string_view name) const {
    if (name.empty() || !mayBegin(static_cast<unsigned char>(name.front()))) return kNone;
    for (std::size_t slot = slotOf(name);; slot = (slot + 1) & kSlotMask) {
      const int row = slots_[slot];
      if (row == kFree || sameText(keywords_[row], name)) return row;
    }
  }

 private:
  static constexpr std::size_t kSlots = 2 * kMaxKeywords;
  static constexpr std::size_t kSlotMask = kSlots - 1;
  static_assert((kSlots & kSlotMask) == 0, "a power of two, so that a mask picks the slot");
  static constexpr int8_t kFree = kNone;

  // From the length and the last byte, which is what tells keywords apart that
  // share their first bytes.
  static constexpr std::size_t slotOf(std::string_view name) {
    return (name.size() * 7 + static_cast<unsigned char>(name.back())) & kSlotMask;
  }

  // Keywords are short, so a loop compares them with a name more quickly than
  // a call of memcmp.
  static constexpr bool sameText(std::string_view keyword, std::string_view name) {
    if (keyword.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (keyword[i] != name[i]) return false;
    }
    return true;
  }

  constexpr void add(std::string_view keyword) {
    // Evaluated at compile time, a table too large or with an empty keyword
    // fails the build.
    if (count_ == kMaxKeywords || keyword.empty()) throw std::logic_error("keyword table");
    std::size_t slot = slotOf(keyword);
    while (slots_[slot] != kFree) slot = (slot + 1) & kSlotMask;
    slots_[slot] = static_cast<int8_t>(count_);
    keywords_[count_++] = keyword;
    firstBytes_[static_cast<unsigned char>(keyword.front())] = true;
  }

  std::array<std::string_view, kMaxKeywords> keywords_{};
  std::array<int8_t, kSlots> slots_{};
  std::array<bool, 256> firstBytes_{};
  std::size_t count_ = 0;
};

}  // namespace solvane
