// The listing: one human-readable line per code word, with a label line before
// the first word of every user function.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace solvane {

class CodeBuffer;
class ConstantPool;
struct Dictionary;

// The bare name of the user function whose first word is at `address`, searched
// in `scope` and every scope below it; empty if none starts there.
std::string functionNameAt(const Dictionary& scope, uint32_t address);

// Writes the whole listing; returns false if the stream reported an error.
bool writeListing(std::FILE* listing, const CodeBuffer& code, const ConstantPool& pool,
                  const Dictionary& root);

}  // namespace solvane
