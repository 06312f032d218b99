#include "lsp/text_positions.h"

#include <algorithm>

namespace solvane::lsp {

TextLines::TextLines(std::string_view text) : text_(text) {
  compilerLines_.push_back(0);
  protocolLines_.push_back(0);
  checkpointUnits_.reserve(text.size() / kCheckpointBytes + 1);
  uint64_t units = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i % kCheckpointBytes == 0) checkpointUnits_.push_back(static_cast<uint32_t>(units));
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!isContinuationByte(c)) units += utf16Units(c);
    if (text[i] == '\n') {
      compilerLines_.push_back(static_cast<uint32_t>(i + 1));
      protocolLines_.push_back(static_cast<uint32_t>(i + 1));
    } else if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
      protocolLines_.push_back(static_cast<uint32_t>(i + 1));
    }
  }
}

std::size_t TextLines::offsetInCompilerLine(int32_t line, int64_t column) const {
  if (line < 1) return 0;
  if (static_cast<std::size_t>(line) > compilerLines_.size()) return text_.size();
  const std::size_t start = compilerLines_[static_cast<std::size_t>(line) - 1];
  // A line ends before its "\n".
  const std::size_t end = static_cast<std::size_t>(line) < compilerLines_.size()
                              ? compilerLines_[static_cast<std::size_t>(line)] - 1
                              : text_.size();
  if (column < 1) return start;
  return std::min(end, start + static_cast<std::size_t>(column - 1));
}

Span TextLines::spanOf(const SourceLocation& location) const {
  const std::size_t begin = offsetInCompilerLine(location.line, location.column);
  // An end column before the start column gives an empty span at begin, never a reversed one.
  return {begin, std::max(begin, offsetInCompilerLine(location.line, location.endColumn))};
}

// The units of a character are counted at its first byte, so the units of a
// stretch are those before its end less those before its start.
uint64_t TextLines::unitsBefore(std::size_t offset) const {
  if (offset == 0) return 0;
  const std::size_t checkpoint = (offset - 1) / kCheckpointBytes;
  uint64_t units = checkpointUnits_[checkpoint];
  for (std::size_t i = checkpoint * kCheckpointBytes; i < offset; ++i) {
    const unsigned char c = static_cast<unsigned char>(text_[i]);
    if (!isContinuationByte(c)) units += utf16Units(c);
  }
  return units;
}

Position TextLines::positionOf(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  const auto next = std::upper_bound(protocolLines_.begin(), protocolLines_.end(), offset);
  const std::size_t line = static_cast<std::size_t>(next - protocolLines_.begin()) - 1;
  // An offset inside a line break counts as the end of its line.
  const std::size_t end = std::min(offset, protocolLineEnd(line));
  return {static_cast<int64_t>(line),
          static_cast<int64_t>(unitsBefore(end) - unitsBefore(protocolLines_[line]))};
}

Range TextLines::rangeOf(const Span& span) const {
  return {positionOf(span.begin), positionOf(span.end)};
}

std::size_t TextLines::offsetOf(const Position& position) const {
  if (position.line < 0) return 0;
  if (static_cast<std::size_t>(position.line) >= protocolLines_.size()) return text_.size();
  const std::size_t line = static_cast<std::size_t>(position.line);
  const std::size_t start = protocolLines_[line];
  const std::size_t end = protocolLineEnd(line);
  if (position.character <= 0) return start;
  // The walk starts at the last checkpoint inside the line with at most the
  // units asked for before it. The bytes there that end a character begun
  // before it are the rest of that character, whose units it counts.
  const uint64_t startUnits = unitsBefore(start);
  const uint64_t wanted = startUnits + static_cast<uint64_t>(position.character);
  const std::size_t low = start / kCheckpointBytes + 1;
  const std::size_t high = std::min(end / kCheckpointBytes + 1, checkpointUnits_.size());
  std::size_t offset = start;
  uint64_t units = startUnits;
  if (low < high) {
    const auto begin = checkpointUnits_.begin() + static_cast<std::ptrdiff_t>(low);
    const auto after =
        std::upper_bound(begin, begin + static_cast<std::ptrdiff_t>(high - low), wanted);
    if (after != begin) {
      const std::size_t checkpoint = static_cast<std::size_t>(after - checkpointUnits_.begin()) - 1;
      offset = checkpoint * kCheckpointBytes;
      units = checkpointUnits_[checkpoint];
      while (offset < end && isContinuationByte(static_cast<unsigned char>(text_[offset])))
        ++offset;
    }
  }
  // A column inside a character (half of a surrogate pair) moves to its end.
  for (int64_t character = static_cast<int64_t>(units - startUnits);
       offset < end && character < position.character;) {
    character += utf16Units(static_cast<unsigned char>(text_[offset]));
    ++offset;
    while (offset < end && isContinuationByte(static_cast<unsigned char>(text_[offset]))) ++offset;
  }
  return offset;
}

std::size_t TextLines::protocolLineEnd(std::size_t line) const {
  std::size_t end = line + 1 < protocolLines_.size() ? protocolLines_[line + 1] : text_.size();
  if (end > protocolLines_[line] && line + 1 < protocolLines_.size()) {
    --end;  // the "\n" or the lone "\r"
    // For "ab\r\n" the end goes from 4 to 3, then to 2; the bound keeps an empty line from looking
    // before its start.
    if (text_[end] == '\n' && end > protocolLines_[line] && text_[end - 1] == '\r') --end;
  }
  return end;
}

}  // namespace solvane::lsp
