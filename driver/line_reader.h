// The reader over a source: chunks of at most 999 characters, ending after a
// newline, as in a 1000-byte line buffer. The source is read as text in the same
// way on every platform: each CR LF pair is one newline, folded before the text
// is cut into chunks. A chunk also ends right before a NUL byte, so that the NUL
// is the first byte of the next chunk, where the compiler sees it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "lexer/line_reader.h"

namespace solvane {

// Bytes held in memory as a file open for reading, which the bytes must
// outlive: a reader over it cuts them into blocks as it would a file's, so that
// a text in memory is compiled without a copy of it all.
class MemoryFile {
 public:
  // Throws std::bad_alloc when the stream cannot be made, which is for want of
  // memory.
  explicit MemoryFile(std::string_view bytes);
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  std::FILE* get() const { return file_; }

 private:
  std::FILE* file_;
};

// The source is read in large blocks, folded as it arrives, and handed out in
// blocks of whole chunks: up to the last newline that the bytes read hold, or
// up to the last chunk that they settle when a line is longer than that. Where
// the chunks of a block end is worked out only when it is asked for: one at a
// time by readSourceLine, or the one that holds a byte by chunkAt.
//
// Invariant: blockStart_ <= chunkStart_ <= blockEnd_ <= settled_ <= end_ <=
// the buffer's size less one. [blockStart_, blockEnd_) is the block handed out
// last, whole chunks of folded text; [blockEnd_, settled_) is folded text not
// yet handed out; [settled_, end_) is a carriage return whose pair cannot be
// told yet, or nothing. The byte at coveredAt_ holds a 0 while covered_, and
// coveredByte_ is what it held.
class SourceLineReader final : public ChunkBlockReader {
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
  // The blocks, for a reader that is not also read by readSourceLine; empty at
  // the end of the source or after a read error.
  std::string_view nextBlock() override;
  std::string_view chunkAt(std::size_t offset) const override;
  bool readFailed() const { return failed_; }

 private:
  void readMore();
  void foldPairs(std::size_t from);
  // The end of the chunk that begins at `start`, or npos when the text settled
  // so far does not tell it; `allThere` when no byte is to come after it.
  std::size_t chunkEnd(std::size_t start, std::size_t settled, bool allThere) const;
  // Where the next block ends, or npos when no whole chunk is settled.
  std::size_t blockCut() const;
  // Hands out the next block, or fails; false at the end.
  bool takeBlock();
  void cover(std::size_t at);
  void uncover();
  // No byte is to come after those read: the end of the file, without an error.
  bool allThere() const { return fileEnded_ && !readError_; }

  std::FILE* file_ = nullptr;
  std::size_t blockSize_ = 0;  // the most bytes a read of the file asks for
  std::string buffer_;
  std::size_t blockStart_ = 0;
  std::size_t chunkStart_ = 0;
  std::size_t blockEnd_ = 0;
  std::size_t settled_ = 0;
  std::size_t end_ = 0;
  bool fileEnded_ = true;  // nothing more to read: the end, or a read error
  bool readError_ = false;
  bool failed_ = false;
  bool covered_ = false;
  std::size_t coveredAt_ = 0;
  char coveredByte_ = '\0';
};

// The driver's reader over a source file: the blocks of `reader`. A read error
// ends the run at once with "Cannot read input file %s\n" and status 1, so that
// a source cut short is never compiled as if it had ended.
class SourceFileBlocks final : public ChunkBlockReader {
 public:
  SourceFileBlocks(SourceLineReader& reader, std::string path)
      : reader_(reader), path_(std::move(path)) {}
  std::string_view nextBlock() override;
  std::string_view chunkAt(std::size_t offset) const override { return reader_.chunkAt(offset); }

 private:
  SourceLineReader& reader_;
  std::string path_;
};

}  // namespace solvane
