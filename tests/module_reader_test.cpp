// Reading module files back: well-formed modules section by section, and damaged
// ones, each of which must be refused at the right byte offset and section.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "output/module_reader.h"

namespace solvane {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes text(const std::string& characters) {
  return Bytes(characters.begin(), characters.end());
}

// The module of an empty source: one word, the empty constant, no entry points.
const Bytes kEmptyModule = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x06, 0x01,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

TEST(ModuleReaderTest, ReadsTheThreeSections) {
  // Two words, the constants "", "hi" and "", and the entry points b@c at 5 and a at 1.
  const Bytes bytes = {
      0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x06, 0x03, 0x20, 0x00, 0x08,  // code
      0x03, 0x00, 0x00, 0x00, 0x00, 0x02, 'h',  'i',  0x00,                    // constants
      0x02, 0x00, 0x00, 0x00, 0x03, 'b',  '@',  'c',  0x05, 0x00, 0x00, 0x00,  // entry points
      0x01, 'a',  0x01, 0x00, 0x00, 0x00,
  };
  Module module;
  ReadError error;
  ASSERT_TRUE(readModule(bytes, module, error)) << error.message;
  EXPECT_EQ(module.words, (std::vector<uint32_t>{0x06000001, 0x08002003}));
  EXPECT_EQ(module.constants, (std::vector<std::string>{"", "hi", ""}));
  ASSERT_EQ(module.entryPoints.size(), 2u);
  EXPECT_EQ(module.entryPoints[0].name, "b@c");
  EXPECT_EQ(module.entryPoints[0].address, 5u);
  EXPECT_EQ(module.entryPoints[1].name, "a");
  EXPECT_EQ(module.entryPoints[1].address, 1u);
}

TEST(ModuleReaderTest, ReadsEveryFormOfLengthPrefix) {
  struct Case {
    Bytes prefix;
    std::size_t length;
  };
  const Case cases[] = {
      {{0x00}, 0},
      {{0xFE}, 254},
      {{0xFF, 0xFF, 0x00}, 255},
      {{0xFF, 0xFD, 0xFF}, 65533},
      {{0xFF, 0xFE, 0xFF}, 65534},  // not what the writer produces, but well-formed
      {{0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}, 65534},
      {{0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}, 70000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.length));
    const std::string constant(c.length, 'k');
    const Bytes bytes = concat({{0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x06},
                                {0x02, 0x00, 0x00, 0x00, 0x00},
                                c.prefix,
                                text(constant),
                                {0x00, 0x00, 0x00, 0x00}});
    Module module;
    ReadError error;
    ASSERT_TRUE(readModule(bytes, module, error)) << error.message;
    ASSERT_EQ(module.constants.size(), 2u);
    EXPECT_EQ(module.constants[1], constant);
  }
}

TEST(ModuleReaderTest, ReusedModuleHoldsOnlyTheNewFile) {
  Module module;
  module.words = {1, 2, 3};
  module.constants = {"old"};
  ReadError error;
  ASSERT_TRUE(readModule(kEmptyModule, module, error));
  EXPECT_EQ(module.words, (std::vector<uint32_t>{0x06000001}));
  EXPECT_EQ(module.constants, (std::vector<std::string>{""}));
  EXPECT_TRUE(module.entryPoints.empty());
}

struct DamagedCase {
  const char* what;
  Bytes bytes;
  std::size_t offset;
  const char* section;
  const char* message;
};

// Offsets: the code count at 0 and its word at 4; the constant count at 8 and the
// empty constant at 12; the entry-point count at 13; the end at 17.
const Bytes kOneWord = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x06};
const Bytes kOneWordOneConstant = concat({kOneWord, {0x01, 0x00, 0x00, 0x00, 0x00}});

