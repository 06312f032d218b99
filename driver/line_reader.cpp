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

// The length of the run of bytes that need no care: a newline ends a chunk, a
// carriage return may fold into the newline after it, and a NUL byte starts a
// chunk of its own. Each search runs at the speed of memchr.
std::size_t plainRun(const char* run, std::size_t available) {
  std::size_t plain = available;
  for (const char special : {'\n', '\r', '\0'}) {
    if (const void* found = std::memchr(run, special, plain)) {
      plain = static_cast<std::size_t>(static_cast<const char*>(found) - run);
    }
  }
  return plain;
}

}  // namespace

SourceLineReader::SourceLineReader(std::FILE* file) : file_(file) {}

SourceLineReader::SourceLineReader(std::string text) : block_(std::move(text)) {}

bool SourceLineReader::refill() {
  if (file_ == nullptr) return false;
  block_.resize(kBlockSize);
  const std::size_t got = std::fread(block_.data(), 1, kBlockSize, file_);
  block_.resize(got);
  position_ = 0;
  if (got == 0 && std::ferror(file_)) failed_ = true;
  return got > 0;
}

int SourceLineReader::peek() {
  if (position_ == block_.size() && (failed_ || !refill())) return -1;
  return static_cast<unsigned char>(block_[position_]);
}

bool SourceLineReader::readable() {
  peek();
  return !failed_;
}

// Bytes that need care are found first; the runs between them are copied whole.
const char* SourceLineReader::readSourceLine() {
  std::size_t length = 0;
  while (length < kChunkLimit && peek() >= 0) {
    const char* run = block_.data() + position_;
    const std::size_t available = std::min(block_.size() - position_, kChunkLimit - length);
    const std::size_t plain = plainRun(run, available);
    std::memcpy(lineBuffer_ + length, run, plain);
    length += plain;
    position_ += plain;
    if (plain == available) continue;

    char c = run[plain];
    // A NUL byte may only open a chunk.
    if (c == '\0' && length > 0) break;
    ++position_;
    if (c == '\r' && peek() == '\n') {
      c = '\n';
      ++position_;
    }
    lineBuffer_[length++] = c;
    if (c == '\n') break;
  }
  if (failed_ || length == 0) return nullptr;
  lineBuffer_[length] = '\0';
  return lineBuffer_;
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
