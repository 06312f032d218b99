/*
 * Fills patterns with names and formats places for the texts of a diagnosis.
 */
#include "diagnosis/details.h"

namespace solvane::diagnosis {

// Only the first "%s" is replaced; a pattern without one comes back unchanged.
std::string filled(std::string_view pattern, std::string_view argument) {
  std::string text(pattern);
  if (const std::size_t at = text.find("%s"); at != std::string::npos)
    text.replace(at, 2, argument);
  return text;
}

std::string placeText(const SourceLocation& at) {
  return std::to_string(at.line) + ":" + std::to_string(at.column);
}

std::string inFunction(std::string_view name) {
  return filled(text::kInFunction, name);
}

}  // namespace solvane::diagnosis
