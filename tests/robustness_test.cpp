// Damaged sources: the example scripts with bytes changed, inserted and removed
// at random (with a fixed seed, so every run sees the same sources). Whatever
// the damage, a source either fails with a diagnostic or compiles to a module
// the engine can trust: every jump, call and constant reference inside it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

#include "harness.h"
#include "platform/platform.h"

namespace solvane::test {
namespace {

std::string readExample(const std::string& name) {
  std::ifstream in(std::string(SOLVANE_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Bytes that make the damage interesting: the language's own punctuation and
// keywords' first character, line ends, a NUL and a high byte.
constexpr char kDamage[] = "(){};:,=#+-*/%!&|^<>\"\\$@\n\r\t 0x9aZ\0\xff";

std::string damaged(std::string source, std::mt19937& random) {
  std::uniform_int_distribution<int> edits(1, 4);
  for (int edit = edits(random); edit > 0 && !source.empty(); --edit) {
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, source.size() - 1)(random);
    const char byte =
        kDamage[std::uniform_int_distribution<std::size_t>(0, sizeof kDamage - 2)(random)];
    switch (std::uniform_int_distribution<int>(0, 2)(random)) {
      case 0:
        source[at] = byte;
        break;
      case 1:
        source.insert(source.begin() + static_cast<std::ptrdiff_t>(at), byte);
        break;
      default:
        source.erase(at, std::uniform_int_distribution<std::size_t>(1, 8)(random));
    }
  }
  return source;
}

// Every operand that refers into the module stays inside it.
void expectSoundModule(const Module& module) {
  ASSERT_FALSE(module.words.empty());
  EXPECT_EQ(module.words[0], 0x06000001u);
  for (uint32_t word : module.words) {
    const uint32_t opcode = word >> 24, operand = word & 0xFFFFFF;
    if (opcode == 1 || opcode == 3 || opcode == 7) {
      EXPECT_LE(operand, module.words.size()) << std::hex << word;
    } else if (opcode == 2) {
      EXPECT_LT(operand, module.constants.size()) << std::hex << word;
    }
    EXPECT_NE(word, 0xFFFFFFFFu);
  }
  for (const EntryPoint& entry : module.entryPoints) {
    EXPECT_LT(entry.address, module.words.size()) << entry.name;
  }
}

[[noreturn]] void throwOnFatalExit(int, platform::ExitKind) {
  throw std::runtime_error("the compiler ended the process");
}

TEST(Robustness, DamagedSourcesFailCleanlyOrCompileSoundly) {
  const platform::FatalExitHook previous = platform::setFatalExitHook(throwOnFatalExit);
  std::mt19937 random(20101123);
  for (const char* name : {"tavern.varno", "quest.varno", "combat.varno", "library.varno"}) {
    const std::string original = readExample(name);
    ASSERT_FALSE(original.empty()) << name;
    for (int round = 0; round < 400; ++round) {
      const std::string source = damaged(original, random);
      Compiled result;
      ASSERT_NO_THROW(result = compile(source)) << source;
      if (result.status == 0) {
        EXPECT_TRUE(result.messages.empty()) << source;
        Module module;
        ReadError error;
        ASSERT_TRUE(readModule(result.module, module, error)) << error.message;
        expectSoundModule(module);
      } else {
        EXPECT_EQ(result.status, 1);
        EXPECT_FALSE(result.messages.empty()) << source;
      }
    }
  }
  platform::setFatalExitHook(previous);
}

}  // namespace
}  // namespace solvane::test
