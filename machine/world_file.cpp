/*
 * Builds a World from JSON text. The depth is checked on the raw bytes, then the whole text is
 * parsed, then its two sections are read into `world`, and the first problem ends the work with a
 * place and a message. State entries are checked against the getters' parameter counts, by a
 * function that the test file parser shares.
 */
#include "machine/world_file.h"

#include <nlohmann/json.hpp>

namespace solvane::machine {

namespace {

using Json = nlohmann::json;

constexpr std::string_view kAnswersKey = "answers";
constexpr std::string_view kStateKey = "state";

// A world file nests three levels deep. One that nests far deeper is refused
// before it is parsed: the parser would build a value for every level, a
// hostile file of brackets taking many times its size in memory.
constexpr std::size_t kDepthLimit = 64;

// Whether the arrays and objects of the JSON text, counted outside its
// strings, nest deeper than `limit`.
bool nestsDeeperThan(std::string_view json, std::size_t limit) {
  // Brackets are counted without matching their kinds, since malformed JSON is left for the parser
  // to refuse.
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t at = 0; at < json.size(); ++at) {
    const char byte = json[at];
    if (inString) {
      if (byte == '\\') {
        ++at;
      } else if (byte == '"') {
        inString = false;
      }
    } else if (byte == '"') {
      inString = true;
    } else if (byte == '[' || byte == '{') {
      if (++depth > limit) return true;
    } else if ((byte == ']' || byte == '}') && depth > 0) {
      // The depth is unsigned, so a stray closing bracket at depth 0 must not lower it, or it
      // would wrap to a huge number.
      --depth;
    }
  }
  return false;
}

bool failAt(WorldError& error, std::string place, std::string problem) {
  error = {std::move(place), std::move(problem)};
  return false;
}

// A plain text is marked as the answer to every call, while a list stores its texts in order and
// leaves that mark as it was. An empty list still creates an entry, with no texts.
bool readAnswers(const Json& answers, World& world, WorldError& error) {
  if (!answers.is_object()) return failAt(error, "answers", "not an object");
  for (const auto& [name, given] : answers.items()) {
    const std::string place = "answers." + name;
    if (findSystemFunction(name) == nullptr) return failAt(error, place, "not a system function");
    Answers& entry = world.answers[name];
    if (given.is_string()) {
      entry.texts.push_back(given.get<std::string>());
      entry.everyCall = true;
      continue;
    }
    if (!given.is_array()) return failAt(error, place, "not a text or a list of texts");
    for (std::size_t index = 0; index < given.size(); ++index) {
      if (!given[index].is_string()) {
        return failAt(error, place + "[" + std::to_string(index) + "]", "not a text");
      }
      entry.texts.push_back(given[index].get<std::string>());
    }
  }
  return true;
}

bool readState(const Json& state, const StateFunctions& functions, World& world,
               WorldError& error) {
  if (!state.is_array()) return failAt(error, "state", "not a list");
  for (std::size_t index = 0; index < state.size(); ++index) {
    const std::string place = "state[" + std::to_string(index) + "]";
    const Json& entry = state[index];
    // Two parts are the least an entry can have: the getter and the value, with no keys between
    // them. The check also ensures that front and back are different parts.
    if (!entry.is_array() || entry.size() < 2) {
      return failAt(error, place, "not a list of a getter, its keys and the value");
    }
    StateEntry read;
    // All parts are checked before any is read, because get<std::string> throws on another type.
    for (std::size_t part = 0; part < entry.size(); ++part) {
      if (!entry[part].is_string()) {
        return failAt(error, place + "[" + std::to_string(part) + "]", "not a text");
      }
    }
    read.getter = entry.front().get<std::string>();
    // Stops before the last part, which is the value: of three parts, just the one at index 1 is a
    // key.
    for (std::size_t part = 1; part + 1 < entry.size(); ++part) {
      read.keys.push_back(entry[part].get<std::string>());
    }
    read.value = entry.back().get<std::string>();
    if (auto problem = checkStateEntry(read, functions)) return failAt(error, place, *problem);
    world.state.push_back(std::move(read));
  }
  return true;
}

}  // namespace

// Shows a getter of one parameter given two keys as "takes 1 key, not 2". The keys are counted but
// their texts are not examined.
std::optional<std::string> checkStateEntry(const StateEntry& entry,
                                           const StateFunctions& functions) {
  const SystemFunction* getter = functions.getter(entry.getter);
  if (getter == nullptr) return "'" + entry.getter + "' is not a getter of the game state";
  const auto keys = static_cast<std::size_t>(getter->parameterCount);
  if (entry.keys.size() != keys) {
    return entry.getter + " takes " + std::to_string(keys) + (keys == 1 ? " key" : " keys") +
           ", not " + std::to_string(entry.keys.size());
  }
  return std::nullopt;
}

bool parseWorld(std::string_view json, const StateFunctions& functions, World& world,
                WorldError& error) {
  // Starts from an empty world, so nothing of an earlier one remains. After a failure it may hold
  // the entries read before the problem.
  world = {};
  if (nestsDeeperThan(json, kDepthLimit)) {
    return failAt(error, "the file", "nested more than " + std::to_string(kDepthLimit) + " deep");
  }
  // The last argument turns exceptions off, so that invalid text gives a discarded value to test
  // for.
  const Json top = Json::parse(json, nullptr, false);
  if (top.is_discarded()) return failAt(error, "the file", "not valid JSON");
  if (!top.is_object()) return failAt(error, "the file", "not a JSON object");
  // This JSON type keeps its keys sorted, so the first problem named follows that order and not
  // the file's. Either section may be absent, and {} gives an empty world.
  for (const auto& [key, value] : top.items()) {
    if (key == kAnswersKey) {
      if (!readAnswers(value, world, error)) return false;
    } else if (key == kStateKey) {
      if (!readState(value, functions, world, error)) return false;
    } else {
      return failAt(error, key, "unknown key (a world file has \"answers\" and \"state\")");
    }
  }
  return true;
}

}  // namespace solvane::machine
