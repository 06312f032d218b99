// The host: what stands in for the engine's built-in functions while a script
// runs. It keeps the game state that the setters, getters, deleters and tests
// of the catalogue's state pairs act on, hands out the answers of the world
// file in order, reads the input lines that `$LISTEN` hears, and shows what
// `$SAY` and `$DEBUG` say.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/value.h"
#include "program/catalogue.h"

namespace solvane::machine {

// What a catalogue function does to the state, for the 75 pairs of a getter
// `$GET_X` or `$X_GET` with n parameters and a setter `$SET_X` or `$X_SET` with
// n + 1; `$DELETE_X`, `$X_DELETE` and `$IF_X` with n parameters join a pair.
enum class StateRole : uint8_t { kNone, kSetter, kGetter, kDeleter, kTest };

struct StateAction {
  StateRole role = StateRole::kNone;
  std::string_view getter;  // the pair's getter, under whose name the state keeps entries
};

// The role of every catalogue function, worked out from the names.
class StateFunctions {
 public:
  StateFunctions();
  StateAction of(std::string_view name) const;
  // The getter of that name, or nullptr when it is no getter of a pair.
  const SystemFunction* getter(std::string_view name) const;

 private:
  std::map<std::string_view, StateAction, std::less<>> actions_;
};

// The answers of the world file for one function: a single text answers every
// call; a list answers the calls in order and the empty text after it.
struct Answers {
  std::vector<std::string> texts;
  bool everyCall = false;
};

// A state entry: the getter, its keys and the value, as the world file and the
// final state spell them.
struct StateEntry {
  std::string getter;
  std::vector<std::string> keys;
  std::string value;
};

struct World {
  std::map<std::string, Answers, std::less<>> answers;
  std::vector<StateEntry> state;
};

// The lines that `$LISTEN` takes: each ends at LF, a CR before it dropped; the
// empty text once the input has ended.
class InputLines {
 public:
  // `prompt` is shown on standard error before each line is read, for a person
  // at a terminal, after what standard output holds so far.
  explicit InputLines(std::FILE* file = nullptr, std::string prompt = {})
      : file_(file), prompt_(std::move(prompt)) {}
  // For tests and transcripts: the lines given.
  explicit InputLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  // The next line; false when it is longer than `limit` bytes.
  bool next(std::string& line, std::size_t limit);

 private:
  std::FILE* file_ = nullptr;
  std::string prompt_;
  std::vector<std::string> lines_;
  std::size_t nextLine_ = 0;
};

class Host {
 public:
  struct Outputs {
    std::function<void(std::string_view)> say;    // each `$SAY` text, when shown
    std::function<void(std::string_view)> debug;  // each `$DEBUG` and `$DebugWrite` text
  };

  Host(const StateFunctions& functions, World world, InputLines& input, Outputs outputs);

  // Answers a call of `function` with `args`, the first parameter first. False
  // with `fault` set when the call faults; then it has left no trace.
  bool answer(const SystemFunction& function, std::span<const Value> args, std::string& result,
              std::string_view& fault);

  // The bytes of the state's keys and values, which count towards the memory limit.
  uint64_t heldBytes() const { return heldBytes_; }
  // The state sorted on raw bytes: getter, then keys.
  std::vector<StateEntry> finalState() const;

 private:
  using Key = std::vector<std::string>;  // the getter, then the keys

  std::string nextAnswer(Answers& answers);
  bool defaultAnswer(const SystemFunction& function, std::span<const Value> args,
                     std::string& result, std::string_view& fault);
  void store(Key key, std::string value);
  void remove(const Key& key);

  const StateFunctions& functions_;
  std::map<std::string, std::pair<Answers, std::size_t>, std::less<>> answers_;
  std::map<Key, std::string> state_;
  uint64_t heldBytes_ = 0;
  InputLines& input_;
  Outputs outputs_;
  std::string heard_;
};

}  // namespace solvane::machine
