#include "diagnosis/source_facts.h"

#include <string>

#include "driver/line_reader.h"
#include "lexer/input_source.h"
#include "lexer/token_codes.h"

namespace solvane::diagnosis {

SourceLines::SourceLines(std::string_view bytes) : bytes_(bytes) {
  starts_.push_back(0);
  for (std::size_t at = bytes.find('\n'); at != std::string_view::npos;
       at = bytes.find('\n', at + 1)) {
    starts_.push_back(at + 1);
  }
}

std::string_view SourceLines::textOf(const SourceLocation& at) const {
  if (at.line < 1 || static_cast<std::size_t>(at.line) > starts_.size() || at.column < 1) return {};
  const std::size_t start = starts_[static_cast<std::size_t>(at.line - 1)];
  const std::size_t end = static_cast<std::size_t>(at.line) < starts_.size()
                              ? starts_[static_cast<std::size_t>(at.line)] - 1
                              : bytes_.size();
  const std::size_t first = start + static_cast<std::size_t>(at.column - 1);
  if (first >= end || at.endColumn <= at.column) return {};
  const std::size_t size = static_cast<std::size_t>(at.endColumn - at.column);
  std::string_view text = bytes_.substr(first, std::min(size, end - first));
  // A carriage return before the newline is no part of the line's text.
  if (!text.empty() && text.back() == '\r' && first + text.size() == end) text.remove_suffix(1);
  return text;
}

bool before(const SourceLocation& a, const SourceLocation& b) {
  return a.line != b.line ? a.line < b.line : a.column < b.column;
}

SourceLocation endOf(const SourceLocation& token) {
  return {token.line, token.endColumn, token.endColumn};
}

// The tokens as the compiler reads them, directives and comments passed over.
TokenFacts scanTokens(std::string_view bytes, std::span<const SourceLocation> places) {
  TokenFacts facts;
  facts.tokenBefore.resize(places.size());
  SourceLineReader reader{std::string(bytes)};
  InputSource source;
  source.initSource([&reader](int) { return reader.readSourceLine(); }, {});
  std::vector<SourceLocation> braces;
  std::size_t next = 0;
  for (int token = source.nextToken(); token != TK_END || !source.atRealEnd();
       token = source.nextToken()) {
    const SourceLocation at = source.tokenLocation();
    for (; next < places.size() && !before(at, places[next]); ++next) {
      facts.tokenBefore[next] = facts.lastToken;
    }
    if (token == TK_LBRACE) {
      braces.push_back(at);
    } else if (token == TK_RBRACE && !braces.empty()) {
      braces.pop_back();
    }
    facts.lastToken = at;
  }
  for (; next < places.size(); ++next) facts.tokenBefore[next] = facts.lastToken;
  if (!braces.empty()) facts.openBrace = braces.back();
  return facts;
}

}  // namespace solvane::diagnosis
