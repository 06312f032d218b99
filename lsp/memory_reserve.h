// Memory held back for the work that running out of memory still needs: the
// destructors that free what a failed step built (those of the JSON library
// allocate as they free) and the error answer that ends the step. While a
// reserve lives, an allocation that fails gives the reserve back and throws
// std::bad_alloc, so that the unwinding finds memory; the server takes it
// again before its next message.
#pragma once

#include <cstddef>
#include <new>

namespace solvane::lsp {

class MemoryReserve {
 public:
  explicit MemoryReserve(std::size_t size);
  // Gives the reserve back and restores the new handler that was installed.
  ~MemoryReserve();
  MemoryReserve(const MemoryReserve&) = delete;
  MemoryReserve& operator=(const MemoryReserve&) = delete;

  // Takes the reserve again if it was given back; false while it cannot be.
  bool renew();

 private:
  std::size_t size_;
  std::new_handler previous_;
};

}  // namespace solvane::lsp
