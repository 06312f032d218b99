// Fresh pages taken in bulk: a store that fills its memory from front to back
// asks the system for the next stretch of pages in one call, rather than
// stopping once for each page at its first write, which costs several times as
// much. Stretches are kept short, so that memory asked for this way and never
// written stays small.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace solvane {

// The bytes of each stretch that a growing store readies ahead of its writes.
inline constexpr std::size_t kFreshPagesAhead = std::size_t{1} << 18;

// Readies the whole pages within [begin, begin + bytes) for writing. Only a
// request: where the system cannot, the pages come at their first write as usual.
inline void takeFreshPages(void* begin, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  // A system of larger pages refuses a start that is not on one of them.
  constexpr std::uintptr_t kPage = 4096;
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  const std::uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (start + bytes) & ~(kPage - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  static_cast<void>(begin);
  static_cast<void>(bytes);
#endif
}

}  // namespace solvane
