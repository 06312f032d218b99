// The two forms in which a run is written for tools: the transcript that
// `--trace` prints and `varno test` compares, and one JSON object per line.
//
//   $GET_CHAR_NAME("Bob") = "Bob"             {"call": "$GET_CHAR_NAME", "args": ["Bob"], "result":
//   "Bob"} return "done"                             {"return": "done", "steps": 12} state
//   $GET_PARTY_ASL("mill") = "done"     {"state": [["$GET_PARTY_ASL", "mill", "done"]]}
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/host.h"
#include "machine/machine.h"

namespace solvane::machine {

// A text in double quotes, with `\"`, `\\`, `\n`, `\t` and `\xHH` for the other
// control bytes; every other byte as it is.
std::string quotedText(std::string_view text);

enum class EventFormat { kTranscript, kJson };

// Writes the events of one run as lines, each handed to `line` without its
// newline.
class EventWriter {
 public:
  EventWriter(EventFormat format, std::function<void(std::string_view)> line)
      : format_(format), line_(std::move(line)) {}

  // A system call; `$NOT` is an operator and shows no line.
  void call(const SystemCall& call);
  void end(const Outcome& outcome);
  void state(const std::vector<StateEntry>& entries);

 private:
  EventFormat format_;
  std::function<void(std::string_view)> line_;
};

}  // namespace solvane::machine
