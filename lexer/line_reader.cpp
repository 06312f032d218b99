#include "lexer/line_reader.h"

#include <cstring>

namespace solvane {

std::string_view LineReader::nextBlock() {
  if (blocks_ != nullptr) return blocks_->nextBlock();
  const char* const chunk = chunks_(0);
  if (chunk == nullptr) return chunk_ = {};
  // A 0 that opens the chunk is a NUL byte of the source, and the text goes on.
  const std::size_t size = chunk[0] == '\0' ? 1 + std::strlen(chunk + 1) : std::strlen(chunk);
  return chunk_ = {chunk, size};
}

std::string_view LineReader::chunkAt(std::size_t offset) const {
  return blocks_ != nullptr ? blocks_->chunkAt(offset) : chunk_;
}

}  // namespace solvane
