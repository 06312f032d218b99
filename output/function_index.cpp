#include "output/function_index.h"

#include <algorithm>

#include "program/symbol_table.h"

namespace solvane {

namespace {

bool isUserFunction(const Definition& entry) {
  return entry.isFunction && !entry.isSystem;
}

template <typename Visit>
void forEachUserFunction(const Dictionary& root, Visit visit) {
  forEachScope(root, [&visit](const Dictionary& scope, std::string_view) {
    for (const Definition* entry = scope.definitions.head; entry != nullptr; entry = entry->next) {
      if (isUserFunction(*entry)) visit(*entry);
    }
  });
}

}  // namespace

// Walked once, each function keyed by its address and then its place in the
// walk, so that one sort puts the first of the walk in front of the others at
// its address; the keys sort without a visit to the functions.
FunctionIndex::FunctionIndex(const Dictionary& root) {
  std::vector<std::pair<uint64_t, const Definition*>> keyed;
  forEachUserFunction(root, [&keyed](const Definition& function) {
    const auto address = static_cast<uint64_t>(static_cast<uint32_t>(function.value));
    keyed.emplace_back(address << 32 | keyed.size(), &function);
  });
  std::sort(keyed.begin(), keyed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  const auto addressAt = [&keyed](std::size_t i) {
    return static_cast<uint32_t>(keyed[i].first >> 32);
  };
  const auto isFirstAtItsAddress = [&](std::size_t i) {
    return i == 0 || addressAt(i - 1) != addressAt(i);
  };
  std::size_t count = 0;
  for (std::size_t i = 0; i < keyed.size(); ++i) count += isFirstAtItsAddress(i) ? 1 : 0;
  addresses_.reserve(count);
  entries_.reserve(count);
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    if (!isFirstAtItsAddress(i)) continue;
    addresses_.push_back(addressAt(i));
    entries_.push_back({keyed[i].second});
  }
}

std::string_view FunctionIndex::nameAt(uint32_t address) const {
  const auto found = std::lower_bound(addresses_.begin(), addresses_.end(), address);
  if (found == addresses_.end() || *found != address) return {};
  return nameOf(entries_[static_cast<std::size_t>(found - addresses_.begin())]);
}

std::string_view nameOf(const FunctionIndex::Entry& entry) {
  return entry.function->name;
}

}  // namespace solvane
