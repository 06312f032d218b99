#include "driver/line_reader.h"

#include <utility>

namespace solvane {

namespace {

constexpr std::size_t kBlockSize = 1 << 16;
constexpr std::size_t kChunkLimit = SourceLineReader::kLineBufferSize - 1;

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

const char* SourceLineReader::readSourceLine() {
  std::size_t length = 0;
  while (length < kChunkLimit) {
    int c = peek();
    if (c < 0) break;
    // A NUL byte may only open a chunk.
    if (c == 0 && length > 0) break;
    ++position_;
    if (c == '\r' && peek() == '\n') {
      c = '\n';
      ++position_;
    }
    lineBuffer_[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (failed_ || length == 0) return nullptr;
  lineBuffer_[length] = '\0';
  return lineBuffer_;
}

}  // namespace solvane
