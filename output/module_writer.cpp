#include "output/module_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace solvane {

ModuleWriter::~ModuleWriter() {
  // A writer that was never closed was abandoned on an error path: its buffered
  // bytes are dropped rather than completing a partial module.
  if (file_ != nullptr) std::fclose(file_);
}

bool ModuleWriter::open(const std::string& path) {
  if (file_ != nullptr) std::fclose(file_);
  path_ = path;
  used_ = 0;
  failed_ = false;
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return false;
  // This writer does its own buffering; an unbuffered stream reports a failed
  // write at the moment the buffer is handed over.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  return true;
}

void ModuleWriter::writeU32(uint32_t value) {
  // Composed byte by byte, so the file is little-endian whatever the host's order.
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(value),
      static_cast<unsigned char>(value >> 8),
      static_cast<unsigned char>(value >> 16),
      static_cast<unsigned char>(value >> 24),
  };
  writeBytes(bytes, sizeof bytes);
}

// On a little-endian host the words in memory are already the file's bytes.
void ModuleWriter::writeWords(std::span<const uint32_t> words) {
  if constexpr (std::endian::native == std::endian::little) {
    writeBytes(reinterpret_cast<const unsigned char*>(words.data()), words.size_bytes());
  } else {
    for (const uint32_t word : words) writeU32(word);
  }
}

void ModuleWriter::writeU16(uint16_t value) {
  const unsigned char bytes[2] = {static_cast<unsigned char>(value),
                                  static_cast<unsigned char>(value >> 8)};
  writeBytes(bytes, sizeof bytes);
}

// A text that does not fit the room left, or comes after a failure.
void ModuleWriter::writeCountedStringAcross(std::string_view text) {
  const std::size_t length = text.size();
  if (length < kShortLimit) {
    const unsigned char prefix = static_cast<unsigned char>(length);
    writeBytes(&prefix, 1);
  } else if (length < kMediumLimit) {
    writeBytes(&kLengthEscape, 1);
    writeU16(static_cast<uint16_t>(length));
  } else {
    writeBytes(&kLengthEscape, 1);
    writeU16(0xFFFF);
    writeU32(static_cast<uint32_t>(length));
  }
  writeBytes(reinterpret_cast<const unsigned char*>(text.data()), length);
}

// A piece that does not fit the room left, or comes after a failure.
void ModuleWriter::writeBytesAcross(const unsigned char* bytes, std::size_t size) {
  if (size == 0) return;
  // A piece as large as the buffer goes to the file straight from where it is,
  // after the bytes buffered before it.
  if (size >= kBufferSize) {
    if (flush() && std::fwrite(bytes, 1, size, file_) != size) failed_ = true;
    return;
  }
  while (size > 0 && !failed_) {
    if (used_ == kBufferSize && !flush()) return;
    const std::size_t chunk = std::min(size, kBufferSize - used_);
    std::memcpy(buffer_ + used_, bytes, chunk);
    used_ += chunk;
    bytes += chunk;
    size -= chunk;
  }
}

bool ModuleWriter::flush() {
  if (failed_ || file_ == nullptr) return false;
  if (used_ > 0 && std::fwrite(buffer_, 1, used_, file_) != used_) {
    failed_ = true;
    return false;
  }
  used_ = 0;
  return true;
}

bool ModuleWriter::close() {
  if (file_ == nullptr) return !failed_;
  const bool flushed = flush();
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed) failed_ = true;
  return flushed && closed;
}

void ModuleWriter::truncate() {
  used_ = 0;
  if (file_ != nullptr) {
    platform::closeEmptied(file_);
    file_ = nullptr;
    return;
  }
  // A file whose close failed is found again by its name. Only a regular file can
  // be emptied; a device such as /dev/full cannot, and a file that has vanished
  // is not created again.
  std::error_code error;
  if (std::filesystem::is_regular_file(path_, error)) std::filesystem::resize_file(path_, 0, error);
}

}  // namespace solvane
