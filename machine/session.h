// One run of a function as the commands give it: a host over the world and the
// input, a machine over the program, and the events written as they happen,
// then the end and the final state.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "machine/host.h"
#include "machine/machine.h"
#include "machine/program.h"
#include "machine/transcript.h"

namespace solvane::machine {

struct Session {
  const Program& program;
  uint32_t address = 0;
  std::span<const std::string> args;
  World world;
  uint64_t maxSteps = kDefaultMaxSteps;
};

// `events`, when given, receives every call, the end and the final state.
Outcome runSession(Session session, const StateFunctions& functions, InputLines& input,
                   Host::Outputs outputs, EventWriter* events);

}  // namespace solvane::machine
