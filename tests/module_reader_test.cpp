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

// Joins the parts in the order given into a fresh buffer. The parts are copied before the result
// exists, so a caller may pass a buffer and assign the result back to it, as the long-section test
// does. A braced part such as {0x00} is one zero byte, not an empty part.
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Adds neither a length prefix nor a terminator; a caller that wants a whole record puts the
// prefix in front, as counted does.
Bytes text(const std::string& characters) {
  return Bytes(characters.begin(), characters.end());
}

// The module of an empty source: one word, the empty constant, no entry points.
const Bytes kEmptyModule = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x06, 0x01,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Fetches each constant by its number, so that comparing the list checks the lookup, the order and
// the size of the table together.
std::vector<std::string> textsOf(const ConstantTable& constants) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < constants.size(); ++i) texts.emplace_back(constants[i]);
  return texts;
}

using Listed = std::vector<std::pair<std::string, uint32_t>>;

// Walks the table with its iterator, where textsOf goes by number, so that a comparison checks
// iteration and file order. Entries are not sorted here: a wrong order must show.
Listed listed(const EntryPointTable& entryPoints) {
  Listed entries;
  for (const EntryPoint entry : entryPoints) entries.emplace_back(entry.name, entry.address);
  return entries;
}

// A counted string in its shortest form, as the module writer writes it.
Bytes counted(const std::string& characters) {
  const std::size_t length = characters.size();
  Bytes prefix;
  // One byte is enough up to 254. A length of 255 cannot use it, because a first byte of 0xFF
  // announces a longer form.
  if (length < 0xFF) {
    prefix = {static_cast<uint8_t>(length)};
  } else if (length < 0xFFFE) {
    // Covers 255 to 65533, low byte first: 300 is 0x012C and becomes FF 2C 01. The casts keep only
    // the lowest eight bits of each shifted value.
    prefix = {0xFF, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
  } else {
    // From 65534 up, 0xFF and then 0xFFFF announce a four-byte length, low byte first. 65534
    // becomes FF FF FF FE FF 00 00. 0xFFFF can therefore never be a two-byte length itself.
    prefix = {0xFF,
              0xFF,
              0xFF,
              static_cast<uint8_t>(length),
              static_cast<uint8_t>(length >> 8),
              static_cast<uint8_t>(length >> 16),
              static_cast<uint8_t>(length >> 24)};
  }
  return concat({prefix, text(characters)});
}

// Low byte first, as the counts, code words and addresses of a module are stored: 0x06000001
// becomes 01 00 00 06.
Bytes u32(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

// The entry point at 2 names the last of the three words, the highest address allowed here. The
// names are out of alphabetical order and the empty constant occurs twice, so a reader that sorted
// or merged records would fail.
TEST(ModuleReaderTest, ReadsTheThreeSections) {
  // Three words, the constants "", "hi" and "", and the entry points b@c at 2 and a at 1.
  const Bytes bytes = {
      0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x06, 0x03, 0x20, 0x00, 0x08,  // code
      0x01, 0x00, 0x00, 0x02,                                                  //
      0x03, 0x00, 0x00, 0x00, 0x00, 0x02, 'h',  'i',  0x00,                    // constants
      0x02, 0x00, 0x00, 0x00, 0x03, 'b',  '@',  'c',  0x02, 0x00, 0x00, 0x00,  // entry points
      0x01, 'a',  0x01, 0x00, 0x00, 0x00,
  };
  Module module;
  ReadError error;
  ASSERT_TRUE(readModule(bytes, module, error)) << error.message;
  EXPECT_EQ(module.words, (std::vector<uint32_t>{0x06000001, 0x08002003, 0x02000001}));
  EXPECT_EQ(textsOf(module.constants), (std::vector<std::string>{"", "hi", ""}));
  EXPECT_EQ(listed(module.entryPoints), (Listed{{"b@c", 2}, {"a", 1}}));
}

TEST(ModuleReaderTest, ReadsEveryFormOfLengthPrefix) {
  struct Case {
    Bytes prefix;
    std::size_t length;
  };
  // The lengths sit on both sides of each change of form. In the last row 70 11 01 00 is
  // 0x00011170, which is 70000. 65534 appears twice, since the reader takes it in the two-byte and
  // in the four-byte form.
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
    // Two code words make address 1 valid, and constant 0 has to be empty, so the text under test
    // is constant 1. The same prefix and text serve again as the entry point's name. A length read
    // wrongly would shift the count or the address that follows, so a match of the later fields
    // also shows that the reader stopped at the right byte.
    const Bytes bytes = concat({{0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x06},
                                {0x00, 0x00, 0x00, 0x08},
                                {0x02, 0x00, 0x00, 0x00, 0x00},
                                c.prefix,
                                text(constant),
                                {0x01, 0x00, 0x00, 0x00},
                                c.prefix,
                                text(constant),
                                {0x01, 0x00, 0x00, 0x00}});
    Module module;
    ReadError error;
    ASSERT_TRUE(readModule(bytes, module, error)) << error.message;
    // Asserted rather than expected, because the next line indexes the table.
    ASSERT_EQ(module.constants.size(), 2u);
    EXPECT_EQ(module.constants[1], constant);
    ASSERT_EQ(module.entryPoints.size(), 1u);
    EXPECT_EQ(module.entryPoints[0].name, constant);
    EXPECT_EQ(module.entryPoints[0].address, 1u);
  }
}

TEST(ModuleReaderTest, FindsEveryRecordOfLongSections) {
  // More records than one stride of the index, of every prefix form, so that
  // finding a record steps over texts and addresses of all lengths.
  std::vector<std::string> constants = {""};
  Listed entries;
  // 254 is the last one-byte length, 255 and 300 take the two-byte form and 65534 the four-byte
  // one. The zeros make records that consist of a prefix alone.
  const std::size_t lengths[] = {0, 1, 254, 255, 300, 65534, 3, 0, 7};
  // Gives 3 * kStride + 1 entry points and, with the empty constant in front, 3 * kStride + 2
  // constants, so both sections run past three whole strides.
  for (std::size_t i = 1; i < 3 * RecordIndex::kStride + 2; ++i) {
    // The letter moves with i, so two constants of equal length nine places apart still differ,
    // and returning the wrong one is noticed unless both are empty.
    constants.push_back(std::string(lengths[i % std::size(lengths)], static_cast<char>('a' + i)));
    // The number in front keeps each name distinct whatever the filler. Shifting the lengths by
    // three gives a name and the constant of the same i different lengths: for i = 1 the constant
    // has 1 character and the name 1 + 300.
    std::string name = std::to_string(i);
    name.append(lengths[(i + 3) % std::size(lengths)], 'n');
    entries.emplace_back(name, static_cast<uint32_t>(i));
  }
  // One word more than there are entry points: the header word at 0, then a word for each address
  // from 1 to entries.size(). With fewer words the last entry point would lie beyond the code and
  // the module would be refused.
  Bytes bytes = u32(static_cast<uint32_t>(entries.size() + 1));
  bytes = concat({bytes, u32(0x06000001)});
  for (std::size_t i = 0; i < entries.size(); ++i) bytes = concat({bytes, u32(0x08000000)});
  bytes = concat({bytes, u32(static_cast<uint32_t>(constants.size()))});
  for (const std::string& constant : constants) bytes = concat({bytes, counted(constant)});
  bytes = concat({bytes, u32(static_cast<uint32_t>(entries.size()))});
  for (const auto& [name, address] : entries) bytes = concat({bytes, counted(name), u32(address)});

  Module module;
  ReadError error;
  ASSERT_TRUE(readModule(bytes, module, error)) << error.message;
  EXPECT_EQ(textsOf(module.constants), constants);
  EXPECT_EQ(listed(module.entryPoints), entries);
  // Out of order, as a dump looks them up.
  for (std::size_t i = constants.size(); i-- > 0;) EXPECT_EQ(module.constants[i], constants[i]);
}

// The larger module goes first, so that anything left from it shows: a second word, the constant
// "x" or the entry point f, whose address 1 does not even exist in the one-word module.
TEST(ModuleReaderTest, ReusedModuleHoldsOnlyTheNewFile) {
  const Bytes larger = {
      0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x08,  // code
      0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 'x',                                 // constants
      0x01, 0x00, 0x00, 0x00, 0x01, 'f',  0x01, 0x00, 0x00, 0x00,              // entry points
  };
  Module module;
  ReadError error;
  ASSERT_TRUE(readModule(larger, module, error)) << error.message;
  ASSERT_TRUE(readModule(kEmptyModule, module, error)) << error.message;
  EXPECT_EQ(module.words, (std::vector<uint32_t>{0x06000001}));
  EXPECT_EQ(textsOf(module.constants), (std::vector<std::string>{""}));
  EXPECT_EQ(module.entryPoints.size(), 0u);
}

// One damaged module and the refusal it must cause.
struct DamagedCase {
  // Also becomes the test's name once all but letters and digits are dropped, so it must stay
  // distinct from the others after that.
  const char* what;
  Bytes bytes;
  // Where the item at fault begins, not where the bytes run out.
  std::size_t offset;
  const char* section;
  // Needs only to occur within the reader's message.
  const char* message;
};

// Offsets: the code count at 0 and its word at 4; the constant count at 8 and the
// empty constant at 12; the entry-point count at 13; the end at 17.
const Bytes kOneWord = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x06};
// Thirteen bytes, so an entry-point section appended to it starts at 13 and its first record at
// 17. It must be defined before the table below, since objects in one file are initialised in the
// order of their definitions.
const Bytes kOneWordOneConstant = concat({kOneWord, {0x01, 0x00, 0x00, 0x00, 0x00}});

