// What the machine runs: the code words and constants of a module or of a
// compiled source, and the functions that a run may start at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/constants.h"

namespace solvane::machine {

struct Program {
  struct Function {
    std::string name;  // qualified as the entry table spells it: "f", "f@g"
    uint32_t address = 0;
  };

  std::vector<uint32_t> words;
  Constants constants;
  // In the order of the module's entry table; a name finds the first of its
  // functions.
  std::vector<Function> functions;

  const Function* findFunction(std::string_view name) const;
};

// The parameter count of the function at `address`: its first word must fetch
// a constant whose text ends in "(P)". Nothing when it does not; a count past
// what any stack could hold is kept as that limit.
std::optional<uint64_t> parameterCount(const Program& program, uint32_t address);

// The count of a signature's text, "(P)" at its end; nothing when it has none.
std::optional<uint64_t> signatureCount(std::string_view text);

}  // namespace solvane::machine
