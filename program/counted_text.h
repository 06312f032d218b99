// A CountedText: a stored text known by one pointer, with its length in the four
// bytes in front of its first byte. The symbol tables and the constant pool keep
// every name and text this way, so that each reference costs a pointer rather
// than a pointer and a length.
//
// Invariant: a non-empty handle points just past a 32-bit word that holds the
// text's length, and the text is followed by a zero byte; the bytes live as long
// as the store that made them. The word is read and written byte-wise, so texts
// are packed without alignment.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

namespace solvane {

class CountedText {
 public:
  static constexpr std::size_t kLengthBytes = sizeof(uint32_t);

  // The bytes a text of this length takes in a store, its length word included.
  // A text too long for the word cannot be stored, like one too large for memory.
  static std::size_t storedSize(std::size_t length) {
    if (length > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
    return kLengthBytes + length + 1;
  }

  CountedText() = default;  // the empty text, with no bytes at all

  // Lays out `text` at `place`, which has storedSize(text.size()) bytes.
  static CountedText store(void* place, std::string_view text) {
    const auto length = static_cast<uint32_t>(text.size());
    std::memcpy(place, &length, sizeof length);
    char* bytes = static_cast<char*>(place) + sizeof length;
    if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = '\0';
    return CountedText(bytes);
  }
  // The handle that store returned, found again from the first byte of the text.
  static CountedText at(const char* bytes) { return CountedText(bytes); }

  const char* data() const { return bytes_; }
  std::size_t size() const { return bytes_ == nullptr ? 0 : storedLength(); }
  bool empty() const { return size() == 0; }

  // The empty handle views no bytes, but through an address that is not null,
  // as a copy of its text may be asked for.
  operator std::string_view() const { return {bytes_ != nullptr ? bytes_ : "", size()}; }
  friend bool operator==(CountedText text, std::string_view other) {
    return std::string_view(text) == other;
  }

 private:
  explicit CountedText(const char* bytes) : bytes_(bytes) {}
  uint32_t storedLength() const {
    uint32_t length;
    std::memcpy(&length, bytes_ - sizeof length, sizeof length);
    return length;
  }

  const char* bytes_ = nullptr;
};

}  // namespace solvane
