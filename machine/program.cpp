/*
 * Looks up a program's functions by name and reads how many parameters one takes from the
 * signature text that its first word fetches.
 */
#include "machine/program.h"

#include <algorithm>

#include "program/code_words.h"

namespace solvane::machine {

namespace {

// Above every count that a stack of at most a million values can hold.
constexpr uint64_t kCountCeiling = uint64_t{1} << 40;

}  // namespace

// The pointer leads into `functions` and holds only while that vector is unchanged.
const Program::Function* Program::findFunction(std::string_view name) const {
  const auto found = std::find_if(functions.begin(), functions.end(),
                                  [name](const Function& each) { return each.name == name; });
  return found == functions.end() ? nullptr : &*found;
}

std::optional<uint64_t> parameterCount(const Program& program, uint32_t address) {
  if (address >= program.words.size()) return std::nullopt;
  const uint32_t word = program.words[address];
  if (opcodeOf(word) != kFetchConstant || operandOf(word) >= program.constants.size()) {
    return std::nullopt;
  }
  return signatureCount(program.constants[operandOf(word)]);
}

std::optional<uint64_t> signatureCount(std::string_view text) {
  if (!text.ends_with(')')) return std::nullopt;
  // The last parenthesis counts: "f(2)(3)" gives 3, while "f()" has no digits and gives nothing.
  const std::size_t open = text.rfind('(');
  if (open == std::string_view::npos) return std::nullopt;
  const std::string_view digits = text.substr(open + 1, text.size() - open - 2);
  if (digits.empty()) return std::nullopt;
  uint64_t count = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return std::nullopt;
    // Capping at each digit keeps the product far below 64 bits, however many digits follow.
    count = std::min(count * 10 + static_cast<uint64_t>(digit - '0'), kCountCeiling);
  }
  return count;
}

}  // namespace solvane::machine
