/*
 * Runs one function of a program and returns its outcome. With an event writer, calls are reported
 * during the run, then the end, and last the host's state, which is read after the machine has
 * stopped.
 */
#include "machine/session.h"

#include <utility>

namespace solvane::machine {

Outcome runSession(Session session, const StateFunctions& functions, InputLines& input,
                   Host::Outputs outputs, EventWriter* events) {
  Host host(functions, std::move(session.world), input, std::move(outputs));
  Machine::Observer observer;
  if (events != nullptr) observer = [events](const SystemCall& call) { events->call(call); };
  Machine machine(session.program, host, session.maxSteps, std::move(observer));
  const Outcome outcome = machine.run(session.address, session.args);
  if (events != nullptr) {
    events->end(outcome);
    events->state(host.finalState());
  }
  return outcome;
}

}  // namespace solvane::machine
