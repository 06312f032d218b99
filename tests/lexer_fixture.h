// A fresh InputSource over source text held in memory, with every diagnostic
// line it sends kept for the test to look at.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lexer/input_source.h"

namespace solvane::test {

// The character-level state of an InputSource, which nothing but these tests may
// look at: whether the input has ended (a NUL byte also reads as 0), the chunk
// that a diagnostic shows and the count of reports.
class InputSourceProbe {
 public:
  static bool atEnd(const InputSource& source) { return source.atEnd_; }
  static std::string chunkShown(const InputSource& source) { return source.chunkShown(); }
  static std::size_t messageCount(const InputSource& source) { return source.diagnostics_.count(); }
};

class LexerTest : public ::testing::Test {
 protected:
  // Serves the chunks as given, one per call of the LineReader, each in the
  // same buffer, which is scribbled over first: like the driver's reader, a
  // chunk is valid only until the next call.
  void feedChunks(std::vector<std::string> chunks) {
    chunks_ = std::move(chunks);
    next_ = 0;
    std::size_t longest = 0;
    for (const std::string& chunk : chunks_) longest = std::max(longest, chunk.size());
    buffer_.assign(longest + 1, '\0');
    source.initSource(
        [this](int) -> const char* {
          if (next_ == chunks_.size()) return nullptr;
          std::fill(buffer_.begin(), buffer_.end(), '~');
          const std::string& chunk = chunks_[next_++];
          std::copy(chunk.begin(), chunk.end(), buffer_.begin());
          buffer_[chunk.size()] = '\0';
          return buffer_.data();
        },
        [this](const char* line) {
          messages.emplace_back(line);
          return 0;
        });
  }

  // Serves the text one line at a time, each chunk ending after its newline.
  void feed(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      end = end == std::string::npos ? text.size() : end + 1;
      lines.push_back(text.substr(start, end - start));
      start = end;
    }
    feedChunks(std::move(lines));
  }

  InputSource source;
  std::vector<std::string> messages;

 private:
  std::vector<std::string> chunks_;
  std::size_t next_ = 0;
  std::vector<char> buffer_;
};

}  // namespace solvane::test
