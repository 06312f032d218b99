// The LineReader over a source: the next chunk of at most 999 characters,
// ending after a newline, as in a 1000-byte line buffer. The source is read as text in
// the same way on every platform: each CR LF pair is one newline, folded before
// the text is cut into chunks. A chunk also ends right before a NUL byte, so that
// the NUL is the first byte of the next chunk, where the compiler sees it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "lexer/input_source.h"

namespace solvane {

// The source is read in large blocks, and the chunks are cut from a block with
// one search for the newline each: the carriage returns and NUL bytes, which
// need care, are searched once for the rest of the block and remembered. A
// chunk is handed out where it stands in the block, ended by a 0 written over
// the byte after it, which the next call puts back; a CR LF pair that ends a
// chunk is folded where it stands too, as the pair is read only once.
//
// Invariant: position_ <= end_ <= block_.size(); [position_, end_) is read but
// not yet cut, except that the byte at coveredAt_ holds the 0 that ends the
// chunk handed out last while covered_ is set. nextReturn_ and nextNul_ are
// each either below position_ (not known) or the first position at or after
// position_ holding that byte, or end_ when the block holds none there. While
// the file may give more, the block holds a whole chunk and the byte after it
// from position_ on.
class SourceLineReader {
 public:
  static constexpr std::size_t kLineBufferSize = 1000;

  // Reads from an open file, which the reader does not close.
  explicit SourceLineReader(std::FILE* file);
  // Serves text held in memory.
  explicit SourceLineReader(std::string text);
  SourceLineReader(const SourceLineReader&) = delete;
  SourceLineReader& operator=(const SourceLineReader&) = delete;

  // False when the source cannot be read at all, such as a directory.
  bool readable();
  // The next chunk, valid until the next call; nullptr at the end of the source
  // or after a read error.
  const char* readSourceLine();
  bool readFailed() const { return failed_; }

 private:
  // Puts back the byte that the last chunk's 0 covers, then keeps the unread
  // bytes and reads more behind them, unless the block holds a chunk and the
  // byte after it already or the file has given all it has.
  void refill() {
    if (covered_) {
      block_[coveredAt_] = coveredByte_;
      covered_ = false;
    }
    if (!fileEnded_ && end_ - position_ < kLineBufferSize) readMore();
  }
  void readMore();
  // The position of the first `byte` at or after position_, or end_ if none.
  std::size_t find(char byte) const;
  // The same, searched only when `known` lies behind position_.
  std::size_t next(char byte, std::size_t& known);
  // Hands out the chunk from `start` to `cut`, and goes on at `next`.
  const char* cutChunk(std::size_t start, std::size_t cut, std::size_t next);
  // Marks the source as failed, for good; returns the null chunk.
  const char* fail();

  std::FILE* file_ = nullptr;
  std::string block_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  std::size_t nextReturn_ = 0;
  std::size_t nextNul_ = 0;
  bool fileEnded_ = true;  // nothing more to read: the end, or a read error
  bool readError_ = false;
  bool failed_ = false;
  // The end of the block, or of a text held in memory, may be covered too:
  // the string's own terminator is a 0 already.
  bool covered_ = false;
  std::size_t coveredAt_ = 0;
  char coveredByte_ = '\0';
};

// The driver's LineReader over a source file: the chunks of `reader`. A read
// error ends the run at once with "Cannot read input file %s\n" and status 1, so
// that a source cut short is never compiled as if it had ended.
LineReader makeReadSourceLine(SourceLineReader& reader, std::string path);

}  // namespace solvane
