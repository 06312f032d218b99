#include "lsp/json_text.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace solvane::lsp {

namespace {

constexpr std::size_t kEscapeSize = 6;  // "\uXXXX"
constexpr std::string_view kReplacement = "fffd";

// The code unit of the "\uXXXX" escape at `at`, if there is one.
std::optional<uint16_t> unitAt(std::string_view json, std::size_t at) {
  if (at + kEscapeSize > json.size() || json[at] != '\\' || json[at + 1] != 'u') return {};
  const char* digits = json.data() + at + 2;
  uint16_t unit = 0;
  const auto [end, error] = std::from_chars(digits, digits + 4, unit, 16);
  if (error != std::errc() || end != digits + 4) return {};
  return unit;
}

bool isHighSurrogate(uint16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(uint16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

// Every backslash begins an escape of its own, so the escape after it is read
// from the character after that, and "\\ud83d" is left alone.
void replaceLoneSurrogates(std::string& json) {
  for (std::size_t at = json.find('\\'); at != std::string::npos; at = json.find('\\', at)) {
    const std::optional<uint16_t> unit = unitAt(json, at);
    if (!unit) {
      at += 2;
      continue;
    }
    if (isHighSurrogate(*unit)) {
      const std::optional<uint16_t> next = unitAt(json, at + kEscapeSize);
      if (next && isLowSurrogate(*next)) {
        at += 2 * kEscapeSize;
        continue;
      }
    }
    if (isHighSurrogate(*unit) || isLowSurrogate(*unit)) json.replace(at + 2, 4, kReplacement);
    at += kEscapeSize;
  }
}

}  // namespace solvane::lsp
