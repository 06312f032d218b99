#include "failing_new.h"

#include <cstdlib>
#include <new>

namespace {

unsigned long failingCall = 0;  // 0: none fails
unsigned long calls = 0;
bool failed = false;

constexpr int kSwallowedFailure = 3;

// The chosen call fails as the system's allocation would: the new handler, if
// the program installed one, is asked to make room first.
void failThisCall() {
  failed = true;
  const std::new_handler handler = std::get_new_handler();
  if (handler == nullptr) throw std::bad_alloc();
  handler();
}

}  // namespace

void* operator new(std::size_t size) {
  if (failingCall != 0 && ++calls == failingCall) failThisCall();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace solvane::test {

int runFailingAllocation(int argc, char** argv, int (*run)(int argc, char** argv)) {
  if (argc < 2) return 2;
  failingCall = std::strtoul(argv[1], nullptr, 10);
  // The program name takes the place of N.
  argv[1] = argv[0];
  const int status = run(argc - 1, argv + 1);
  return failed && status == 0 ? kSwallowedFailure : status;
}

}  // namespace solvane::test