const DamagedCase kDamagedCases[] = {
    {"empty file", {}, 0, "code", "file ends inside the count of code words"},
    {"cut inside the code count",
     {0x01, 0x00, 0x00},
     0,
     "code",
     "file ends inside the count of code words"},
    {"more words than bytes",
     {0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x06},
     0,
     "code",
     "the count of code words is 2, which needs at least 8 bytes, but only 4 remain"},
    {"huge code count",
     {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00},
     0,
     "code",
     "the count of code words is 4294967295, which needs at least 17179869180 bytes, but only 2 "
     "remain"},
    {"no constant section", kOneWord, 8, "constants", "file ends inside the count of constants"},
    {"huge constant count", concat({kOneWord, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}}), 8,
     "constants",
     "the count of constants is 4294967295, which needs at least 4294967295 bytes, but only 2 "
     "remain"},
    {"constant runs past the end", concat({kOneWord, {0x01, 0x00, 0x00, 0x00, 0x05, 'a', 'b'}}), 12,
     "constants", "constant 0 claims 5 bytes but only 2 remain"},
    {"second constant runs past the end",
     concat({kOneWord, {0x02, 0x00, 0x00, 0x00, 0x00, 0x03, 'a'}}), 13, "constants",
     "constant 1 claims 3 bytes but only 1 remain"},
    {"cut inside a 16-bit length", concat({kOneWord, {0x01, 0x00, 0x00, 0x00, 0xFF, 0x10}}), 12,
     "constants", "file ends inside the length of constant 0"},
    {"cut inside a 32-bit length",
     concat({kOneWord, {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x01, 0x00}}), 12, "constants",
     "file ends inside the length of constant 0"},
    {"huge 32-bit length",
     concat({kOneWord, {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'x'}}),
     12, "constants", "constant 0 claims 4294967295 bytes but only 1 remain"},
    {"no entry-point section", kOneWordOneConstant, 13, "entry points",
     "file ends inside the count of entry points"},
    {"more entry points than bytes",
     concat({kOneWordOneConstant, {0x02, 0x00, 0x00, 0x00, 0x01, 'a', 0x01, 0x00, 0x00, 0x00}}), 13,
     "entry points",
     "the count of entry points is 2, which needs at least 10 bytes, but only 6 remain"},
    {"entry-point name runs past the end",
     concat({kOneWordOneConstant, {0x01, 0x00, 0x00, 0x00, 0x09, 'a', 0x01, 0x00, 0x00}}), 17,
     "entry points", "the name of entry point 0 claims 9 bytes but only 4 remain"},
    {"cut inside an address",
     concat({kOneWordOneConstant, {0x01, 0x00, 0x00, 0x00, 0x01, 'a', 0x01, 0x00, 0x00}}), 19,
     "entry points", "file ends inside the address of entry point 0"},
    {"one byte left over", concat({kEmptyModule, {0x00}}), 17, "entry points",
     "1 bytes left over after the last entry point"},
    {"a second module appended", concat({kEmptyModule, kEmptyModule}), 17, "entry points",
     "17 bytes left over after the last entry point"},
};

class DamagedModuleTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedModuleTest, IsRefusedWithOffsetAndSection) {
  const DamagedCase& c = GetParam();
  Module module;
  ReadError error;
  ASSERT_FALSE(readModule(c.bytes, module, error));
  EXPECT_EQ(error.offset, c.offset);
  EXPECT_EQ(error.section, c.section);
  EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedModuleTest, ::testing::ValuesIn(kDamagedCases),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) {
                           std::string name;
                           for (const char* c = info.param.what; *c != '\0'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

TEST(ModuleReaderTest, EveryTruncationOfAGoodModuleIsRefused) {
  // A module with a long constant and two entry points, cut at every length.
  const Bytes good = concat({kOneWord,
                             {0x02, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x2C, 0x01},
                             text(std::string(300, 'c')),
                             {0x02, 0x00, 0x00, 0x00, 0x01, 'f', 0x00, 0x00, 0x00, 0x00},
                             {0x03, 'f', '@', 'g', 0x00, 0x00, 0x00, 0x00}});
  Module module;
  ReadError error;
  ASSERT_TRUE(readModule(good, module, error)) << error.message;
  for (std::size_t size = 0; size < good.size(); ++size) {
    ASSERT_FALSE(readModule(std::span(good.data(), size), module, error)) << "size " << size;
    EXPECT_LE(error.offset, size) << "size " << size;
  }
}

}  // namespace
}  // namespace solvane
