// Positions in a document's text, in the three forms the server meets: the
// compiler's (lines that end at "\n", 1-based, with 1-based byte columns), byte
// offsets, which the server's own index uses, and the protocol's (0-based lines
// that end at "\r\n", "\n" or "\r", with columns in UTF-16 code units).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lexer/location.h"

namespace solvane::lsp {

struct Position {
  int64_t line = 0;
  int64_t character = 0;
  bool operator==(const Position&) const = default;
};

struct Range {
  Position start;
  Position end;
  bool operator==(const Range&) const = default;
};

// The bytes of UTF-8 after the first of a character.
inline bool isContinuationByte(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// A character of four UTF-8 bytes lies outside the basic plane and takes two
// UTF-16 units; every other character takes one.
inline int64_t utf16Units(unsigned char lead) {
  return lead >= 0xF0 ? 2 : 1;
}

// The longest text that the server keeps: as long as a message can be.
inline constexpr std::size_t kMaxTextSize = 256 * 1024 * 1024;

// Byte offsets [begin, end) into a text. A text is at most kMaxTextSize bytes,
// so 32 bits hold them, which halves the size of a big text's index.
struct Span {
  uint32_t begin = 0;
  uint32_t end = 0;

  constexpr Span() = default;
  constexpr Span(std::size_t from, std::size_t to)
      : begin(static_cast<uint32_t>(from)), end(static_cast<uint32_t>(to)) {}
  bool operator==(const Span&) const = default;
  bool contains(std::size_t offset) const { return begin <= offset && offset < end; }
};

// The line starts of a text that it views, and the UTF-16 units before every
// checkpoint, so that a position on a line of any length is found by reading at
// most a stretch between two checkpoints; the text must outlive it.
class TextLines {
 public:
  explicit TextLines(std::string_view text);

  std::string_view text() const { return text_; }

  // The bytes of a compiler location; a location past the end of its line or of
  // the text is clamped to it.
  Span spanOf(const SourceLocation& location) const;

  // The protocol's position of a byte offset, and the offset of a position; a
  // position past the end of its line stands at the line's end, one past the
  // last line at the end of the text.
  Position positionOf(std::size_t offset) const;
  Range rangeOf(const Span& span) const;
  std::size_t offsetOf(const Position& position) const;

 private:
  // The bytes between two checkpoints.
  static constexpr std::size_t kCheckpointBytes = 512;

  std::size_t offsetInCompilerLine(int32_t line, int64_t column) const;
  // The UTF-16 units of the text before an offset.
  uint64_t unitsBefore(std::size_t offset) const;
  // The end of a protocol line, before its line break.
  std::size_t protocolLineEnd(std::size_t line) const;

  std::string_view text_;
  // As a text is at most kMaxTextSize bytes, 32 bits hold every offset and count.
  std::vector<uint32_t> compilerLines_;    // offsets of the compiler's line starts
  std::vector<uint32_t> protocolLines_;    // offsets of the protocol's line starts
  std::vector<uint32_t> checkpointUnits_;  // the units before each kCheckpointBytes'th byte
};

}  // namespace solvane::lsp
