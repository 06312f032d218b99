#include "output/mnemonics.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "program/catalogue.h"

namespace solvane {

namespace {

struct OpcodeName {
  int32_t opcode;
  const char* mnemonic;
};

// The mnemonics of the opcodes. The last row is the fallback: it is never
// compared, and names every opcode that no other row holds.
constexpr std::array<OpcodeName, 9> kOpcodeNames = {{
    {7, "call"},
    {2, "FetchConstant"},
    {1, "Jump"},
    {3, "JumpFalse"},
    {4, "Store_FP"},
    {5, "Fetch_FP"},
    {8, "$RETURN"},
    {9, "AllocateLocals"},
    {6, "?????"},
}};

// A system function's name fills at most its row's array less the final NUL,
// so every name and its space fit a text.
static_assert(sizeof(SystemFunction::name) <= MnemonicTable::kTextSize);

MnemonicTable::Text textOf(std::string_view name) {
  MnemonicTable::Text text{};
  std::memcpy(text.bytes, name.data(), name.size());
  text.bytes[name.size()] = ' ';
  text.length = static_cast<uint8_t>(name.size() + 1);
  return text;
}

// One more than the highest sub-op that any row names; every sub-op from here
// on shows the fallback name.
uint32_t subOpBound() {
  int32_t highest = 0;
  for (const SystemFunction& row : catalogue()) highest = std::max(highest, row.subOp);
  for (const SubOpName& row : subOpNames()) highest = std::max(highest, row.subOp);
  return static_cast<uint32_t>(highest) + 1;
}

}  // namespace

std::string_view opcodeMnemonic(uint32_t opcode) {
  const std::span<const OpcodeName> compared(kOpcodeNames.data(), kOpcodeNames.size() - 1);
  for (const OpcodeName& row : compared) {
    if (static_cast<uint32_t>(row.opcode) == opcode) return row.mnemonic;
  }
  return kOpcodeNames.back().mnemonic;
}

std::string_view operateName(uint32_t subOp) {
  if (const SystemFunction* function = findSystemFunctionBySubOp(subOp)) return function->name;
  const std::span<const SubOpName> names = subOpNames();
  for (const SubOpName& row : names.first(names.size() - 1)) {
    if (static_cast<uint32_t>(row.subOp) == subOp) return row.name;
  }
  return names.back().name;
}

MnemonicTable::MnemonicTable() : fallback_(textOf(subOpNames().back().name)) {
  for (uint32_t opcode = 0; opcode < std::size(opcodes_); ++opcode) {
    opcodes_[opcode] = textOf(opcodeMnemonic(opcode));
  }
  const uint32_t bound = subOpBound();
  subOps_.reserve(bound);
  for (uint32_t subOp = 0; subOp < bound; ++subOp) subOps_.push_back(textOf(operateName(subOp)));
}

}  // namespace solvane
