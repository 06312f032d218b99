// The CODE_BUFFER: the growable array of code words being built. A word's
// address is its index; `count` is the current code address.
#pragma once

#include <cstddef>
#include <cstdint>

#include "program/code_words.h"
#include "program/symbol_table.h"

namespace solvane {

class InputSource;

class CodeBuffer {
 public:
  // The allocator is replaceable so that a test can make growth fail.
  using Reallocate = void* (*)(void* block, std::size_t bytes);

  explicit CodeBuffer(Reallocate reallocate = nullptr);  // nullptr: std::realloc
  ~CodeBuffer();
  CodeBuffer(const CodeBuffer&) = delete;
  CodeBuffer& operator=(const CodeBuffer&) = delete;

  void reset();
  uint32_t getWord(uint32_t address) const { return words[address]; }
  void setWord(uint32_t address, uint32_t word);  // warns on address 0
  // Every word goes through here, so the buffer grows out of line.
  void emit(uint32_t word) {
    if (count >= ready_) grow();
    words[count++] = word;
  }

  // Emitting operations; those returning an address return the new jump's own.
  // The jumps are inline, as every $IF, loop, $BREAK and $CONTINUE emits them.
  uint32_t emitJumpForward() { return emitJumpWord(kJump); }
  uint32_t emitJumpFalseForward() { return emitJumpWord(kJumpFalse); }
  void emitJumpTo(uint32_t target) { emit(makeWord(kJump, addressOperand(target))); }
  void patchToHere(uint32_t address) { setWord(address, getWord(address) | addressOperand(count)); }
  void patchPending(uint32_t& pending);
  // Inline, as every call, call statement and numeric assignment emits one.
  void emitPreCall() { emit(kPreCallWord); }
  void emitDup() { emit(kDupWord); }
  void emitPop() { emit(kPopWord); }
  int emitNumeric() {
    emit(kNumericWord);
    return 0;
  }
  uint32_t emitCaseTest();
  uint32_t emitGrepCaseTest();
  // Inline, as nearly every term and assignment reaches a variable.
  int emitFetchVariable(const Definition& variable, InputSource& source) {
    return emitFrameAccess(kFetchFP, variable, source);
  }
  int emitStoreVariable(const Definition& variable, InputSource& source) {
    return emitFrameAccess(kStoreFP, variable, source);
  }

  // Chains of pending jumps threaded through their own operands; `head` is the
  // COMPILER's breakChain or continueChain and must be open (not -1).
  void linkChain(int32_t& head);
  void resolveChain(int32_t& head, uint32_t target);

  // The operand that holds a code address. An address of maxWords or more does
  // not fit: the operand is left 0 and the program counts as too large, so that
  // no word ever holds a truncated address.
  uint32_t addressOperand(uint32_t address) {
    if (address < maxWords) return address;
    addressOverflow_ = true;
    return 0;
  }
  // More words than a module may hold, or an address that did not fit.
  bool tooLarge() const { return count > maxWords || addressOverflow_; }

  uint32_t* words = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;
  // The most words a module may hold, so that every address fits an operand;
  // lowered by tests.
  uint32_t maxWords = kOperandLimit;

 private:
  // A jump of `opcode` with operand 0, to be patched; returns its address.
  uint32_t emitJumpWord(uint32_t opcode) {
    const uint32_t address = count;
    emit(makeWord(opcode, 0));
    return address;
  }
  // Readies the words ahead of count, taking more words first when it is full.
  void grow();
  // Only parameters and locals have a frame offset; any other entry reaching a
  // fetch or store is reported as an error and emits nothing.
  int emitFrameAccess(uint32_t opcode, const Definition& variable, InputSource& source) {
    if (!variable.isFrameVariable) return refuseFrameAccess(source);
    emit(frameWord(opcode, variable.value));
    return 0;
  }
  static int refuseFrameAccess(InputSource& source);

  Reallocate reallocate_;
  // The words from count up to here are readied for writing already; never
  // more than capacity.
  uint32_t ready_ = 0;
  bool addressOverflow_ = false;
};

}  // namespace solvane
