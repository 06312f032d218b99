// Where the INPUT_SOURCE takes its chunks from. A chunk is a piece of the source
// of at most a line, as the reader cuts it; a diagnostic shows the chunk that the
// tokenizer stands in. Chunks arrive in blocks: a reader that cuts chunks one at
// a time hands out each as a block of its own, and a reader that holds many of
// them in one piece of memory hands them all out at once, so that the tokenizer
// reads through them without stopping at each chunk end.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace solvane {

// A reader that holds whole chunks one after another in one block of text.
class ChunkBlockReader {
 public:
  // The next block, never empty, followed by a 0 that is none of its bytes, so
  // that every 0 inside it is a NUL byte of the source; such a byte always opens
  // a chunk. Valid until the next call; empty at the end of input.
  virtual std::string_view nextBlock() = 0;
  // The chunk of the block handed out last that holds the byte at `offset`.
  virtual std::string_view chunkAt(std::size_t offset) const = 0;

 protected:
  ~ChunkBlockReader() = default;
};

// Either a function that returns the next chunk, NUL-terminated, or null at the
// end of input (its argument is always 0; a chunk may begin with a NUL byte that
// stands for a NUL of the source, and then its text goes on after that first
// byte up to the next NUL), or a ChunkBlockReader, which it only refers to.
class LineReader {
 public:
  LineReader() = default;
  LineReader(std::nullptr_t) {}
  LineReader(ChunkBlockReader& blocks) : blocks_(&blocks) {}
  template <typename Function>
  requires std::is_invocable_r_v<const char*, Function&, int> LineReader(Function function)
      : chunks_(std::move(function)) {}

  explicit operator bool() const { return blocks_ != nullptr || chunks_ != nullptr; }
  // The next block: a chunk that a function returns is a block of its own.
  std::string_view nextBlock();
  // The chunk of the block handed out last that holds the byte at `offset`.
  std::string_view chunkAt(std::size_t offset) const;

 private:
  std::function<const char*(int)> chunks_;
  ChunkBlockReader* blocks_ = nullptr;
  std::string_view chunk_;  // the chunk that chunks_ returned last
};

}  // namespace solvane
