// Memory held back for the work that running out of memory still needs. The
// JSON library's destructors allocate as they free, and a destructor cannot
// throw: an allocation that fails there would end the process. So while a
// reserve lives, the first allocation that fails in a step takes the spare
// part and goes on, and the step is then ended at a point of the server's own
// choosing (see ranShort); an allocation that fails while an exception unwinds
// takes the unwinding part; any other throws std::bad_alloc. The server takes
// both back before its next message.
#pragma once

#include <cstddef>
#include <new>

namespace solvane::lsp {

class MemoryReserve {
 public:
  MemoryReserve(std::size_t spare, std::size_t unwinding);
  // Gives the reserve back and restores the new handler that was installed.
  ~MemoryReserve();
  MemoryReserve(const MemoryReserve&) = delete;
  MemoryReserve& operator=(const MemoryReserve&) = delete;

  // Takes back what was given away, as far as it can be.
  void renew();
  // Whether an allocation has failed since the last renew: the step under way
  // has run out of memory, even if it went on with the spare part.
  static bool ranShort();

 private:
  std::size_t spareSize_;
  std::size_t unwindingSize_;
  std::new_handler previous_;
};

// Throws std::bad_alloc once memory has run short in the step under way: for
// the points where an exception is safe, such as each element of a long answer,
// so that the step ends before the spare part runs out too.
void endIfMemoryRanShort();

}  // namespace solvane::lsp
