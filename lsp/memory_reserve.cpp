#include "lsp/memory_reserve.h"

#include <cstdlib>
#include <exception>

namespace solvane::lsp {

namespace {

// The new handler has no argument, so the reserve it gives away is the one of
// the MemoryReserve that installed it.
void* spare = nullptr;
void* unwinding = nullptr;
bool ranShortSinceRenew = false;

void release(void*& block) {
  std::free(block);
  block = nullptr;
}

// Called by operator new when an allocation fails; returning makes it try again.
void giveAway() {
  ranShortSinceRenew = true;
  if (spare != nullptr) return release(spare);
  if (std::uncaught_exceptions() > 0 && unwinding != nullptr) return release(unwinding);
  throw std::bad_alloc();
}

}  // namespace

MemoryReserve::MemoryReserve(std::size_t spare, std::size_t unwinding)
    : spareSize_(spare), unwindingSize_(unwinding), previous_(std::set_new_handler(giveAway)) {
  renew();
}

MemoryReserve::~MemoryReserve() {
  release(spare);
  release(unwinding);
  std::set_new_handler(previous_);
}

void MemoryReserve::renew() {
  if (unwinding == nullptr) unwinding = std::malloc(unwindingSize_);
  if (spare == nullptr) spare = std::malloc(spareSize_);
  ranShortSinceRenew = false;
}

bool MemoryReserve::ranShort() {
  return ranShortSinceRenew;
}

void endIfMemoryRanShort() {
  if (ranShortSinceRenew) throw std::bad_alloc();
}

}  // namespace solvane::lsp
