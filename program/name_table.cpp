#include "program/name_table.h"

#include <cstring>

namespace solvane {

std::string_view NameTable::intern(std::string_view text) {
  const auto hash = static_cast<uint32_t>(hashText(text));
  auto [slot, found] = table_.insert(hash, matching(text, hash));
  if (!found) {
    void* bytes = arena_.allocate(sizeof(Record) + text.size() + 1, alignof(Record));
    const bool qualified = text.find(kQualifierSeparator) != std::string_view::npos;
    Record* record = new (bytes) Record{hash, static_cast<uint32_t>(text.size()), qualified};
    char* copy = reinterpret_cast<char*>(record + 1);
    if (!text.empty()) std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    slot = record;
  }
  return slot->text();
}

std::string_view NameTable::find(std::string_view text) const {
  const auto hash = static_cast<uint32_t>(hashText(text));
  const Record* const* slot = table_.find(hash, matching(text, hash));
  return slot == nullptr ? std::string_view() : (*slot)->text();
}

}  // namespace solvane
