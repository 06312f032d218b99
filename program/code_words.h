// The code-word format of the stack machine: opcode in bits 31..24, operand in
// bits 23..0. These are the fixed words and sub-ops the compiler emits on its own.
#pragma once

#include <cstdint>
#include <span>

namespace solvane {

enum Opcode : uint32_t {
  kJump = 1,
  kFetchConstant = 2,
  kJumpFalse = 3,
  kStoreFP = 4,
  kFetchFP = 5,
  kOperate = 6,
  kCall = 7,
  kReturn = 8,
  kAllocateLocals = 9,
};

constexpr uint32_t makeWord(uint32_t opcode, uint32_t operand) {
  return (opcode << 24) | operand;
}
constexpr uint32_t opcodeOf(uint32_t word) {
  return word >> 24;
}
constexpr uint32_t operandOf(uint32_t word) {
  return word & 0xFFFFFF;
}

// Largest count that still fits an operand: code addresses and constant indexes
// must stay below it.
inline constexpr uint32_t kOperandLimit = 1u << 24;

inline constexpr uint32_t kHeaderWord = 0x06000001;  // Noop, always at address 0
inline constexpr uint32_t kPopWord = 0x06000002;
inline constexpr uint32_t kDupWord = 0x06000003;
inline constexpr uint32_t kListenTextWord = 0x06000005;  // $LISTENTEXT
inline constexpr uint32_t kSayWord = 0x06000007;         // $SAY
inline constexpr uint32_t kStringEqualWord = 0x0600000D;
inline constexpr uint32_t kGrepWord = 0x0600000F;  // $GREP
inline constexpr uint32_t kSwapWord = 0x06000011;
inline constexpr uint32_t kNotWord = 0x06000017;  // $NOT
inline constexpr uint32_t kNegateWord = 0x060000C4;
inline constexpr uint32_t kPreCallWord = 0x060000D8;
inline constexpr uint32_t kNumericWord = 0x0600014E;

// Frame-relative access: negative offsets are stored as 24-bit two's complement.
constexpr uint32_t frameWord(uint32_t opcode, int32_t offset) {
  return makeWord(opcode, static_cast<uint32_t>(offset) & 0xFFFFFF);
}

// $RETURN: locals in bits 23..12, parameters in bits 11..0.
constexpr uint32_t returnWord(uint32_t locals, uint32_t parameters) {
  return makeWord(kReturn, (locals << 12) | parameters);
}

// Names of the operator and stack sub-ops, for the listing. The last row is the
// fallback for a sub-op that no other row names.
struct SubOpName {
  int32_t subOp;
  const char* name;
};
std::span<const SubOpName> subOpNames();

}  // namespace solvane