// A count is refused at its own offset when the smallest records possible would not fit: 4 bytes
// for a word, 1 for an empty constant, 5 for an entry point with an empty name. Two entry points
// thus need 10 bytes. The product may exceed 32 bits, as 4294967295 words need 17179869180 bytes.
// A text that is too long is reported at its prefix and a bad address at its first byte: in the
// case of the second entry point, 12 + 5 + 4 + 6 + 2 = 29.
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
    {"twelve zero bytes", Bytes(12, 0x00), 0, "code",
     "the module has no code words, not even the header word"},
    {"word 0 is not the header word",
     {0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x06, 0x01, 0x00, 0x00, 0x06},
     4,
     "code",
     "word 0 is 0x06000002, not the header word 0x06000001"},
    {"word 0 is zero",
     {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     4,
     "code",
     "word 0 is 0x00000000, not the header word 0x06000001"},
    {"no constant section", kOneWord, 8, "constants", "file ends inside the count of constants"},
    {"no constants", concat({kOneWord, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}), 8,
     "constants", "the module has no constants, not even the empty text"},
    {"constant 0 is not empty",
     concat({kOneWord, {0x02, 0x00, 0x00, 0x00, 0x01, 'x', 0x00, 0x00, 0x00, 0x00, 0x00}}), 12,
     "constants", "constant 0 is 1 bytes long, but it is always the empty text"},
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
    {"entry point at the header word",
     concat({kOneWordOneConstant, {0x01, 0x00, 0x00, 0x00, 0x01, 'a', 0x00, 0x00, 0x00, 0x00}}), 19,
     "entry points", "entry point 0 is at address 0, which holds the header word"},
    {"entry point just beyond the code",
     concat({kOneWordOneConstant, {0x01, 0x00, 0x00, 0x00, 0x01, 'a', 0x01, 0x00, 0x00, 0x00}}), 19,
     "entry points", "entry point 0 is at address 1, beyond the 1 code words"},
    {"second entry point far beyond the code",
     concat({{0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x08},
             {0x01, 0x00, 0x00, 0x00, 0x00},
             {0x02, 0x00, 0x00, 0x00, 0x01, 'a', 0x01, 0x00, 0x00, 0x00},
             {0x01, 'b', 0xFF, 0xFF, 0xFF, 0xFF}}),
     29, "entry points", "entry point 1 is at address 4294967295, beyond the 2 code words"},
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
  // Stops here if the module is accepted, since the error is only worth comparing after a refusal.
  ASSERT_FALSE(readModule(c.bytes, module, error));
  EXPECT_EQ(error.offset, c.offset);
  EXPECT_EQ(error.section, c.section);
  EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedModuleTest, ::testing::ValuesIn(kDamagedCases),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) {
                           std::string name;
                           for (const char* c = info.param.what; *c != '\0'; ++c) {
                             // GoogleTest allows no spaces or hyphens in a parameterised name, so
                             // "cut inside a 16-bit length" becomes cutinsidea16bitlength. The
                             // cast matters because isalnum is undefined for negative values.
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

// Each section states its count up front, so no shorter prefix of the module can pass for a
// complete one.
TEST(ModuleReaderTest, EveryTruncationOfAGoodModuleIsRefused) {
  // A module with a long constant and two entry points, cut at every length.
  const Bytes good =
      concat({{0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x08},
              {0x02, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x2C, 0x01},
              text(std::string(300, 'c')),
              {0x02, 0x00, 0x00, 0x00, 0x01, 'f', 0x01, 0x00, 0x00, 0x00},
              {0x03, 'f', '@', 'g', 0x01, 0x00, 0x00, 0x00}});
  Module module;
  ReadError error;
  // The whole module must be accepted first; otherwise the refusals below could have a cause other
  // than the cut.
  ASSERT_TRUE(readModule(good, module, error)) << error.message;
  for (std::size_t size = 0; size < good.size(); ++size) {
    ASSERT_FALSE(readModule(std::span(good.data(), size), module, error)) << "size " << size;
    // The offset may equal the size when the cut falls just before an item: with 12 bytes left the
    // code is complete and the count of constants is missing at 12.
    EXPECT_LE(error.offset, size) << "size " << size;
  }
}

}  // namespace
}  // namespace solvane

