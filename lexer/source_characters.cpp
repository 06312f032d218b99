// Blocks of chunks delivered one character at a time, and the text of the token
// being read kept across them.
#include "lexer/source_characters.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "lexer/diagnostics.h"

namespace solvane {

namespace {

// What is read before the first chunk and after the last: nothing.
constexpr const char* kNoText = "";

}  // namespace

void SourceCharacters::startReading(LineReader reader) {
  lineReader_ = std::move(reader);
  block_ = blockEnd_ = cursor_ = lookedAt_ = kNoText;
  blockInHand_ = false;
  readerEnded_ = false;
  canUnget_ = false;
  atEnd_ = false;
  lineNumber_ = 1;
  startText(nullptr, 0);
  lineStart_ = previousLineStart_ = tokenStart_ = tokenEnd_ = positionOf(block_);
}

// A newline to count, the end of a block and the end of input.
unsigned char SourceCharacters::getCharSlowly() {
  while (atBlockEnd(cursor_)) {
    if (!nextBlock()) {
      canUnget_ = false;
      return 0;
    }
  }
  const unsigned char c = static_cast<unsigned char>(*cursor_);
  if (c == '\n') countNewline(cursor_);
  ++cursor_;
  canUnget_ = true;
  return c;
}

bool SourceCharacters::nextBlock() {
  if (atEnd_) return false;
  if (!lineReader_) {
    reportNoInput();
    atEnd_ = true;
    return false;
  }
  // The reader may reuse the block's memory for the next.
  if (!tokenText_.empty()) keepText();
  const int64_t endOfBlock = positionOf(cursor_);
  const std::string_view block = lineReader_.nextBlock();
  block_ = blockEnd_ = cursor_ = lookedAt_ = block.empty() ? kNoText : block.data();
  // The new block goes on where the one before it ended.
  const int64_t shift = positionOf(block_) - endOfBlock;
  lineStart_ += shift;
  previousLineStart_ += shift;
  tokenStart_ += shift;
  tokenEnd_ += shift;
  if (block.empty()) {
    atEnd_ = readerEnded_ = true;
    blockInHand_ = false;
    return false;
  }
  blockEnd_ = block_ + block.size();
  blockInHand_ = true;
  return true;
}

void SourceCharacters::appendToBuffer(const char* bytes, std::size_t size) {
  std::memcpy(growText(size), bytes, size);
}

void SourceCharacters::moveTextToBuffer() {
  const std::string_view text = tokenText_;
  tokenText_ = {textBuffer_.data(), 0};
  if (!text.empty()) std::memcpy(growText(text.size()), text.data(), text.size());
}

// Printed as a C string, as it always was: a chunk that opens with a NUL byte
// shows as empty.
std::string SourceCharacters::chunkShown() const {
  if (readerEnded_) return diagnostics::kNoLine;
  if (!blockInHand_) return "";
  const int64_t seen = std::max(lookedAt_ - block_, cursor_ - block_ - 1);
  const std::string_view chunk =
      lineReader_.chunkAt(static_cast<std::size_t>(std::max<int64_t>(seen, 0)));
  return std::string(chunk.substr(0, chunk.find('\0')));
}

}  // namespace solvane
