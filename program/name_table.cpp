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

CountedText NameTable::find(std::string_view text) const {
  const uint32_t hash = hashOf(text);
  const CountedText* slot = table_.find(hash, matching(text, hash));
  return slot == nullptr ? CountedText() : *slot;
}

}  // namespace solvane
