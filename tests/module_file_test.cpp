// The module writer's byte format and failure handling, and the three sections of
// the module file written from programs assembled by hand.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "hand_program.h"
#include "lexer/input_source.h"
#include "output/module_file.h"
#include "output/module_reader.h"
#include "output/module_writer.h"
#include "platform/platform.h"
#include "program/code_buffer.h"
#include "program/code_words.h"
#include "program/constant_pool.h"
#include "program/symbol_table.h"

namespace solvane {
namespace {

using Bytes = std::vector<uint8_t>;

// A file of its own in the temporary directory, removed when the test ends.
class TempFile {
 public:
  TempFile() {
    // Test processes run side by side, so the name carries a random part.
    static std::atomic<int> serial{0};
    const std::string name = "solvane_module_test_" + std::to_string(std::random_device{}()) + "_" +
                             std::to_string(serial++) + ".bin";
    path_ = (std::filesystem::temp_directory_path() / name).string();
  }
  ~TempFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::string& path() const { return path_; }
  Bytes bytes() const {
    std::ifstream in(path_, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
};

// The bytes a writer leaves in a file after `write` and a successful close.
Bytes written(const std::function<void(ModuleWriter&)>& write) {
  TempFile file;
  ModuleWriter writer;
  EXPECT_TRUE(writer.open(file.path()));
  write(writer);
  EXPECT_TRUE(writer.close());
  return file.bytes();
}

void appendLittleEndian(Bytes& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

TEST(ModuleWriterTest, WritesValuesLittleEndian) {
  const Bytes bytes = written([](ModuleWriter& writer) {
    writer.writeU32(0x01020304);
    writer.writeU32(0);
    writer.writeU32(0xFFFFFFFE);
  });
  EXPECT_EQ(bytes, (Bytes{0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(ModuleWriterTest, CountedStringPrefixesAtTheBoundaries) {
  struct Case {
    std::size_t length;
    Bytes prefix;
  };
  const Case cases[] = {
      {0, {0x00}},
      {1, {0x01}},
      {254, {0xFE}},
      {255, {0xFF, 0xFF, 0x00}},
      {256, {0xFF, 0x00, 0x01}},
      {65533, {0xFF, 0xFD, 0xFF}},
      {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.length));
    std::string text(c.length, 'x');
    if (!text.empty()) text.back() = 'y';  // shows that the text ends where it should
    const Bytes bytes = written([&](ModuleWriter& writer) { writer.writeCountedString(text); });
    Bytes expected = c.prefix;
    expected.insert(expected.end(), text.begin(), text.end());
    EXPECT_EQ(bytes, expected);
  }
}

// The number of 32-bit values that fill the writer's buffer.
constexpr std::size_t kBufferWords = ModuleWriter::kBufferSize / 4;

TEST(ModuleWriterTest, BufferingDoesNotChangeTheBytes) {
  // Values, strings and runs of words that straddle buffer boundaries or are
  // larger than the whole buffer, with texts holding bytes that a text-mode
  // stream would alter.
  std::string medium;
  for (int i = 0; i < 9000; ++i) medium += static_cast<char>(i % 256);
  std::string large;
  for (int i = 0; i < 70000; ++i) large += static_cast<char>(i * 7 % 256);
  static_assert(ModuleWriter::kBufferSize < 70000, "the large text must not fit the buffer");
  const std::vector<uint32_t> few = {0x0A0D0A0D, 0, 0xFFFFFFFF};
  std::vector<uint32_t> many;
  for (uint32_t i = 0; i < 2 * kBufferWords + 3; ++i) many.push_back(i * 0x02040608u);
  const uint32_t values = kBufferWords + 500;

  Bytes expected;
  for (uint32_t i = 0; i < values; ++i) appendLittleEndian(expected, i * 0x01030507u);
  expected.insert(expected.end(), {0xFF, 0x28, 0x23});  // 9000 = 0x2328
  expected.insert(expected.end(), medium.begin(), medium.end());
  expected.insert(expected.end(), {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00});  // 70000
  expected.insert(expected.end(), large.begin(), large.end());
  for (const uint32_t word : few) appendLittleEndian(expected, word);
  appendLittleEndian(expected, 0xCAFEF00D);
  for (const uint32_t word : many) appendLittleEndian(expected, word);
  appendLittleEndian(expected, 0xF00DCAFE);

  const Bytes bytes = written([&](ModuleWriter& writer) {
    for (uint32_t i = 0; i < values; ++i) writer.writeU32(i * 0x01030507u);
    writer.writeCountedString(medium);
    writer.writeCountedString(large);
    writer.writeWords(few);
    writer.writeU32(0xCAFEF00D);
    writer.writeWords(many);
    writer.writeU32(0xF00DCAFE);
  });
  EXPECT_EQ(bytes, expected);
}

TEST(ModuleWriterTest, OpenFailsForAPathThatCannotBeCreated) {
  ModuleWriter writer;
  EXPECT_FALSE(writer.open("/nonexistent-directory-of-solvane/module.bin"));
  EXPECT_FALSE(writer.isOpen());
}

class FullDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    ASSERT_TRUE(writer.open("/dev/full"));
  }

  ModuleWriter writer;
};

TEST_F(FullDeviceTest, ASmallModuleFailsWhenClosed) {
  writer.writeU32(1);
  writer.writeCountedString("text");
  EXPECT_FALSE(writer.failed());  // still in the buffer
  EXPECT_FALSE(writer.close());
  EXPECT_TRUE(writer.failed());
}

TEST_F(FullDeviceTest, FlushShowsTheFailureBeforeClosing) {
  writer.writeCountedString("text");
  EXPECT_FALSE(writer.flush());
  EXPECT_TRUE(writer.failed());
  EXPECT_FALSE(writer.flush());
  EXPECT_FALSE(writer.close());
  EXPECT_TRUE(writer.failed());
}

TEST_F(FullDeviceTest, ALargeModuleFailsAtTheFirstFullBufferAndStaysFailed) {
  for (std::size_t i = 0; i < kBufferWords; ++i) writer.writeU32(static_cast<uint32_t>(i));
  EXPECT_FALSE(writer.failed());  // exactly one buffer's worth, not yet handed over
  writer.writeU32(0);
  EXPECT_TRUE(writer.failed());
  for (int i = 0; i < 5000; ++i) writer.writeU32(static_cast<uint32_t>(i));
  writer.writeCountedString(std::string(70000, 'x'));
  writer.writeWords(std::vector<uint32_t>(2 * kBufferWords, 7));
  EXPECT_TRUE(writer.failed());
  EXPECT_FALSE(writer.flush());
  EXPECT_FALSE(writer.close());
}

TEST_F(FullDeviceTest, WordsLargerThanTheBufferFailAtOnce) {
  writer.writeWords(std::vector<uint32_t>(kBufferWords - 1, 7));
  EXPECT_FALSE(writer.failed());  // still in the buffer
  writer.writeWords(std::vector<uint32_t>(kBufferWords, 7));
  EXPECT_TRUE(writer.failed());
  EXPECT_FALSE(writer.close());
}

TEST_F(FullDeviceTest, TruncatingADeviceLeavesItAlone) {
  writer.writeCountedString(std::string(ModuleWriter::kBufferSize + 10000, 'x'));
  ASSERT_TRUE(writer.failed());
  writer.truncate();
  EXPECT_FALSE(writer.isOpen());
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

TEST(ModuleWriterTest, TruncateEmptiesAPartlyWrittenFile) {
  TempFile file;
  {
    ModuleWriter writer;
    ASSERT_TRUE(writer.open(file.path()));
    // More than the buffer holds, so already in the file.
    writer.writeCountedString(std::string(2 * ModuleWriter::kBufferSize + 10000, 'x'));
    ASSERT_GT(file.bytes().size(), 0u);
    writer.truncate();
    EXPECT_FALSE(writer.isOpen());
  }
  EXPECT_TRUE(std::filesystem::exists(file.path()));
  EXPECT_EQ(file.bytes().size(), 0u);
}

TEST(ModuleWriterTest, TruncateDoesNotCreateAVanishedFile) {
  TempFile file;
  ModuleWriter writer;
  ASSERT_TRUE(writer.open(file.path()));
  ASSERT_TRUE(writer.close());
  std::filesystem::remove(file.path());
  writer.truncate();
  EXPECT_FALSE(std::filesystem::exists(file.path()));
}

struct Listed {
  std::string name;
  uint32_t address;
  bool operator==(const Listed&) const = default;
};

// The module file of a program assembled by hand.
class HandProgram : public HandAssembledProgram {
 protected:
  Bytes module() {
    return written(
        [this](ModuleWriter& writer) { writeModule(writer, code, source, pool, root()); });
  }

  // The entry points as the module reader finds them. The reader takes only
  // entry points inside the code, so the code is first given more words than
  // the highest address these tests give a function.
  std::vector<Listed> entryPoints() {
    while (code.count < kCodeWords) code.emit(kHeaderWord);
    const Bytes bytes = module();
    Module read;
    ReadError error;
    EXPECT_TRUE(readModule(bytes, read, error)) << error.message;
    std::vector<Listed> listed;
    for (const EntryPoint entry : read.entryPoints) {
      listed.push_back({std::string(entry.name), entry.address});
    }
    return listed;
  }

  static constexpr uint32_t kCodeWords = 8;
};

TEST_F(HandProgram, EmptyProgramIsSeventeenBytes) {
  EXPECT_EQ(module(), (Bytes{0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x06, 0x01, 0x00, 0x00, 0x00,
                             0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(HandProgram, WorkedExampleIsEightyBytes) {
  // $PUBLIC $FUNC a() { } a;  $PUBLIC $FUNC b() { $PUBLIC $FUNC c() { } c; } b;
  emitAll({0x02000001, 0x08000000, 0x02000002, 0x01000007, 0x02000003, 0x08000000, 0x08000000});
  for (const char* signature : {"a(0)", "b(0)", "c(0)"}) pool.addConstant(signature);
  function(root(), "a", 1, true);
  Dictionary& b = function(root(), "b", 3, true);
  function(b, "c", 5, true);

  const Bytes expected = {
      0x08, 0x00, 0x00, 0x00,                          // N = 8
      0x01, 0x00, 0x00, 0x06, 0x01, 0x00, 0x00, 0x02,  // words 0 and 1
      0x00, 0x00, 0x00, 0x08, 0x02, 0x00, 0x00, 0x02,  // words 2 and 3
      0x07, 0x00, 0x00, 0x01, 0x03, 0x00, 0x00, 0x02,  // words 4 and 5
      0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x08,  // words 6 and 7
      0x04, 0x00, 0x00, 0x00,                          // M = 4
      0x00,                                            // the empty text
      0x04, 0x61, 0x28, 0x30, 0x29,                    // a(0)
      0x04, 0x62, 0x28, 0x30, 0x29,                    // b(0)
      0x04, 0x63, 0x28, 0x30, 0x29,                    // c(0)
      0x03, 0x00, 0x00, 0x00,                          // E = 3
      0x01, 0x62, 0x03, 0x00, 0x00, 0x00,              // b at 3
      0x01, 0x61, 0x01, 0x00, 0x00, 0x00,              // a at 1
      0x03, 0x62, 0x40, 0x63, 0x05, 0x00, 0x00, 0x00,  // b@c at 5
  };
  const Bytes bytes = module();
  EXPECT_EQ(bytes.size(), 80u);
  EXPECT_EQ(bytes, expected);
}

TEST_F(HandProgram, EntryPointsRunNewestFirstThenIntoChildrenNewestFirst) {
  // Declared in this order: p (public) with q (public) inside it, then r (public)
  // with s (not public) inside it and t (public) inside s, then u (not public).
  Dictionary& p = function(root(), "p", 1, true);
  function(p, "q", 2, true);
  Dictionary& r = function(root(), "r", 3, true);
  Dictionary& s = function(r, "s", 4, false);
  function(s, "t", 5, true);
  function(root(), "u", 6, false);

  EXPECT_EQ(entryPoints(), (std::vector<Listed>{{"r", 3}, {"p", 1}, {"r@s@t", 5}, {"p@q", 2}}));
  EXPECT_EQ(countPublicFunctions(root()), 4u);
  EXPECT_EQ(countPublicFunctions(r), 1u);
}

// However little of the entry points fits to be kept, the table is the same:
// kept whole, given up after the first, or never kept at all.
TEST_F(HandProgram, TheEntryPointTableIsTheSameWhetherKeptOrWalkedAgain) {
  Dictionary& b = function(root(), "b", 3, true);
  function(b, "c", 5, true);
  function(root(), "a", 1, true);
  const Bytes expected = {
      0x03, 0x00, 0x00, 0x00,                          // E = 3
      0x01, 0x61, 0x01, 0x00, 0x00, 0x00,              // a at 1
      0x01, 0x62, 0x03, 0x00, 0x00, 0x00,              // b at 3
      0x03, 0x62, 0x40, 0x63, 0x05, 0x00, 0x00, 0x00,  // b@c at 5
  };
  for (const std::size_t kept : {kEntryPointsKept, std::size_t{12}, std::size_t{0}}) {
    EXPECT_EQ(written([&](ModuleWriter& writer) { writeEntryPoints(writer, root(), kept); }),
              expected)
        << kept;
  }
}

TEST_F(HandProgram, NamesakesInDifferentScopesAreQualifiedApart) {
  Dictionary& f = function(root(), "f", 1, false);
  function(f, "x", 2, true);
  Dictionary& g = function(root(), "g", 3, false);
  function(g, "x", 4, true);
  EXPECT_EQ(entryPoints(), (std::vector<Listed>{{"g@x", 4}, {"f@x", 2}}));
}

TEST_F(HandProgram, PrototypesAndNonFunctionsAreNotEntryPoints) {
  Definition* prototype = root().addFunctionDefinition("later");
  prototype->isPrototype = 1;
  prototype->isPublic = 1;
  function(root(), "later", 1, true);
  Definition* lonePrototype = root().addFunctionDefinition("never");
  lonePrototype->isPrototype = 1;
  lonePrototype->isPublic = 1;
  Definition* variable = root().addDefinition("v");
  variable->isPublic = 1;
  variable->isFrameVariable = 1;
  variable->value = 0;

  EXPECT_EQ(entryPoints(), (std::vector<Listed>{{"later", 1}}));
}

TEST_F(HandProgram, WritePublicFunctionsStartsFromTheGivenPrefix) {
  Dictionary& f = function(root(), "f", 1, true);
  Dictionary& g = function(f, "g", 2, true);
  function(g, "h", 3, true);
  const Bytes bytes =
      written([&](ModuleWriter& writer) { writePublicFunctions(g, "f@g@", writer); });
  EXPECT_EQ(bytes, (Bytes{0x05, 'f', '@', 'g', '@', 'h', 0x03, 0x00, 0x00, 0x00}));
}

struct FatalExit {
  int status;
};

[[noreturn]] void throwFatalExit(int status, platform::ExitKind) {
  throw FatalExit{status};
}

class DamagedHeader : public HandProgram {
 protected:
  void SetUp() override {
    previousHook_ = platform::setFatalExitHook(throwFatalExit);
    source.messageSink = [this](const char* line) {
      messages.emplace_back(line);
      return 0;
    };
  }
  void TearDown() override { platform::setFatalExitHook(previousHook_); }

  // Runs writeCode into a file and returns the exit status it ended with.
  int writeCodeExpectingExit() {
    int status = -1;
    ModuleWriter writer;
    EXPECT_TRUE(writer.open(file.path()));
    try {
      writeCode(writer, code, source);
    } catch (const FatalExit& exit) {
      status = exit.status;
    }
    writer.close();
    return status;
  }

  TempFile file;
  std::vector<std::string> messages;

 private:
  platform::FatalExitHook previousHook_ = nullptr;
};

TEST_F(DamagedHeader, WrongWordAtAddressZeroEndsTheProcessBeforeWriting) {
  code.reset();
  emitAll({0x06000002, 0x08000000});
  EXPECT_EQ(writeCodeExpectingExit(), 1);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), "%Internal error.  Address zero has been tampered with.");
  EXPECT_EQ(file.bytes().size(), 0u);
}

TEST_F(DamagedHeader, EmptyCodeBufferCountsAsDamaged) {
  code.reset();
  EXPECT_EQ(writeCodeExpectingExit(), 1);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), "%Internal error.  Address zero has been tampered with.");
  EXPECT_EQ(file.bytes().size(), 0u);
}

}  // namespace
}  // namespace solvane
