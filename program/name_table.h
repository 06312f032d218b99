// The NameTable: every name that the symbol tables hold, stored once. Scopes
// compare and hash names by the address of that one copy, so a search through
// them never compares text.
//
// Invariant: for each text there is at most one interned copy, and it stays at
// its address for as long as the table lives; two interned names are the same
// text exactly when their data pointers are equal. A mark, once set on a name,
// stays set. Each name also holds a binding, and each qualified name a
// resolution, which the table only keeps for the symbol tables (see
// scope_bindings.h and qualified_resolution.h): a new name's are empty.
#pragma once

#include <cstdint>
#include <string_view>

#include "program/arena.h"
#include "program/counted_text.h"
#include "program/open_hash_table.h"
#include "program/qualified_resolution.h"

namespace solvane {

// Splits a qualified name such as "f@g@x" into the scopes it reaches through.
inline constexpr char kQualifierSeparator = '@';

// What the symbol tables learn about a name for the kept resolutions of
// qualified names (see qualified_resolution.h).
enum class NameMark : uint32_t {
  // A scope that is not the top of its tree has, or once had, a child scope of
  // this name; a name without the mark names only children of tops.
  kNamesInnerChild = 1u << 29,
  // The name is a part of a qualified name whose resolution is kept, so a scope
  // or an entry of this name that comes or goes may change that resolution.
  kPartOfResolution = 1u << 30,
};

struct Definition;

// The definition that a lookup of a name from the innermost open scope finds, and
// the depth of the scope that holds it; no definition and depth 0 when none does.
struct NameBinding {
  Definition* definition = nullptr;
  uint32_t depth = 0;
};

class NameTable {
 public:
  // The interned copy of `text`, made on first use.
  CountedText intern(std::string_view text);
  // The interned copy, or the empty handle, whose data pointer is null, when
  // `text` was never interned (and so is the name of nothing).
  CountedText find(std::string_view text) const;

  std::size_t size() const { return table_.size(); }

  // Whether an interned name holds the qualifier separator "@", known without a
  // scan of its text.
  static bool isQualified(CountedText interned) { return (headerOf(interned) & kQualified) != 0; }

  // The binding of an interned name, which lies in the table's own arena and so
  // may be written through a name the table handed out.
  static NameBinding& bindingOf(CountedText interned) { return recordOf(interned).binding; }

  static bool hasMark(CountedText interned, NameMark mark) {
    return (headerOf(interned) & static_cast<uint32_t>(mark)) != 0;
  }
  // Sets `mark` on a name interned in this table, whose header lies in the
  // table's own arena.
  static void mark(CountedText interned, NameMark mark) {
    recordOf(interned).header |= static_cast<uint32_t>(mark);
  }

  // The kept resolution of a qualified name interned here, in the table's own
  // arena like the binding.
  static QualifiedResolution& resolutionOf(CountedText qualified) {
    return *reinterpret_cast<QualifiedResolution*>(reinterpret_cast<char*>(&recordOf(qualified)) -
                                                   kResolutionBytes);
  }
  // The generation that the valid resolutions hold; moving it on makes them all
  // stale at once.
  uint64_t resolutionGeneration() const { return resolutionGeneration_; }
  void forgetResolutions() { ++resolutionGeneration_; }

 private:
  // Each name is stored as a record, then as a CountedText, and a qualified
  // name has its resolution in front of the record. The header holds the hash
  // of the text in its low 29 bits, the marks above them and, in the top bit,
  // whether the name is qualified. The binding is kept with the name rather than in a map
  // of its own, so that a lookup that found the name has its binding as well.
  struct alignas(16) Record {
    [[no_unique_address]] NameBinding binding;
    uint32_t header = 0;
  };
  static_assert(sizeof(Record) == 16, "the header fills the binding's padding");
  // A qualified name's resolution, padded to keep the record aligned.
  static constexpr std::size_t kResolutionBytes = 32;
  static_assert(sizeof(QualifiedResolution) <= kResolutionBytes &&
                kResolutionBytes % alignof(Record) == 0);

  static constexpr uint32_t kQualified = 0x80000000;
  static constexpr uint32_t kHashBits = (1u << 29) - 1;
  static uint32_t hashOf(std::string_view text) {
    return static_cast<uint32_t>(hashText(text)) & kHashBits;
  }
  static Record& recordOf(CountedText name) {
    return *reinterpret_cast<Record*>(const_cast<char*>(name.data()) - CountedText::kLengthBytes -
                                      sizeof(Record));
  }
  static uint32_t headerOf(CountedText name) { return recordOf(name).header; }
  static uint32_t storedHash(CountedText name) { return headerOf(name) & kHashBits; }
  struct Slots {
    using Slot = CountedText;
    static uint64_t hashOf(Slot slot) { return storedHash(slot); }
    static constexpr std::size_t kMaxLoadPercent = 50;
  };

  static auto matching(std::string_view text, uint32_t hash) {
    return [text, hash](CountedText name) {
      return storedHash(name) == hash && name.size() == text.size() &&
             sameBytes(name.data(), text.data(), text.size());
    };
  }

  Arena arena_;
  OpenHashTable<Slots> table_;
  uint64_t resolutionGeneration_ = 0;
};

// Inline, as every name that a source uses is looked up here.
inline CountedText NameTable::find(std::string_view text) const {
  const uint32_t hash = hashOf(text);
  const CountedText* slot = table_.find(hash, matching(text, hash));
  return slot == nullptr ? CountedText() : *slot;
}

}  // namespace solvane
