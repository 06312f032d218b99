// An Arena: memory handed out from a few large blocks and given back all at once
// when the arena is destroyed. A compilation's tables only grow until the process
// ends, so their entries go here rather than one heap block each.
//
// Invariant: nothing made in an arena moves, and nothing is destroyed one by one;
// an object is put here only if its destructor has nothing to release (what it
// refers to lives in the same arena or outlives it).
#pragma once

#include <cstddef>
#include <memory_resource>
#include <new>
#include <string_view>
#include <utility>

#include "program/counted_text.h"

namespace solvane {

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  template <typename T, typename... Args>
  T* make(Args&&... args) {
    return new (memory_.allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
  }

  // A copy of the text; even an empty copy has an address of its own.
  CountedText copy(std::string_view text) {
    return CountedText::store(allocate(CountedText::storedSize(text.size()), 1), text);
  }

  // Raw bytes, for a record that a caller lays out itself.
  void* allocate(std::size_t bytes, std::size_t alignment) {
    return memory_.allocate(bytes, alignment);
  }

 private:
  // Each new block is half as large again as the one before, so that a small
  // source takes a few small blocks and a large one few allocations.
  std::pmr::monotonic_buffer_resource memory_;
};

}  // namespace solvane
