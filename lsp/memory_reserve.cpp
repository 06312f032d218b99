#include "lsp/memory_reserve.h"

#include <cstdlib>

namespace solvane::lsp {

namespace {

// The new handler has no argument, so the reserve it gives back is the one of
// the MemoryReserve that installed it.
void* reserve = nullptr;

void giveBackAndFail() {
  std::free(reserve);
  reserve = nullptr;
  throw std::bad_alloc();
}

}  // namespace

MemoryReserve::MemoryReserve(std::size_t size)
    : size_(size), previous_(std::set_new_handler(giveBackAndFail)) {
  renew();
}

MemoryReserve::~MemoryReserve() {
  std::free(reserve);
  reserve = nullptr;
  std::set_new_handler(previous_);
}

bool MemoryReserve::renew() {
  if (reserve == nullptr) reserve = std::malloc(size_);
  return reserve != nullptr;
}

}  // namespace solvane::lsp