namespace solvane {
namespace {

// The head check refuses what readModule refuses for the code-word count, with
// the same error, from the first four bytes and the file's size alone; a count
// that the file can hold passes, whatever follows it.
TEST(ModuleHeadTest, RefusesACountBeyondTheFileAsTheReaderDoes) {
  // Acceptance depends on the count alone. The empty module claims one word, 4 bytes, and has 13
  // after the count; the file of four bytes claims the same and has none.
  const struct {
    Bytes file;
    bool accepted;
  } cases[] = {
      {kEmptyModule, true},
      // One word claimed and there, though not the header word: refused later.
      {Bytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, true},
      {Bytes{0x01, 0x00, 0x00, 0x00}, false},
      {Bytes{0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x06}, false},
      {Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00}, false},
      {Bytes{0x01, 0x00}, false},
      {Bytes{}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.file));
    ReadError head;
    // Taking more than the span holds is undefined, so files shorter than four bytes are handed
    // over whole.
    const std::span<const uint8_t> first =
        std::span<const uint8_t>(c.file).first(std::min<std::size_t>(c.file.size(), 4));
    EXPECT_EQ(checkModuleHead(first, c.file.size(), head), c.accepted);
    // Nothing to compare for an accepted head: readModule may still refuse the file for something
    // after the count, as it does the zero word above.
    if (c.accepted) continue;
    Module module;
    ReadError whole;
    ASSERT_FALSE(readModule(c.file, module, whole));
    EXPECT_EQ(head.offset, whole.offset);
    EXPECT_EQ(head.section, whole.section);
    EXPECT_EQ(head.message, whole.message);
  }
}

TEST(ModuleHeadTest, MeasuresAgainstTheWholeFileNotTheHead) {
  const Bytes head = {0xFF, 0xFF, 0xFF, 0xFF};
  ReadError error;
  // The exact fit: a count of 4294967295 words and its own 4 bytes make a file of 17179869184
  // bytes. The arithmetic is done in 64 bits, as the product would wrap in 32.
  EXPECT_TRUE(checkModuleHead(head, 4 + 4 * uint64_t{0xFFFFFFFF}, error));
  // 5 << 30 is 5368709120; less the 4 bytes of the count, 5368709116 remain. A size cut to 32 bits
  // would give another figure in the message.
  ASSERT_FALSE(checkModuleHead(head, uint64_t{5} << 30, error));
  EXPECT_EQ(error.offset, 0u);
  EXPECT_EQ(error.section, "code");
  EXPECT_EQ(error.message,
            "the count of code words is 4294967295, which needs at least 17179869180 bytes, but "
            "only 5368709116 remain");
  // A head that stops before the count is no head to judge the file by.
  EXPECT_FALSE(checkModuleHead(std::span<const uint8_t>(head).first(2), 100, error));
}

}  // namespace
}  // namespace solvane
