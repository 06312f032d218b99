// SolvaneCompile with an operator new that fails its Nth call, so that a test
// can make every allocation of a run fail in turn:
//
//   failing_new_compile N <input text file> <output binary file> [listfile]
//
// The count starts when main does. A run that survives its failed allocation
// and returns ends with status 3, so a swallowed failure cannot pass for a
// clean one; a run with fewer than N allocations is an ordinary run.
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "driver/driver.h"

namespace {

unsigned long failingCall = 0;  // 0: none fails
unsigned long calls = 0;
bool failed = false;

constexpr int kSwallowedFailure = 3;

}  // namespace

void* operator new(std::size_t size) {
  if (failingCall != 0 && ++calls == failingCall) {
    failed = true;
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // The compiler's own command line: the program name, then what follows N.
  std::vector<char*> arguments = {argv[0]};
  arguments.insert(arguments.end(), argv + 2, argv + argc);
  arguments.push_back(nullptr);
  failingCall = std::strtoul(argv[1], nullptr, 10);
  const int status = solvane::runDriver(argc - 1, arguments.data());
  return failed ? kSwallowedFailure : status;
}
