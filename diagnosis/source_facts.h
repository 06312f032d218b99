// What an explanation needs to know of the source's text beyond what the
// compiler knew at the error: the bytes of a token, the token before a place,
// the block left open at the end. Worked out only for a source that failed, in
// one pass over its tokens for all its errors.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "lexer/location.h"

namespace solvane::diagnosis {

// The source's bytes by line.
class SourceLines {
 public:
  explicit SourceLines(std::string_view bytes);
  // The bytes that `at` spans on its line, or empty where it lies outside the
  // text.
  std::string_view textOf(const SourceLocation& at) const;

 private:
  std::string_view bytes_;
  std::vector<std::size_t> starts_;
};

// Orders locations by line and column.
bool before(const SourceLocation& a, const SourceLocation& b);

struct TokenFacts {
  // For each place asked about, in the order asked: the token before the first
  // token that starts at or after it, if there is one.
  std::vector<std::optional<SourceLocation>> tokenBefore;
  // The last token of the text, and the innermost "{" that no "}" closes.
  std::optional<SourceLocation> lastToken;
  std::optional<SourceLocation> openBrace;
};

// `places` must be in text order.
TokenFacts scanTokens(std::string_view bytes, std::span<const SourceLocation> places);

// Where a token ends: the place just past its last byte.
SourceLocation endOf(const SourceLocation& token);

}  // namespace solvane::diagnosis
