// The ranged changes that a client sends, each applied to the text that the
// ones before it left. The text is held as the bytes before a gap and those
// after it, reversed, and the gap moves to each change, so that a change costs
// the distance from the one before and its own size, never the whole text; the
// protocol's line starts before the gap are kept as the gap moves.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/text_positions.h"

namespace solvane::lsp {

class TextEditor {
 public:
  explicit TextEditor(std::string text);

  // Replaces the text between two positions, found as TextLines finds them;
  // false, with nothing changed, when the range ends before it starts.
  bool replace(const Position& start, const Position& end, std::string_view text);

  std::string text() &&;

 private:
  std::size_t size() const { return head_.size() + tail_.size(); }
  char byteAt(std::size_t offset) const;
  std::size_t offsetOf(const Position& position);
  void moveGapTo(std::size_t offset);
  void append(char c);
  void popBack();

  std::string head_;                    // the bytes before the gap
  std::string tail_;                    // the bytes after it, the nearest last
  std::vector<std::size_t> headLines_;  // the line starts before the gap
};

}  // namespace solvane::lsp
