/*
 * Fills the one placeholder of a diagnostic pattern with its argument.
 */
#include "compiler/messages.h"

namespace solvane::msg {

std::string withArgument(std::string_view pattern, std::string_view argument) {
  std::string text(pattern);
  const std::size_t at = text.find('%');
  // A pattern with no '%', or with one as its last character, comes back unchanged.
  if (at != std::string::npos && at + 1 < text.size()) text.replace(at, 2, argument);
  return text;
}

}  // namespace solvane::msg
