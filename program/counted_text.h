// A CountedText: a stored text known by one pointer, with its length in the four
// bytes in front of its first byte. The symbol tables and the constant pool keep
// every name and text this way, so that each reference costs a pointer rather
// than a pointer and a length.
//
// Invariant: a non-empty handle points just past a 32-bit word whose low 31 bits
// are the text's length (the top bit is the store's own) and the text is
// followed by a zero byte; the bytes live as long as the store that made them.
// The word is read and written byte-wise, so texts are packed without alignment.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace solvane {

class CountedText {
 public:
  static constexpr uint32_t kLengthMask = 0x7FFFFFFF;
  // The bytes a text of this length takes in a store, its length word included.
  static constexpr std::size_t storedSize(std::size_t length) {
    return sizeof(uint32_t) + length + 1;
  }

  CountedText() = default;  // the empty text, with no bytes at all

  // Lays out `text` at `place`, which has storedSize(text.size()) bytes, with
  // `flag` in the top bit of the length word.
  static CountedText store(void* place, std::string_view text, bool flag = false) {
    const uint32_t word = static_cast<uint32_t>(text.size()) | (flag ? ~kLengthMask : 0);
    std::memcpy(place, &word, sizeof word);
    char* bytes = static_cast<char*>(place) + sizeof word;
    if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = '\0';
    return CountedText(bytes);
  }

  const char* data() const { return bytes_; }
  std::size_t size() const { return bytes_ == nullptr ? 0 : lengthWord() & kLengthMask; }
  bool empty() const { return size() == 0; }
  bool flag() const { return bytes_ != nullptr && (lengthWord() & ~kLengthMask) != 0; }

  operator std::string_view() const { return {bytes_, size()}; }
  friend bool operator==(CountedText text, std::string_view other) {
    return std::string_view(text) == other;
  }

 private:
  explicit CountedText(const char* bytes) : bytes_(bytes) {}
  uint32_t lengthWord() const {
    uint32_t word;
    std::memcpy(&word, bytes_ - sizeof word, sizeof word);
    return word;
  }

  const char* bytes_ = nullptr;
};

}  // namespace solvane
