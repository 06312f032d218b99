/*
 * Interns a text with a single probe; a miss lays out its record and bytes in the arena and fills
 * the slot just reserved.
 */
#include "program/name_table.h"

#include <new>

namespace solvane {

CountedText NameTable::intern(std::string_view text) {
  const uint32_t hash = hashOf(text);
  auto [slot, found] = table_.insert(hash, matching(text, hash));
  if (!found) {
    const bool qualified = text.find(kQualifierSeparator) != std::string_view::npos;
    const std::size_t front = qualified ? kResolutionBytes : 0;
    // For "f@x" this asks for 32 + 16 + 8 = 56 bytes, and the text begins at offset 52.
    char* place = static_cast<char*>(arena_.allocate(
        front + sizeof(Record) + CountedText::storedSize(text.size()), alignof(Record)));
    if (qualified) new (place) QualifiedResolution;
    Record* record = new (place + front) Record;
    record->header = hash | (qualified ? kQualified : 0);
    slot = CountedText::store(place + front + sizeof(Record), text);
  }
  return slot;
}

}  // namespace solvane
