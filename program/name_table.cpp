#include "program/name_table.h"

namespace solvane {

CountedText NameTable::intern(std::string_view text) {
  const auto hash = static_cast<uint32_t>(hashText(text));
  auto [slot, found] = table_.insert(hash, matching(text, hash));
  if (!found) {
    char* place =
        static_cast<char*>(arena_.allocate(sizeof hash + CountedText::storedSize(text.size()), 1));
    std::memcpy(place, &hash, sizeof hash);
    const bool qualified = text.find(kQualifierSeparator) != std::string_view::npos;
    slot = CountedText::store(place + sizeof hash, text, qualified);
  }
  return slot;
}

CountedText NameTable::find(std::string_view text) const {
  const auto hash = static_cast<uint32_t>(hashText(text));
  const CountedText* slot = table_.find(hash, matching(text, hash));
  return slot == nullptr ? CountedText() : *slot;
}

}  // namespace solvane
