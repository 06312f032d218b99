// Code words spelled out for expectations in tests, built from the format's
// rules: opcode in the top byte, operand below.
#pragma once

#include <cstdint>

namespace solvane::test {

// Each constant here is an operate() word written out: kPop is operate(2) and kNumeric
// operate(0x14E).
constexpr uint32_t kHeader = 0x06000001;
constexpr uint32_t kPop = 0x06000002;
constexpr uint32_t kDup = 0x06000003;
constexpr uint32_t kSay = 0x06000007;
constexpr uint32_t kListenText = 0x06000005;
constexpr uint32_t kGrep = 0x0600000F;
constexpr uint32_t kSwap = 0x06000011;
constexpr uint32_t kStringEq = 0x0600000D;
constexpr uint32_t kNot = 0x06000017;
constexpr uint32_t kNegate = 0x060000C4;
constexpr uint32_t kPreCall = 0x060000D8;
constexpr uint32_t kNumeric = 0x0600014E;

constexpr uint32_t jump(uint32_t target) {
  // Nothing masks the target, so it must fit in the low 24 bits or it would change the opcode.
  return 0x01000000 | target;
}
constexpr uint32_t fetchConstant(uint32_t index) {
  return 0x02000000 | index;
}
constexpr uint32_t jumpFalse(uint32_t target) {
  return 0x03000000 | target;
}
constexpr uint32_t store(int32_t offset) {
  // The mask keeps the sign bits of a negative offset out of the opcode: store(-1) is 0x04FFFFFF.
  return 0x04000000 | (uint32_t(offset) & 0xFFFFFF);
}
constexpr uint32_t fetch(int32_t offset) {
  return 0x05000000 | (uint32_t(offset) & 0xFFFFFF);
}
constexpr uint32_t operate(uint32_t subOp) {
  return 0x06000000 | subOp;
}
constexpr uint32_t call(uint32_t address) {
  return 0x07000000 | address;
}
constexpr uint32_t ret(uint32_t locals, uint32_t parameters) {
  // Locals sit above the low 12 bits and parameters in them, so parameters must stay below 4096:
  // ret(2, 1) is 0x08002001.
  return 0x08000000 | (locals << 12) | parameters;
}
constexpr uint32_t allocateLocals(uint32_t count) {
  return 0x09000000 | count;
}

}  // namespace solvane::test
