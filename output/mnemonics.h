// The names that the listing and the module inspector give the code words: the
// mnemonic of each opcode and the name of each Operate sub-op, searched in their
// tables, and the MnemonicTable that finds them for a word by one lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "program/code_words.h"

namespace solvane {

// The mnemonic of an opcode; "?????" for one the machine does not have.
std::string_view opcodeMnemonic(uint32_t opcode);
// The name of an Operate sub-op: a system function's name, else an operator's or
// stack operation's, else "numeric".
std::string_view operateName(uint32_t subOp);

// What a word line shows between its fields and its argument: the mnemonic of
// the word's opcode, or the name of its sub-op for an Operate word, and a space.
//
// Invariant: opcodes_[op] holds the text of opcodeMnemonic(op) for every opcode,
// and subOps_[s] that of operateName(s) for every s below subOps_.size(); every
// larger sub-op is named by no row and shows as the fallback in fallback_.
class MnemonicTable {
 public:
  // Each text is padded to a fixed size, so that it is copied in one piece.
  static constexpr std::size_t kTextSize = 32;
  struct Text {
    char bytes[kTextSize];
    uint8_t length;
  };

  MnemonicTable();

  const Text& of(uint32_t word) const {
    const uint32_t opcode = opcodeOf(word);
    if (opcode != kOperate) return opcodes_[opcode];
    const uint32_t subOp = operandOf(word);
    return subOp < subOps_.size() ? subOps_[subOp] : fallback_;
  }

 private:
  Text opcodes_[256];
  std::vector<Text> subOps_;
  Text fallback_;
};

}  // namespace solvane
