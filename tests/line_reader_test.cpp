// The LineReader's chunks: at most 999 characters, ending after a newline; CR LF
// folded to one newline before the cutting; a NUL byte always opening a chunk;
// and a source that cannot be read told apart from one that has ended.
#include "driver/line_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "platform/platform.h"

namespace solvane::test {
namespace {

using namespace std::string_literals;
using Chunks = std::vector<std::string>;

// A chunk that begins with a NUL goes on after it up to the next NUL.
std::string chunkText(const char* chunk) {
  if (chunk[0] != '\0') return chunk;
  return "\0"s + (chunk + 1);
}

Chunks chunksOf(SourceLineReader& reader) {
  Chunks chunks;
  while (const char* chunk = reader.readSourceLine()) chunks.push_back(chunkText(chunk));
  return chunks;
}

Chunks chunksOf(const std::string& text) {
  SourceLineReader reader{text};
  return chunksOf(reader);
}

std::string repeat(char c, std::size_t n) {
  return std::string(n, c);
}

struct ChunkCase {
  std::string name;
  std::string text;
  Chunks chunks;
};

void PrintTo(const ChunkCase& c, std::ostream* os) {
  *os << c.name;
}

class ChunkTest : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(ChunkTest, CutsTheTextIntoChunks) {
  EXPECT_EQ(chunksOf(GetParam().text), GetParam().chunks);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ChunkTest,
    ::testing::Values(ChunkCase{"Empty", "", {}},
                      ChunkCase{"ShortLines", "ab\ncd\n\nx", {"ab\n", "cd\n", "\n", "x"}},
                      ChunkCase{"LineOf999", repeat('a', 998) + "\n", {repeat('a', 998) + "\n"}},
                      ChunkCase{"LineOf1000", repeat('a', 999) + "\n", {repeat('a', 999), "\n"}},
                      ChunkCase{
                          "LongLine",
                          repeat('a', 2500) + "\nb",
                          {repeat('a', 999), repeat('a', 999), repeat('a', 502) + "\n", "b"}}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    CarriageReturns, ChunkTest,
    ::testing::Values(
        ChunkCase{"PairIsOneNewline", "a\r\nb\r\n", {"a\n", "b\n"}},
        ChunkCase{"LoneReturnStays", "a\rb\n", {"a\rb\n"}},
        ChunkCase{"ReturnBeforePair", "a\r\r\n", {"a\r\n"}},
        ChunkCase{"ReturnAtTheEnd", "a\r", {"a\r"}},
        ChunkCase{"EmptyLines", "\r\n\r\n", {"\n", "\n"}},
        // The folded text is cut: 998 characters and the pair make one chunk.
        ChunkCase{"PairAtTheLimit", repeat('x', 998) + "\r\n", {repeat('x', 998) + "\n"}},
        ChunkCase{"PairSplitByTheLimit", repeat('x', 999) + "\r\nz", {repeat('x', 999), "\n", "z"}},
        ChunkCase{
            "ManyPairs", repeat('x', 1997) + "\r\n", {repeat('x', 999), repeat('x', 998) + "\n"}}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    NulBytes, ChunkTest,
    ::testing::Values(
        ChunkCase{"InsideALine", "abc\0def\n"s, {"abc", "\0def\n"s}},
        ChunkCase{"Adjacent", "\0\0x"s, {"\0"s, "\0x"s}},
        ChunkCase{"Last", "a\n\0"s, {"a\n", "\0"s}},
        ChunkCase{"AfterAReturn", "a\r\0\n"s, {"a\r", "\0\n"s}},
        ChunkCase{"AtTheLimit", repeat('a', 999) + "\0b"s, {repeat('a', 999), "\0b"s}},
        // The NUL is one of the 999 characters of the chunk it opens.
        ChunkCase{"OpensALongLine", "\0"s + repeat('a', 1000), {"\0"s + repeat('a', 998), "aa"}}),
    [](const auto& info) { return info.param.name; });

// A temporary file holding the given bytes, open for reading from its start.
std::FILE* fileWith(const std::string& bytes) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return nullptr;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

std::string folded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// A file is read in large blocks; a CR LF pair or a NUL on either side of a
// block boundary is handled as anywhere else, and the chunks are the same as
// for the text held in memory.
TEST(FileLineReaderTest, ReadsAFileAsTextHeldInMemoryIsRead) {
  // Lines of 1500 characters, so that chunks of 999 fall across the boundaries too.
  std::string text;
  const auto padTo = [&text](std::size_t offset) {
    while (text.size() < offset) text += text.size() % 1500 == 1499 ? '\n' : 'x';
  };
  for (std::size_t boundary = 1 << 12; boundary <= 1 << 18; boundary <<= 1) {
    padTo(boundary - 1);
    text += "\r\n";  // the pair straddles the boundary
    padTo(boundary + boundary / 2 - 1);
    text += '\r';  // a lone return before a boundary
  }
  for (std::size_t offset : {3u << 16, (4u << 16) - 1, (5u << 16) - 500}) {
    padTo(offset);
    text += '\0';
  }
  text += "end\r\n";
  std::FILE* file = fileWith(text);
  ASSERT_NE(file, nullptr);
  SourceLineReader reader{file};
  EXPECT_TRUE(reader.readable());
  const Chunks chunks = chunksOf(reader);
  EXPECT_FALSE(reader.readFailed());
  std::fclose(file);

  EXPECT_EQ(chunks, chunksOf(text));
  std::string joined;
  for (const std::string& chunk : chunks) {
    ASSERT_FALSE(chunk.empty());
    EXPECT_LE(chunk.size(), 999u);
    EXPECT_EQ(chunk.find('\n'), chunk.back() == '\n' ? chunk.size() - 1 : std::string::npos);
    EXPECT_EQ(chunk.find('\0', 1), std::string::npos);
    joined += chunk;
  }
  EXPECT_EQ(joined, folded(text));
}

// The chunks worked out the plain way: CR LF pairs folded first, then a chunk
// ends after a newline, at its 999th character, or right before a NUL byte that
// does not open it.
Chunks plainChunks(const std::string& text) {
  Chunks chunks;
  std::string chunk;
  for (const char c : folded(text)) {
    if (c == '\0' && !chunk.empty()) chunks.push_back(std::exchange(chunk, {}));
    chunk += c;
    if (c == '\n' || chunk.size() == 999) chunks.push_back(std::exchange(chunk, {}));
  }
  if (!chunk.empty()) chunks.push_back(chunk);
  return chunks;
}

Chunks fileChunksOf(const std::string& text) {
  std::FILE* file = fileWith(text);
  if (file == nullptr) return {"no temporary file"};
  SourceLineReader reader{file};
  Chunks chunks = chunksOf(reader);
  if (reader.readFailed()) chunks.push_back("read failed");
  std::fclose(file);
  return chunks;
}

// Chunks are handed out where they stand in the block, so the bytes that need
// care are tried at every distance from a block's edges: lines of every length
// up to beyond the limit, with returns, pairs and NUL bytes among them.
TEST(FileLineReaderTest, ChunksAreThoseOfThePlainRulesAcrossBlocks) {
  std::mt19937 random(12);
  const char rare[] = {'\r', '\0', '\n'};
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    std::string text;
    while (text.size() < (3u << 16)) {
      const std::size_t length = random() % 1300;
      for (std::size_t i = 0; i < length; ++i) {
        text += random() % 40 == 0 ? rare[random() % 3] : 'a';
      }
      text += random() % 3 == 0 ? "\r\n" : "\n";
    }
    if (round % 2 == 1) text.pop_back();  // a last line with no newline
    if (round == 2) text[0] = '\0';
    const Chunks expected = plainChunks(text);
    EXPECT_EQ(chunksOf(text), expected);
    EXPECT_EQ(fileChunksOf(text), expected);
  }
}

// A file shorter than the usual block is read in a block of its own size, at
// least a few chunks long: files of every size near the smallest block and the
// usual one, with a CR LF pair and a NUL at the last bytes, give the chunks of
// the plain rules.
TEST(FileLineReaderTest, FilesOfEverySizeNearTheBlockSizesGiveThePlainChunks) {
  for (const std::size_t edge : {std::size_t{1} << 12, std::size_t{1} << 16}) {
    for (std::size_t size = edge - 4; size <= edge + 4; ++size) {
      SCOPED_TRACE(size);
      std::string text;
      while (text.size() < size) text += text.size() % 1200 == 1199 ? '\n' : 'a';
      text.replace(size - 4, 4, "\r\n\0b"s);
      EXPECT_EQ(fileChunksOf(text), plainChunks(text));
    }
  }
}

// The size told when the file is opened only sizes the first read: what is
// appended before the reader gets to it is read as well.
TEST(FileLineReaderTest, AFileThatGrowsAfterItWasOpenedIsReadToItsEnd) {
  char path[] = "/tmp/solvane-growing-XXXXXX";
  const int descriptor = mkstemp(path);
  ASSERT_GE(descriptor, 0);
  const std::string start = "$FUNC f() { } f;\n";
  ASSERT_EQ(write(descriptor, start.data(), start.size()), static_cast<ssize_t>(start.size()));
  std::FILE* file = std::fopen(path, "rb");
  ASSERT_NE(file, nullptr);
  SourceLineReader reader{file};
  std::string more;
  while (more.size() < 20000) more += "$SAY(\"" + std::to_string(more.size()) + "\");\r\n";
  ASSERT_EQ(write(descriptor, more.data(), more.size()), static_cast<ssize_t>(more.size()));
  close(descriptor);
  const Chunks chunks = chunksOf(reader);
  EXPECT_FALSE(reader.readFailed());
  std::fclose(file);
  std::filesystem::remove(path);
  EXPECT_EQ(chunks, plainChunks(start + more));
}

// The blocks of a reader, each checked for being whole chunks: for the first,
// a middle and the last byte of each chunk, chunkAt finds the plain chunk
// that holds it, where it stands in the block.
Chunks blockChunksOf(SourceLineReader& reader, const Chunks& plain) {
  Chunks chunks;
  for (std::string_view block = reader.nextBlock(); !block.empty(); block = reader.nextBlock()) {
    EXPECT_EQ(block.data()[block.size()], '\0');
    std::size_t start = 0;
    while (start < block.size()) {
      if (chunks.size() == plain.size()) {
        ADD_FAILURE() << "a block goes on after the last chunk";
        return chunks;
      }
      const std::string& expected = plain[chunks.size()];
      for (const std::size_t at :
           {start, start + expected.size() / 2, start + expected.size() - 1}) {
        const std::string_view chunk = reader.chunkAt(at);
        if (chunk != expected || chunk.data() != block.data() + start) {
          ADD_FAILURE() << "chunk " << chunks.size() << " at offset " << at;
          return chunks;
        }
      }
      chunks.push_back(expected);
      start += expected.size();
    }
    EXPECT_EQ(start, block.size()) << "a block ends inside a chunk";
  }
  if (reader.readFailed()) chunks.push_back("read failed");
  return chunks;
}

Chunks blockChunksOf(const std::string& text, bool fromFile) {
  const Chunks plain = plainChunks(text);
  if (!fromFile) {
    SourceLineReader reader{text};
    return blockChunksOf(reader, plain);
  }
  std::FILE* file = fileWith(text);
  if (file == nullptr) return {"no temporary file"};
  SourceLineReader reader{file};
  Chunks chunks = blockChunksOf(reader, plain);
  std::fclose(file);
  return chunks;
}

// Blocks hold whole chunks, also where a line is longer than what the file
// reader holds at once or a block boundary falls inside a CR LF pair.
TEST(BlockReaderTest, BlocksAreWholeChunksAndEachByteFindsItsChunk) {
  std::mt19937 random(7);
  const char rare[] = {'\r', '\0', '\n'};
  std::vector<std::string> texts = {"",
                                    "x",
                                    "a\r",
                                    "\0"s,
                                    "\0\0x"s,
                                    "ab\0\n\r\n"s,
                                    repeat('a', 999) + "\r\nz",
                                    repeat('q', 200000) + "\n",
                                    repeat('q', 3000) + "\0" + repeat('r', 70000)};
  for (int round = 0; round < 4; ++round) {
    std::string text;
    while (text.size() < (3u << 16)) {
      const std::size_t length = random() % (round == 3 ? 5000 : 1300);
      for (std::size_t i = 0; i < length; ++i) {
        text += random() % 40 == 0 ? rare[random() % 3] : 'a';
      }
      text += random() % 3 == 0 ? "\r\n" : "\n";
    }
    if (round % 2 == 1) text.pop_back();
    texts.push_back(text);
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    const Chunks expected = plainChunks(texts[i]);
    EXPECT_EQ(blockChunksOf(texts[i], false), expected);
    EXPECT_EQ(blockChunksOf(texts[i], true), expected);
  }
}

// The driver hands the compiler whole blocks; what it reports about a damaged
// source, and the chunk it shows, is what it reports when each chunk arrives
// on its own. The damage goes everywhere: a bad byte, a NUL byte or the end of
// the source at each position, with lines around the chunk limit.
TEST(BlockCompileTest, DamagedSourcesAreReportedAsChunkByChunk) {
  const std::string program = "$FUNC f(a, b) {\r\n  $VAR c;\n  c = \"" + repeat('s', 990) +
                              "\" + a;\n  $SAY(a, " + repeat('b', 1200) +
                              ");\n  $IF (a ==# 0x1F) { $RETURN c; };\n} f; // done\n";
  std::vector<std::string> sources;
  for (std::size_t at = 0; at <= program.size(); ++at) {
    sources.push_back(program.substr(0, at));
    sources.push_back(program.substr(0, at) + "`" + program.substr(at));
    sources.push_back(program.substr(0, at) + "\0"s + program.substr(at));
  }
  CompileOptions inBlocks;
  inBlocks.inBlocks = true;
  for (const std::string& source : sources) {
    const Compiled chunkByChunk = compile(source);
    const Compiled blocks = compile(source, inBlocks);
    ASSERT_EQ(blocks.status, chunkByChunk.status) << source;
    ASSERT_EQ(blocks.messages, chunkByChunk.messages) << source;
    ASSERT_EQ(blocks.words, chunkByChunk.words) << source;
  }
}

// The last chunk may end at the very end of a full block, or of the text.
TEST(FileLineReaderTest, LastChunkMayEndAtTheEndOfTheBlock) {
  for (const std::size_t size : {(1u << 16) - 1, 1u << 16, (1u << 16) + 1, 2u << 16}) {
    SCOPED_TRACE(size);
    std::string text;
    while (text.size() + 1000 < size) text += repeat('b', 499) + "\n";
    text += repeat('c', size - text.size());
    const Chunks expected = plainChunks(text);
    EXPECT_EQ(chunksOf(text), expected);
    EXPECT_EQ(fileChunksOf(text), expected);
  }
}

// A CR LF pair is folded where it stands in the block; the chunks after it
// and a text read again are not changed by that.
TEST(FileLineReaderTest, PairFoldedInPlaceLeavesTheRestAsItWas) {
  const std::string text = "a\r\nb\r\r\n\r\n\0\r\nc\r"s;
  const Chunks expected{"a\n", "b\r\n", "\n", "\0\n"s, "c\r"};
  EXPECT_EQ(plainChunks(text), expected);
  EXPECT_EQ(chunksOf(text), expected);
  EXPECT_EQ(fileChunksOf(text), expected);
  EXPECT_EQ(chunksOf(text), expected);
}

TEST(FileLineReaderTest, EmptyFileIsReadableAndEndsAtOnce) {
  std::FILE* file = fileWith("");
  ASSERT_NE(file, nullptr);
  SourceLineReader reader{file};
  EXPECT_TRUE(reader.readable());
  EXPECT_EQ(reader.readSourceLine(), nullptr);
  EXPECT_FALSE(reader.readFailed());
  std::fclose(file);
}

TEST(FileLineReaderTest, DirectoryIsNotReadable) {
  char path[] = "/tmp/solvane-reader-XXXXXX";
  ASSERT_NE(mkdtemp(path), nullptr);
  std::FILE* directory = std::fopen(path, "rb");
  if (directory == nullptr) {
    std::filesystem::remove(path);
    GTEST_SKIP() << "this system does not open directories as files";
  }
  SourceLineReader reader{directory};
  EXPECT_FALSE(reader.readable());
  EXPECT_EQ(reader.readSourceLine(), nullptr);
  EXPECT_TRUE(reader.readFailed());
  std::fclose(directory);
  std::filesystem::remove(path);
}

// A stream that delivers its bytes and then fails, as a device may.
struct FailingSource {
  std::string bytes;
  std::size_t position = 0;
};

ssize_t readFailing(void* cookie, char* buffer, std::size_t size) {
  auto* source = static_cast<FailingSource*>(cookie);
  if (source->position == source->bytes.size()) return -1;
  const std::size_t n = std::min(size, source->bytes.size() - source->position);
  std::memcpy(buffer, source->bytes.data() + source->position, n);
  source->position += n;
  return static_cast<ssize_t>(n);
}

std::FILE* failingFile(FailingSource& source) {
  cookie_io_functions_t functions{};
  functions.read = readFailing;
  return fopencookie(&source, "r", functions);
}

// After a read error the blocks stop where the chunks stop.
TEST(BlockReaderTest, BlocksStopAtTheChunkThatNeedsTheMissingBytes) {
  const struct {
    std::string bytes;
    Chunks chunks;
  } cases[] = {
      {"one\ntwo", {"one\n", "read failed"}},
      {"one\r", {"read failed"}},
      {repeat('a', 998) + "\r", {"read failed"}},
      {repeat('a', 999) + "\r", {repeat('a', 999), "read failed"}},
      {"ab\0cd"s, {"ab", "read failed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    FailingSource source{c.bytes};
    std::FILE* file = failingFile(source);
    ASSERT_NE(file, nullptr);
    SourceLineReader reader{file};
    EXPECT_EQ(blockChunksOf(reader, plainChunks(c.bytes)), c.chunks);
    std::fclose(file);
  }
}

TEST(FileLineReaderTest, ReadErrorIsToldFromTheEnd) {
  FailingSource source{"one\ntwo\n"};
  std::FILE* file = failingFile(source);
  ASSERT_NE(file, nullptr);
  SourceLineReader reader{file};
  EXPECT_TRUE(reader.readable());
  EXPECT_EQ(chunksOf(reader), (Chunks{"one\n", "two\n"}));
  EXPECT_TRUE(reader.readFailed());
  EXPECT_EQ(reader.readSourceLine(), nullptr);
  std::fclose(file);
}

// After a read error, the chunks that the bytes before it complete are still
// delivered; the first chunk that would need a byte after them fails the read.
TEST(FileLineReaderTest, ChunkThatNeedsTheMissingBytesFails) {
  const struct {
    const char* name;
    std::string bytes;
    Chunks before;
  } cases[] = {
      {"open line", "one\ntwo", {"one\n"}},
      {"return at the end", "one\r", {}},
      {"return after a pair", "a\r\nb\r", {"a\n"}},
      {"full chunk", repeat('a', 999), {repeat('a', 999)}},
      {"before a NUL", "ab\0cd"s, {"ab"}},
      {"NUL at the end", "ab\0"s, {"ab"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FailingSource source{c.bytes};
    std::FILE* file = failingFile(source);
    ASSERT_NE(file, nullptr);
    SourceLineReader reader{file};
    EXPECT_TRUE(reader.readable());
    EXPECT_EQ(chunksOf(reader), c.before);
    EXPECT_TRUE(reader.readFailed());
    std::fclose(file);
  }
}

TEST(FileLineReaderTest, FailureAtTheFirstReadMakesTheSourceUnreadable) {
  FailingSource source{""};
  std::FILE* file = failingFile(source);
  ASSERT_NE(file, nullptr);
  SourceLineReader reader{file};
  EXPECT_FALSE(reader.readable());
  std::fclose(file);
}

struct FatalExit : std::runtime_error {
  explicit FatalExit(int s) : std::runtime_error("fatal exit"), status(s) {}
  int status;
};

[[noreturn]] void throwFatalExit(int status, platform::ExitKind) {
  throw FatalExit(status);
}

// The driver's reader ends the run at a read error instead of letting the
// compiler take the source as ended there.
TEST(FileLineReaderTest, DriversReaderEndsTheRunAtAReadError) {
  FailingSource source{"one\n"};
  std::FILE* file = failingFile(source);
  ASSERT_NE(file, nullptr);
  SourceLineReader reader{file};
  SourceFileBlocks blocks(reader, "quest.varno");
  EXPECT_EQ(blocks.nextBlock(), "one\n");

  const platform::FatalExitHook previous = platform::setFatalExitHook(throwFatalExit);
  ::testing::internal::CaptureStderr();
  int status = -1;
  try {
    blocks.nextBlock();
  } catch (const FatalExit& exit) {
    status = exit.status;
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  platform::setFatalExitHook(previous);
  std::fclose(file);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "Cannot read input file quest.varno\n");
}

TEST(FileLineReaderTest, DriversReaderReturnsNothingAtTheEnd) {
  std::FILE* file = fileWith("last");
  ASSERT_NE(file, nullptr);
  SourceLineReader reader{file};
  SourceFileBlocks blocks(reader, "quest.varno");
  EXPECT_EQ(blocks.nextBlock(), "last");
  EXPECT_TRUE(blocks.nextBlock().empty());
  EXPECT_TRUE(blocks.nextBlock().empty());
  std::fclose(file);
}

}  // namespace
}  // namespace solvane::test
