#include "output/function_index.h"

#include <algorithm>

#include "program/symbol_table.h"

namespace solvane {

namespace {

bool isUserFunction(const Definition& entry) {
  return entry.isFunction && !entry.isSystem;
}

using Entry = FunctionIndex::Entry;

// Closures rather than functions, so that the sort and the searches inline them.
constexpr auto lowerAddress = [](const Entry& entry, uint32_t address) {
  return addressOf(entry) < address;
};
constexpr auto earlier = [](const Entry& a, const Entry& b) { return addressOf(a) < addressOf(b); };
constexpr auto sameAddress = [](const Entry& a, const Entry& b) {
  return addressOf(a) == addressOf(b);
};

template <typename Visit>
void forEachUserFunction(const Dictionary& root, Visit visit) {
  forEachScope(root, [&visit](const Dictionary& scope, std::string_view) {
    for (const Definition* entry = scope.definitions().head; entry != nullptr;
         entry = entry->next) {
      if (isUserFunction(*entry)) visit(*entry);
    }
  });
}

}  // namespace

// Counted first, so that the entries take no more memory than they need, and
// sorted in place by address. Where two functions share an address (prototypes,
// which have none, or a damaged tree), the entries are collected again in walk
// order and sorted stably, so that the first of the walk is the one kept.
FunctionIndex::FunctionIndex(const Dictionary& root) {
  std::size_t count = 0;
  forEachUserFunction(root, [&count](const Definition&) { ++count; });
  entries_.reserve(count);
  const auto collect = [this, &root] {
    entries_.clear();
    forEachUserFunction(root,
                        [this](const Definition& function) { entries_.push_back({&function}); });
  };
  collect();
  std::sort(entries_.begin(), entries_.end(), earlier);
  if (std::adjacent_find(entries_.begin(), entries_.end(), sameAddress) != entries_.end()) {
    collect();
    std::stable_sort(entries_.begin(), entries_.end(), earlier);
  }
  entries_.erase(std::unique(entries_.begin(), entries_.end(), sameAddress), entries_.end());
}

std::string_view FunctionIndex::nameAt(uint32_t address) const {
  const auto found = std::lower_bound(entries_.begin(), entries_.end(), address, lowerAddress);
  if (found == entries_.end() || addressOf(*found) != address) return {};
  return nameOf(*found);
}

std::string_view nameOf(const FunctionIndex::Entry& entry) {
  return entry.function->name;
}

}  // namespace solvane
