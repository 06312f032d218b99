/*
 * Writes functions and parameters out as script text for the client to show, and finds the name
 * that a cursor touches. A user function's signature joins its qualified name with one declaration
 * per parameter, read from the index; a system function's comes from its catalogue row alone. No
 * state is kept between calls.
 */
#include "lsp/describe.h"

#include <algorithm>

#include "lexer/char_classes.h"

namespace solvane::lsp {

namespace {

// The tokenizer's one escape is "\n"; a backslash before any other character
// stands for that character, so quotes and backslashes take one.
std::string literalOf(std::string_view text) {
  std::string literal = "\"";
  for (const char c : text) {
    if (c == '\n') {
      literal += "\\n";
    } else {
      if (c == '"' || c == '\\') literal += '\\';
      literal += c;
    }
  }
  return literal + "\"";
}

// The characters of names, "@" of qualified names included, as the lexer
// classes them.
bool isNameCharacter(char c) {
  return isNameChar(static_cast<unsigned char>(c));
}

}  // namespace

std::string systemSignature(const SystemFunction& row) {
  std::string signature = std::string(row.name) + "(";
  for (int32_t i = 0; i < row.parameterCount; ++i) {
    if (i > 0) signature += ", ";
    signature += typeName(row.parameterTypes[i]);
  }
  return signature + "): " + std::string(typeName(row.returnType));
}

std::string functionSignature(const DocumentIndex& index, int function) {
  std::string signature = index.qualifiedName(function) + "(";
  const std::span<const int> parameters =
      index.ids(index.parts(index.entities[static_cast<std::size_t>(function)]).parameters);
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (i > 0) signature += ", ";
    signature +=
        parameterDeclaration(index, index.entities[static_cast<std::size_t>(parameters[i])]);
  }
  return signature + ")";
}

std::string parameterDeclaration(const DocumentIndex& index, const Entity& parameter) {
  std::string text(index.name(parameter));
  const std::string* defaultText = index.defaultText(parameter);
  // Only a null pointer means no default; a pointer to an empty string still prints as = "".
  if (defaultText == nullptr) return text;
  return text + " = " + literalOf(*defaultText);
}

Span nameAround(std::string_view text, std::size_t offset) {
  // An offset past the text is clamped to its end before the two walks. In "foo bar", offset 3
  // gives {0, 3}, as the character before the offset counts too.
  std::size_t begin = std::min(offset, text.size());
  std::size_t end = begin;
  while (begin > 0 && isNameCharacter(text[begin - 1])) --begin;
  while (end < text.size() && isNameCharacter(text[end])) ++end;
  return {begin, end};
}

}  // namespace solvane::lsp
