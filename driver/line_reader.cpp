#include "driver/line_reader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "platform/platform.h"

namespace solvane {

namespace {

constexpr std::size_t kBlockSize = 1 << 16;
// The smallest block, which holds several chunks of the longest.
constexpr std::size_t kSmallestBlock = 1 << 12;
constexpr std::size_t kChunkLimit = SourceLineReader::kLineBufferSize - 1;
constexpr std::size_t kNone = std::string::npos;
constexpr const char* kCannotReadInput = "Cannot read input file %s\n";

// The position of the first `byte` in [from, to) of `text`, or `to` if none.
std::size_t findIn(const char* text, std::size_t from, std::size_t to, char byte) {
  const void* found = std::memchr(text + from, byte, to - from);
  return found == nullptr ? to : static_cast<std::size_t>(static_cast<const char*>(found) - text);
}

// A file shorter than a block is read in one block of its size and one byte
// more, so that the first read already tells the end: a small script then
// takes the memory it needs, not a whole block.
std::size_t blockSizeFor(std::FILE* file) {
  const std::optional<uint64_t> size = platform::regularFileSize(file);
  if (!size || *size >= kBlockSize) return kBlockSize;
  return std::max(static_cast<std::size_t>(*size) + 1, kSmallestBlock);
}

}  // namespace

MemoryFile::MemoryFile(std::string_view bytes)
    : file_(fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r")) {
  if (file_ == nullptr) throw std::bad_alloc();
}

MemoryFile::~MemoryFile() {
  std::fclose(file_);
}

// One byte more than a block, for the 0 after the last chunk.
SourceLineReader::SourceLineReader(std::FILE* file)
    : file_(file),
      blockSize_(blockSizeFor(file)),
      buffer_(blockSize_ + 1, '\0'),
      fileEnded_(false) {}

// The string's own terminator is the byte after the last chunk.
SourceLineReader::SourceLineReader(std::string text)
    : buffer_(std::move(text)), end_(buffer_.size()) {
  foldPairs(0);
  buffer_.resize(end_);
}

// A short read means the end of the file or a read error; either way nothing
// more is asked of the file. What was read before an error is still handed
// out, up to the first chunk that would need the bytes that are missing.
void SourceLineReader::readMore() {
  const std::size_t kept = end_ - blockEnd_;
  std::memmove(buffer_.data(), buffer_.data() + blockEnd_, kept);
  settled_ -= blockEnd_;
  end_ = kept;
  blockStart_ = chunkStart_ = blockEnd_ = 0;
  const std::size_t got = std::fread(buffer_.data() + kept, 1, blockSize_ - kept, file_);
  end_ += got;
  if (got < blockSize_ - kept) {
    fileEnded_ = true;
    readError_ = std::ferror(file_) != 0;
  }
  foldPairs(settled_);
}

// Drops the carriage return of each CR LF pair in [from, end_) and moves the
// rest up behind; a return at the very end waits for the byte after it, and
// waits for good when a read error keeps that byte away.
void SourceLineReader::foldPairs(std::size_t from) {
  char* const text = buffer_.data();
  const std::size_t last = !allThere() && end_ > from && text[end_ - 1] == '\r' ? end_ - 1 : end_;
  std::size_t read = from;
  std::size_t write = from;
  for (;;) {
    const std::size_t run = findIn(text, read, last, '\r');
    if (write != read) std::memmove(text + write, text + read, run - read);
    write += run - read;
    read = run;
    if (read == last) break;
    if (read + 1 < end_ && text[read + 1] == '\n') {
      ++read;
      continue;
    }
    text[write++] = text[read++];
  }
  if (last != end_) text[write] = text[last];
  settled_ = write;
  end_ = write + (end_ - last);
}

// A chunk ends after a newline, at its 999th character, or right before a NUL
// byte that does not open it.
std::size_t SourceLineReader::chunkEnd(std::size_t start, std::size_t settled,
                                       bool allThere) const {
  const char* const text = buffer_.data();
  const std::size_t limit = start + kChunkLimit;
  const std::size_t stop = std::min(limit, settled);
  const std::size_t from = text[start] == '\0' ? start + 1 : start;
  const std::size_t newline = findIn(text, from, stop, '\n');
  const std::size_t end = newline == stop ? stop : newline + 1;
  const std::size_t nul = findIn(text, from, end, '\0');
  if (nul != end) return nul;
  if (newline != stop || end == limit || allThere) return end;
  return kNone;
}

// Up to the last newline, which is the quick way to whole chunks; a line longer
// than the bytes read is cut chunk by chunk.
std::size_t SourceLineReader::blockCut() const {
  if (blockEnd_ == settled_) return kNone;
  if (allThere()) return settled_;
  const std::string_view unread(buffer_.data() + blockEnd_, settled_ - blockEnd_);
  if (const std::size_t newline = unread.rfind('\n'); newline != std::string_view::npos) {
    return blockEnd_ + newline + 1;
  }
  std::size_t cut = kNone;
  for (std::size_t start = blockEnd_; start < settled_;) {
    const std::size_t end = chunkEnd(start, settled_, false);
    if (end == kNone) break;
    cut = start = end;
  }
  return cut;
}

// At the end of what was read, a read error tells the end from a failure.
bool SourceLineReader::takeBlock() {
  uncover();
  blockStart_ = chunkStart_ = blockEnd_;
  std::size_t cut = blockCut();
  while (cut == kNone && !fileEnded_) {
    readMore();
    cut = blockCut();
  }
  if (cut == kNone) {
    failed_ = readError_;
    return false;
  }
  blockEnd_ = cut;
  cover(blockEnd_);
  return true;
}

void SourceLineReader::cover(std::size_t at) {
  uncover();
  coveredAt_ = at;
  coveredByte_ = buffer_[at];
  buffer_[at] = '\0';
  covered_ = true;
}

void SourceLineReader::uncover() {
  if (covered_) buffer_[coveredAt_] = coveredByte_;
  covered_ = false;
}

bool SourceLineReader::readable() {
  if (!fileEnded_ && end_ == blockEnd_) readMore();
  return !(readError_ && end_ == blockEnd_);
}

const char* SourceLineReader::readSourceLine() {
  if (failed_) return nullptr;
  uncover();
  if (chunkStart_ == blockEnd_ && !takeBlock()) return nullptr;
  const std::size_t end = chunkEnd(chunkStart_, blockEnd_, true);
  cover(end);
  return buffer_.data() + std::exchange(chunkStart_, end);
}

std::string_view SourceLineReader::nextBlock() {
  if (failed_ || !takeBlock()) return {};
  return {buffer_.data() + blockStart_, blockEnd_ - blockStart_};
}

// Every line begins a chunk, so the chunks are counted from the line's start.
std::string_view SourceLineReader::chunkAt(std::size_t offset) const {
  if (blockStart_ == blockEnd_) return {};
  const std::size_t at = std::min(blockStart_ + offset, blockEnd_ - 1);
  const std::string_view before(buffer_.data() + blockStart_, at - blockStart_);
  const std::size_t newline = before.rfind('\n');
  std::size_t start = newline == std::string_view::npos ? blockStart_ : blockStart_ + newline + 1;
  for (;;) {
    const std::size_t end = chunkEnd(start, blockEnd_, true);
    if (at < end) return {buffer_.data() + start, end - start};
    start = end;
  }
}

std::string_view SourceFileBlocks::nextBlock() {
  const std::string_view block = reader_.nextBlock();
  if (block.empty() && reader_.readFailed()) {
    std::fprintf(stderr, kCannotReadInput, path_.c_str());
    platform::fatalExit(1);
  }
  return block;
}

}  // namespace solvane
