#include "output/text_buffer.h"

#include <algorithm>
#include <utility>

namespace solvane {

namespace {

constexpr std::size_t kSmallestBlock = 256;

}  // namespace

// Doubles the block at least, so that appending n bytes one by one costs O(n).
void TextBuffer::grow(std::size_t bytes) {
  const std::size_t used = size();
  const std::size_t capacity = static_cast<std::size_t>(limit_ - block_.get());
  const std::size_t wanted = std::max({kSmallestBlock, 2 * capacity, used + bytes});
  std::unique_ptr<char[]> block(new char[wanted]);
  if (used > 0) std::memcpy(block.get(), block_.get(), used);
  block_ = std::move(block);
  end_ = block_.get() + used;
  limit_ = block_.get() + wanted;
}

}  // namespace solvane
