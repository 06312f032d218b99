// The MnemonicTable against the searches of the opcode and sub-op tables that
// it stands for: every opcode, every sub-op up to well past the highest that a
// row names, and sub-ops at the top of the operand.
#include "output/mnemonics.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "program/code_words.h"

namespace solvane {
namespace {

std::string_view textOf(const MnemonicTable::Text& text) {
  return {text.bytes, text.length};
}

TEST(MnemonicTableTest, EveryOpcodeShowsItsMnemonicAndASpace) {
  const MnemonicTable table;
  for (uint32_t opcode = 0; opcode < 256; ++opcode) {
    if (opcode == kOperate) continue;
    SCOPED_TRACE(opcode);
    EXPECT_EQ(textOf(table.of(makeWord(opcode, 0x123456))),
              std::string(opcodeMnemonic(opcode)) + " ");
  }
  EXPECT_EQ(textOf(table.of(0x02000001)), "FetchConstant ");
  EXPECT_EQ(textOf(table.of(0xFF000000)), "????? ");
}

TEST(MnemonicTableTest, EveryOperateWordShowsItsSubOpsName) {
  const MnemonicTable table;
  for (uint32_t subOp = 0; subOp < 4096; ++subOp) {
    SCOPED_TRACE(subOp);
    EXPECT_EQ(textOf(table.of(makeWord(kOperate, subOp))), std::string(operateName(subOp)) + " ");
  }
  for (uint32_t subOp : {0x10000u, 0x7FFFFFu, 0xFFFFFFu}) {
    EXPECT_EQ(textOf(table.of(makeWord(kOperate, subOp))), "numeric ") << subOp;
  }
  // A few worked out from the tables: the catalogue first, then the operators.
  EXPECT_EQ(textOf(table.of(0x06000007)), "$SAY ");
  EXPECT_EQ(textOf(table.of(0x060000BD)), "$PLUS ");
  EXPECT_EQ(textOf(table.of(0x0600000C)), "$PLUS ");
  EXPECT_EQ(textOf(table.of(0x060000C4)), "nNegate ");
  EXPECT_EQ(textOf(table.of(0x06000000)), "????? ");
}

}  // namespace
}  // namespace solvane
