#include "driver/line_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/platform.h"

namespace solvane {

namespace {

constexpr std::size_t kBlockSize = 1 << 16;
constexpr std::size_t kChunkLimit = SourceLineReader::kLineBufferSize - 1;
constexpr const char* kCannotReadInput = "Cannot read input file %s\n";

}  // namespace

SourceLineReader::SourceLineReader(std::FILE* file)
    : file_(file), block_(kBlockSize, '\0'), fileEnded_(false) {}

SourceLineReader::SourceLineReader(std::string text)
    : block_(std::move(text)), end_(block_.size()), nextReturn_(find('\r')), nextNul_(find('\0')) {}

// A short read means the end of the file or a read error; either way nothing
// more is asked of the file. What was read before an error is still cut into
// chunks, up to the first chunk that would need the bytes that are missing.
void SourceLineReader::readMore() {
  const std::size_t kept = end_ - position_;
  std::memmove(block_.data(), block_.data() + position_, kept);
  position_ = 0;
  const std::size_t got = std::fread(block_.data() + kept, 1, kBlockSize - kept, file_);
  end_ = kept + got;
  if (got < kBlockSize - kept) {
    fileEnded_ = true;
    readError_ = std::ferror(file_) != 0;
  }
  nextReturn_ = find('\r');
  nextNul_ = find('\0');
}

std::size_t SourceLineReader::find(char byte) const {
  const void* found = std::memchr(block_.data() + position_, byte, end_ - position_);
  return found == nullptr ? end_ : static_cast<const char*>(found) - block_.data();
}

std::size_t SourceLineReader::next(char byte, std::size_t& known) {
  if (known < position_) known = find(byte);
  return known;
}

const char* SourceLineReader::fail() {
  failed_ = true;
  return nullptr;
}

bool SourceLineReader::readable() {
  refill();
  return !(readError_ && position_ == end_);
}

// Each step searches only for the newline, up to the first byte that needs
// care: a newline ends the chunk after it, the 999th character ends it, a NUL
// byte ends it unless it opens it, and a carriage return folds into the newline
// after it or is kept as it is.
const char* SourceLineReader::readSourceLine() {
  if (failed_) return nullptr;
  refill();
  const std::size_t start = position_;
  // At the end of what was read, a read error tells the end from a failure.
  if (start == end_) return readError_ ? fail() : nullptr;
  const char* const block = block_.data();
  const std::size_t limit = std::min(end_, start + kChunkLimit);
  // A NUL byte opening the chunk is one of its characters.
  position_ = block[start] == '\0' ? start + 1 : start;
  for (;;) {
    const std::size_t stop = std::min({next('\r', nextReturn_), next('\0', nextNul_), limit});
    const char* run = block + position_;
    if (const void* newline = std::memchr(run, '\n', stop - position_)) {
      const std::size_t cut = static_cast<const char*>(newline) - block + 1;
      return cutChunk(start, cut, cut);
    }
    if (stop == limit) {
      // Cut short by the end of what was read: after a read error, the rest of
      // the chunk is missing.
      if (stop == end_ && stop - start < kChunkLimit && readError_) return fail();
      return cutChunk(start, stop, stop);
    }
    if (block[stop] == '\0') return cutChunk(start, stop, stop);
    const std::size_t after = stop + 1;
    if (after == end_ && readError_) return fail();
    if (after < end_ && block[after] == '\n') {
      block_[stop] = '\n';
      return cutChunk(start, after, after + 1);
    }
    position_ = after;
  }
}

const char* SourceLineReader::cutChunk(std::size_t start, std::size_t cut, std::size_t next) {
  coveredAt_ = cut;
  coveredByte_ = block_[cut];
  covered_ = true;
  block_[cut] = '\0';
  position_ = next;
  return block_.data() + start;
}

LineReader makeReadSourceLine(SourceLineReader& reader, std::string path) {
  return [&reader, path = std::move(path)](int) {
    const char* chunk = reader.readSourceLine();
    if (chunk == nullptr && reader.readFailed()) {
      std::fprintf(stderr, kCannotReadInput, path.c_str());
      platform::fatalExit(1);
    }
    return chunk;
  };
}

}  // namespace solvane
