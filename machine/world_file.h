// The world file of a run, in JSON: the answers that functions give, and the
// state that the run starts with.
//   {"answers": {"$Myself": "Bob", "$RANDOM": ["3", "5"]},
//    "state": [["$GET_PARTY_ASL", "millQuest", "accepted"]]}
#pragma once

#include <string>
#include <string_view>

#include "machine/host.h"

namespace solvane::machine {

// What is wrong with a world file, and where: "answers.$RANDOM[1]", "state[0]".
struct WorldError {
  std::string place;
  std::string problem;
};

// Fills `world` from the JSON text, or names the first place that is wrong.
bool parseWorld(std::string_view json, const StateFunctions& functions, World& world,
                WorldError& error);

// A state entry checked against its getter: the number of keys must be its
// parameter count. Nothing when it is right, else the problem.
std::optional<std::string> checkStateEntry(const StateEntry& entry,
                                           const StateFunctions& functions);

}  // namespace solvane::machine
