/*
 * Fills the placeholder of a diagnostic text and words a type requirement, which uses that same
 * filling for a code with no text of its own.
 */
#include "compiler/messages.h"

#include "program/catalogue.h"

namespace solvane::msg {

std::string withArgument(std::string_view pattern, std::string_view argument) {
  std::string text(pattern);
  const std::size_t at = text.find('%');
  // Two characters go, whatever the second is; a "%" that ends the text stays.
  if (at != std::string::npos && at + 1 < text.size()) text.replace(at, 2, argument);
  return text;
}

std::string typeRequirement(uint8_t type) {
  switch (type) {
    // Qualified because the bare name means the message text here.
    case solvane::kTypeString:
      return std::string(kTypeString);
    case solvane::kTypeActor:
      return std::string(kTypeActor);
    case solvane::kTypeItem:
      return std::string(kTypeItem);
    default:
      return withArgument(kTypeNumbered, std::to_string(type));
  }
}

}  // namespace solvane::msg
