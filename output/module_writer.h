// moduleWriter: the buffered binary writer through which every byte of a module
// file passes. It offers the format's two primitives: a little-endian 32-bit value
// and a counted string.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace solvane {

class ModuleWriter {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 16;

  ModuleWriter() = default;
  ~ModuleWriter();
  ModuleWriter(const ModuleWriter&) = delete;
  ModuleWriter& operator=(const ModuleWriter&) = delete;

  // Creates or truncates the file for binary writing; false if it cannot.
  bool open(const std::string& path);
  void writeU32(uint32_t value);
  // Each word as writeU32 writes it, handed to the file in large writes.
  void writeWords(std::span<const uint32_t> words);
  // A text of 1 to kShortLimit - 1 bytes, as nearly every constant and name
  // is, goes into the buffer with its one-byte length at once.
  void writeCountedString(std::string_view text) {
    const std::size_t size = text.size();
    if (size - 1 < kShortLimit - 1 && size < kBufferSize - used_ && !failed_) {
      buffer_[used_] = static_cast<unsigned char>(size);
      std::memcpy(buffer_ + used_ + 1, text.data(), size);
      used_ += size + 1;
      return;
    }
    writeCountedStringAcross(text);
  }
  // Hands the buffered bytes to the file at once, so that a failure shows before
  // anything else is written; false once any write has failed.
  bool flush();
  // Writes the buffered bytes and closes the file; false once any write or the
  // close itself has failed.
  bool close();
  // Empties the file again after a failure, so no partial module is left. It
  // allocates nothing while the file is open, so it serves when memory has run out.
  void truncate();

  bool isOpen() const { return file_ != nullptr; }
  // A failed write stays failed: the writes after it are dropped.
  bool failed() const { return failed_; }

 private:
  // Most pieces fit the room left in the buffer and are copied at once.
  void writeBytes(const unsigned char* bytes, std::size_t size) {
    if (size != 0 && size <= kBufferSize - used_ && !failed_) {
      std::memcpy(buffer_ + used_, bytes, size);
      used_ += size;
      return;
    }
    writeBytesAcross(bytes, size);
  }
  void writeBytesAcross(const unsigned char* bytes, std::size_t size);
  void writeCountedStringAcross(std::string_view text);

  // Length prefixes of a counted string: one byte below kShortLimit, the escape
  // byte and a 16-bit length below kMediumLimit, else the escape, 0xFFFF and a
  // 32-bit length.
  static constexpr std::size_t kShortLimit = 0xFF;
  static constexpr std::size_t kMediumLimit = 0xFFFE;
  static constexpr unsigned char kLengthEscape = 0xFF;
  void writeU16(uint16_t value);

  std::FILE* file_ = nullptr;
  std::string path_;
  unsigned char buffer_[kBufferSize];
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace solvane
