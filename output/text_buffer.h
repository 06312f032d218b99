// TextBuffer: text formatted by hand at the end of one growing block of bytes,
// so that a writer can assemble many lines and hand them on in one piece.
//
// Invariant: block_ <= end_ <= limit_, and [block_, end_) is the text appended
// since the last clear. The block moves only when reserve finds too little room,
// so a pointer that reserve returned stays valid until the next append.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace solvane {

class TextBuffer {
 public:
  TextBuffer() = default;
  explicit TextBuffer(std::size_t capacity) { grow(capacity); }
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  // Room for at least `bytes` more bytes after the text; the caller writes
  // there and then says with commit where the text now ends.
  char* reserve(std::size_t bytes) {
    if (static_cast<std::size_t>(limit_ - end_) < bytes) grow(bytes);
    return end_;
  }
  void commit(char* newEnd) { end_ = newEnd; }

  void append(std::string_view text) {
    char* at = reserve(text.size());
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    end_ = at + text.size();
  }
  void append(char c) { *reserve(1) = c, ++end_; }

  std::string_view text() const { return {block_.get(), size()}; }
  std::size_t size() const { return static_cast<std::size_t>(end_ - block_.get()); }
  void clear() { end_ = block_.get(); }

 private:
  void grow(std::size_t bytes);

  std::unique_ptr<char[]> block_;
  char* end_ = nullptr;
  char* limit_ = nullptr;
};

}  // namespace solvane
