#include "program/code_buffer.h"

#include <cstdlib>
#include <limits>

#include "lexer/input_source.h"
#include "platform/platform.h"
#include "program/code_words.h"
#include "program/symbol_table.h"

namespace solvane {

namespace {

constexpr const char* kTamperingMessage = "Somone is tampering with address zero";
constexpr const char* kOutOfMemoryMessage = "Cannot allocate code memory";
constexpr const char* kNotFrameRelativeMessage = "Reference to variable that is not Frame-Relative";

// Growth by half plus one: 1, 2, 4, 7, 11, 17, 26, ... A capacity whose byte size
// would not fit the address space counts as a failed allocation.
bool grownCapacity(uint32_t capacity, uint32_t& grown) {
  const uint64_t next = static_cast<uint64_t>(capacity) * 3 / 2 + 1;
  if (next > std::numeric_limits<uint32_t>::max() ||
      next > std::numeric_limits<std::size_t>::max() / sizeof(uint32_t)) {
    return false;
  }
  grown = static_cast<uint32_t>(next);
  return true;
}

void* systemReallocate(void* block, std::size_t bytes) {
  return std::realloc(block, bytes);
}

[[noreturn]] void outOfCodeMemory() {
  platform::messageBox(kOutOfMemoryMessage, platform::BoxStyle::TopMostTaskModal);
  platform::fatalExit(1, platform::ExitKind::Quick);
}

}  // namespace

CodeBuffer::CodeBuffer(Reallocate reallocate)
    : reallocate_(reallocate != nullptr ? reallocate : systemReallocate) {}

CodeBuffer::~CodeBuffer() {
  std::free(words);
}

void CodeBuffer::reset() {
  std::free(words);
  words = nullptr;
  count = 0;
  capacity = 0;
  ready_ = 0;
  addressOverflow_ = false;
}

void CodeBuffer::setWord(uint32_t address, uint32_t word) {
  // Address 0 holds the header word once a compilation has begun; overwriting it
  // is a fault of the compiler that the module writer catches later.
  if (address == 0 && count != 0) {
    platform::messageBox(kTamperingMessage, platform::BoxStyle::TopMost);
  }
  words[address] = word;
}

void CodeBuffer::grow() {
  if (count >= capacity) {
    uint32_t grown = 0;
    if (!grownCapacity(capacity, grown)) outOfCodeMemory();
    void* block = reallocate_(words, static_cast<std::size_t>(grown) * sizeof(uint32_t));
    if (block == nullptr) outOfCodeMemory();
    words = static_cast<uint32_t*>(block);
    capacity = grown;
  }
  constexpr uint32_t kWordsAhead = platform::kFreshPagesAhead / sizeof(uint32_t);
  ready_ = capacity - count > kWordsAhead ? count + kWordsAhead : capacity;
  platform::takeFreshPages(words + count,
                           static_cast<std::size_t>(ready_ - count) * sizeof(uint32_t));
}

void CodeBuffer::patchPending(uint32_t& pending) {
  if (pending != 0) patchToHere(pending);
  pending = 0;
}

uint32_t CodeBuffer::emitCaseTest() {
  emit(kStringEqualWord);
  return emitJumpFalseForward();
}

uint32_t CodeBuffer::emitGrepCaseTest() {
  emit(kSwapWord);
  emit(kGrepWord);
  return emitJumpFalseForward();
}

int CodeBuffer::refuseFrameAccess(InputSource& source) {
  source.reportError(kNotFrameRelativeMessage, 1);
  return 1;
}

// The word just emitted takes the previous head into its (zero) operand and
// becomes the new head; 0 ends a chain, as address 0 is never a jump. A head too
// large for the operand ends the chain here: the jumps linked before it stay
// unresolved in a program that is refused anyway.
void CodeBuffer::linkChain(int32_t& head) {
  const uint32_t address = count - 1;
  setWord(address, getWord(address) | addressOperand(static_cast<uint32_t>(head)));
  head = static_cast<int32_t>(address);
}

// Walks the chain from its newest link, replacing each link by the target and
// keeping each word's opcode. Every link holds the address of a word before its
// own, so the walk always ends.
void CodeBuffer::resolveChain(int32_t& head, uint32_t target) {
  while (head != 0) {
    const uint32_t link = static_cast<uint32_t>(head);
    const uint32_t word = getWord(link);
    head = static_cast<int32_t>(operandOf(word));
    setWord(link, (word & 0xFF000000) | addressOperand(target));
  }
}

}  // namespace solvane
