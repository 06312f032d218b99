#include "lsp/text_edits.h"

namespace solvane::lsp {

namespace {

// A line starts after "\n", and after a "\r" that no "\n" follows.
bool startsLine(char before, char at) {
  return before == '\n' || (before == '\r' && at != '\n');
}

}  // namespace

TextEditor::TextEditor(std::string text) : head_(std::move(text)) {
  for (std::size_t at = 0; at < head_.size(); ++at) {
    if (at == 0 || startsLine(head_[at - 1], head_[at])) headLines_.push_back(at);
  }
}

char TextEditor::byteAt(std::size_t offset) const {
  return offset < head_.size() ? head_[offset] : tail_[tail_.size() - 1 - (offset - head_.size())];
}

// Whether a byte begins a line is settled once the byte before it and the byte
// itself are known, so each is settled as it joins the bytes before the gap.
void TextEditor::append(char c) {
  const std::size_t at = head_.size();
  if (at == 0 || startsLine(head_.back(), c)) headLines_.push_back(at);
  head_.push_back(c);
}

void TextEditor::popBack() {
  head_.pop_back();
  if (!headLines_.empty() && headLines_.back() >= head_.size()) headLines_.pop_back();
}

void TextEditor::moveGapTo(std::size_t offset) {
  while (head_.size() > offset) {
    tail_.push_back(head_.back());
    popBack();
  }
  while (head_.size() < offset && !tail_.empty()) {
    append(tail_.back());
    tail_.pop_back();
  }
}

// The line's start is found by moving the gap past it; the column is walked
// from there, stopping at the line's break.
std::size_t TextEditor::offsetOf(const Position& position) {
  if (position.line < 0) return 0;
  const std::size_t line = static_cast<std::size_t>(position.line);
  while (headLines_.size() <= line && !tail_.empty()) moveGapTo(head_.size() + 1);
  if (headLines_.size() <= line) return size();
  std::size_t offset = headLines_[line];
  for (int64_t character = 0; offset < size() && character < position.character;) {
    const char c = byteAt(offset);
    if (c == '\r' || c == '\n') break;
    character += utf16Units(static_cast<unsigned char>(c));
    ++offset;
    while (offset < size() && isContinuationByte(static_cast<unsigned char>(byteAt(offset)))) {
      ++offset;
    }
  }
  return offset;
}

bool TextEditor::replace(const Position& start, const Position& end, std::string_view text) {
  const std::size_t begin = offsetOf(start);
  const std::size_t finish = offsetOf(end);
  if (finish < begin) return false;
  moveGapTo(finish);
  for (std::size_t removed = finish - begin; removed > 0; --removed) popBack();
  for (const char c : text) append(c);
  return true;
}

std::string TextEditor::text() && {
  std::string text = std::move(head_);
  text.append(tail_.rbegin(), tail_.rend());
  return text;
}

}  // namespace solvane::lsp
