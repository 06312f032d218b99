#include "program/name_table.h"

namespace solvane {

CountedText NameTable::intern(std::string_view text) {
  const uint32_t hash = hashOf(text);
  auto [slot, found] = table_.insert(hash, matching(text, hash));
  if (!found) {
    const uint32_t header =
        hash | (text.find(kQualifierSeparator) != std::string_view::npos ? kQualified : 0);
    char* place = static_cast<char*>(
        arena_.allocate(sizeof header + CountedText::storedSize(text.size()), 1));
    std::memcpy(place, &header, sizeof header);
    slot = CountedText::store(place + sizeof header, text);
  }
  return slot;
}

// The header lies in the table's own arena, so a name it handed out may be
// written through.
void NameTable::mark(CountedText interned, NameMark mark) {
  const uint32_t header = headerOf(interned) | static_cast<uint32_t>(mark);
  std::memcpy(const_cast<char*>(headerPlace(interned)), &header, sizeof header);
}

}  // namespace solvane
