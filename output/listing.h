// The listing: one human-readable line per code word, with a label line before
// the first word of every user function.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace solvane {

class CodeBuffer;
class ConstantPool;
struct Dictionary;

// Writes the whole listing; returns false if the stream reported an error.
bool writeListing(std::FILE* listing, const CodeBuffer& code, const ConstantPool& pool,
                  const Dictionary& root);

// What a code line shows behind its operand, so that the listing and the module
// inspector print words alike from different sources of names.
struct CodeLineTexts {
  // A view, so that a line never copies more of a constant than it shows. It
  // must outlive the call: a callable that returns a std::string leaves it
  // dangling.
  std::function<std::string_view(uint32_t index)> constantText;
  std::function<std::string(uint32_t address)> functionNameAt;
  // The listing prints constant texts as they are; the inspector escapes them so
  // that every word stays on one line, closes the quote after a cut text and
  // names the constant whose text it cut: "Welcome to the Crooked Lanter"...
  // (constant 000003).
  bool escapeConstants = false;
};

// One word line, line end included: "        %06x %02x %06x " (address, opcode,
// operand), the mnemonic, a space and the argument.
std::string formatCodeLine(uint32_t address, uint32_t word, const CodeLineTexts& texts);

// The text with C-style escapes for the backslash, the double quote and every
// control character, so that it prints as one line.
std::string escapeText(std::string_view text);

}  // namespace solvane
