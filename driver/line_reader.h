// The LineReader over a source: the next chunk of at most 999 characters in a
// 1000-byte line buffer, ending after a newline. The source is read as text in
// the same way on every platform: each CR LF pair is one newline, folded before
// the text is cut into chunks. A chunk also ends right before a NUL byte, so that
// the NUL is the first byte of the next chunk, where the compiler sees it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "lexer/input_source.h"

namespace solvane {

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
  // The next byte without taking it, or -1 at the end or on an error.
  int peek();
  bool refill();

  std::FILE* file_ = nullptr;
  std::string block_;  // bytes read but not yet cut into chunks
  std::size_t position_ = 0;
  bool failed_ = false;
  char lineBuffer_[kLineBufferSize];
};

// The driver's LineReader over a source file: the chunks of `reader`. A read
// error ends the run at once with "Cannot read input file %s\n" and status 1, so
// that a source cut short is never compiled as if it had ended.
LineReader makeReadSourceLine(SourceLineReader& reader, std::string path);

}  // namespace solvane
