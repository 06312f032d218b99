#include "machine/host.h"

#include <regex.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "machine/faults.h"
#include "machine/limits.h"

namespace solvane::machine {

namespace {

constexpr std::string_view kSay = "$SAY";
constexpr std::string_view kListen = "$LISTEN";
constexpr std::string_view kListenText = "$LISTENTEXT";
constexpr std::string_view kGrep = "$GREP";
constexpr std::string_view kDebug = "$DEBUG";
constexpr std::string_view kDebugWrite = "$DebugWrite";

// The X of a name spelled `$<prefix>X` or, with a suffix, `$X<suffix>`; or nothing.
std::optional<std::string_view> stem(std::string_view name, std::string_view prefix,
                                     std::string_view suffix = {}) {
  if (!name.starts_with('$')) return std::nullopt;
  const std::string_view rest = name.substr(1);
  if (rest.starts_with(prefix) && rest.size() > prefix.size()) return rest.substr(prefix.size());
  if (!suffix.empty() && rest.ends_with(suffix) && rest.size() > suffix.size()) {
    return rest.substr(0, rest.size() - suffix.size());
  }
  return std::nullopt;
}

// The library takes kilobytes for each atom of a pattern, and parses each group
// by a call of its own; it compiles a bounded repetition by copying what it
// repeats, and an optional copy costs memory in proportion to all the others.
// A pattern of a million bytes, "a{1,32767}" or nested repetitions of a hundred
// would take gigabytes, and a million "(" the process's stack. So a pattern
// that, with its repetitions expanded, holds more than this many atoms and
// groups is a bad pattern.
constexpr uint64_t kPatternAtomLimit = 1000;

// The count that an interval "{n}", "{n,}" or "{n,m}" at the start of `text`
// copies its atom ("{n,}" n times and once more, optional), with its length in
// `length`; nothing when it is no interval.
std::optional<uint64_t> intervalCopies(std::string_view text, std::size_t& length) {
  const auto number = [&text](std::size_t& at) -> std::optional<uint64_t> {
    const std::size_t first = at;
    uint64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(text[at] - '0'),
                                 kPatternAtomLimit + 1);
    }
    if (at == first) return std::nullopt;
    return value;
  };
  std::size_t at = 1;
  const std::optional<uint64_t> low = number(at);
  if (!low) return std::nullopt;
  uint64_t copies = *low;
  if (at < text.size() && text[at] == ',') {
    ++at;
    const std::optional<uint64_t> high = number(at);
    copies = high ? std::max(*low, *high) : *low + 1;
  }
  if (at >= text.size() || text[at] != '}') return std::nullopt;
  length = at + 1;
  return copies;
}

// The atoms of `pattern` once its intervals are expanded, counted up to just
// past the limit: a bracket expression, an escaped byte or any other byte is
// one atom, a group one more than the sum of its alternatives, and an interval
// multiplies the atom before it.
uint64_t expandedAtoms(std::string_view pattern) {
  struct Group {
    uint64_t total = 0;  // the atoms before the last one
    uint64_t last = 0;   // the last atom's, which an interval multiplies
  };
  std::vector<Group> groups(1);
  const auto atom = [&groups](uint64_t count) {
    Group& group = groups.back();
    group.total = std::min(group.total + group.last, kPatternAtomLimit + 1);
    group.last = count;
  };
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    const char byte = pattern[at];
    std::size_t length = 0;
    if (byte == '(') {
      groups.emplace_back().total = 1;
    } else if (byte == ')' && groups.size() > 1) {
      const Group inner = groups.back();
      groups.pop_back();
      atom(std::min(inner.total + inner.last, kPatternAtomLimit + 1));
    } else if (byte == '|') {
      atom(0);
    } else if (byte == '{') {
      if (const auto copies = intervalCopies(pattern.substr(at), length)) {
        groups.back().last = std::min(groups.back().last * *copies, kPatternAtomLimit + 1);
        at += length - 1;
      } else {
        atom(1);
      }
    } else if (byte == '[') {
      // "[]...]" and "[^]...]" hold their first "]"; "[:alpha:]" and its kin hold theirs.
      std::size_t end = at + 1;
      if (end < pattern.size() && pattern[end] == '^') ++end;
      if (end < pattern.size() && pattern[end] == ']') ++end;
      while (end < pattern.size() && pattern[end] != ']') {
        if (pattern[end] == '[' && end + 1 < pattern.size() &&
            (pattern[end + 1] == ':' || pattern[end + 1] == '=' || pattern[end + 1] == '.')) {
          const std::size_t close = pattern.find(std::string{pattern[end + 1], ']'}, end + 2);
          end = close == std::string_view::npos ? pattern.size() : close + 2;
        } else {
          ++end;
        }
      }
      at = end;
      atom(1);
    } else {
      if (byte == '\\') ++at;
      atom(1);
    }
  }
  uint64_t atoms = 0;
  for (const Group& group : groups) atoms += group.total + group.last;
  return atoms;
}

// Whether `pattern`, a POSIX extended expression taken without regard to case,
// matches somewhere in `text`; nothing when it does not compile. The library
// reads C strings, so a text is cut at its first NUL byte.
std::optional<bool> grep(const std::string& pattern, const std::string& text) {
  if (expandedAtoms(pattern) > kPatternAtomLimit) return std::nullopt;
  regex_t compiled;
  if (regcomp(&compiled, pattern.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB) != 0) {
    return std::nullopt;
  }
  const bool matched = regexec(&compiled, text.c_str(), 0, nullptr, 0) == 0;
  regfree(&compiled);
  return matched;
}

}  // namespace

StateFunctions::StateFunctions() {
  std::map<std::string_view, const SystemFunction*, std::less<>> getters;
  for (const SystemFunction& row : catalogue()) {
    if (const auto x = stem(row.name, "GET_", "_GET")) getters.emplace(*x, &row);
  }
  std::map<std::string_view, const SystemFunction*, std::less<>> pairs;
  for (const SystemFunction& row : catalogue()) {
    const auto x = stem(row.name, "SET_", "_SET");
    if (!x) continue;
    const auto getter = getters.find(*x);
    if (getter == getters.end() || getter->second->parameterCount + 1 != row.parameterCount) {
      continue;
    }
    pairs.emplace(*x, getter->second);
    actions_[row.name] = {StateRole::kSetter, getter->second->name};
    actions_[getter->second->name] = {StateRole::kGetter, getter->second->name};
  }
  for (const SystemFunction& row : catalogue()) {
    StateRole role = StateRole::kDeleter;
    auto x = stem(row.name, "DELETE_", "_DELETE");
    if (!x) {
      x = stem(row.name, "IF_");
      role = StateRole::kTest;
    }
    if (!x) continue;
    const auto pair = pairs.find(*x);
    if (pair == pairs.end() || pair->second->parameterCount != row.parameterCount) continue;
    actions_[row.name] = {role, pair->second->name};
  }
}

StateAction StateFunctions::of(std::string_view name) const {
  const auto found = actions_.find(name);
  return found == actions_.end() ? StateAction{} : found->second;
}

const SystemFunction* StateFunctions::getter(std::string_view name) const {
  const StateAction action = of(name);
  if (action.role != StateRole::kGetter) return nullptr;
  return findSystemFunction(name);
}

bool InputLines::next(std::string& line, std::size_t limit) {
  line.clear();
  if (file_ == nullptr) {
    if (nextLine_ < lines_.size()) line = lines_[nextLine_++];
    return line.size() <= limit;
  }
  if (!prompt_.empty()) {
    std::fflush(stdout);
    std::fputs(prompt_.c_str(), stderr);
  }
  // A line is never held past the limit, however long the input runs on.
  int byte;
  while ((byte = std::getc(file_)) != EOF && byte != '\n') {
    if (line.size() > limit) continue;
    line.push_back(static_cast<char>(byte));
  }
  if (byte == '\n' && line.ends_with('\r')) line.pop_back();
  return line.size() <= limit;
}

Host::Host(const StateFunctions& functions, World world, InputLines& input, Outputs outputs)
    : functions_(functions), input_(input), outputs_(std::move(outputs)) {
  for (auto& [name, answers] : world.answers) {
    answers_.emplace(name, std::pair(std::move(answers), std::size_t{0}));
  }
  for (StateEntry& entry : world.state) {
    Key key{std::move(entry.getter)};
    key.insert(key.end(), std::make_move_iterator(entry.keys.begin()),
               std::make_move_iterator(entry.keys.end()));
    store(std::move(key), std::move(entry.value));
  }
}

std::vector<StateEntry> Host::finalState() const {
  std::vector<StateEntry> entries;
  entries.reserve(state_.size());
  for (const auto& [key, value] : state_) {
    entries.push_back({key.front(), Key(key.begin() + 1, key.end()), value});
  }
  return entries;
}

void Host::store(Key key, std::string value) {
  uint64_t size = value.size();
  for (std::size_t index = 1; index < key.size(); ++index) size += key[index].size();
  const auto [place, added] = state_.try_emplace(std::move(key));
  if (!added)
    heldBytes_ -= place->second.size();
  else
    heldBytes_ += size - value.size();
  heldBytes_ += value.size();
  place->second = std::move(value);
}

void Host::remove(const Key& key) {
  const auto found = state_.find(key);
  if (found == state_.end()) return;
  for (std::size_t index = 1; index < key.size(); ++index) heldBytes_ -= key[index].size();
  heldBytes_ -= found->second.size();
  state_.erase(found);
}

bool Host::answer(const SystemFunction& function, std::span<const Value> args, std::string& result,
                  std::string_view& fault) {
  result.clear();
  const std::string_view name = function.name;
  const StateAction action = functions_.of(name);
  if (action.role != StateRole::kNone) {
    Key key{std::string(action.getter)};
    const std::size_t keyCount = action.role == StateRole::kSetter ? args.size() - 1 : args.size();
    for (std::size_t index = 0; index < keyCount; ++index) key.emplace_back(args[index].text());
    switch (action.role) {
      case StateRole::kSetter:
        store(std::move(key), std::string(args.back().text()));
        return true;
      case StateRole::kDeleter:
        remove(key);
        return true;
      case StateRole::kGetter:
        if (const auto found = state_.find(key); found != state_.end()) {
          result = found->second;
          return true;
        }
        break;
      case StateRole::kTest:
        if (state_.contains(key)) {
          result.push_back('1');
          return true;
        }
        break;
      case StateRole::kNone:
        break;
    }
  }
  if (const auto answers = answers_.find(name); answers != answers_.end()) {
    auto& [given, next] = answers->second;
    if (given.everyCall)
      result = given.texts.front();
    else if (next < given.texts.size())
      result = given.texts[next++];
    if (name == kListen) heard_ = result;
    return true;
  }
  return defaultAnswer(function, args, result, fault);
}

bool Host::defaultAnswer(const SystemFunction& function, std::span<const Value> args,
                         std::string& result, std::string_view& fault) {
  const std::string_view name = function.name;
  if (name == kSay) {
    if (outputs_.say) outputs_.say(args[0].text());
  } else if (name == kDebug || name == kDebugWrite) {
    if (outputs_.debug) outputs_.debug(args[0].text());
  } else if (name == kListen) {
    if (!input_.next(heard_, kTextLimit)) {
      fault = faults::kTextTooLong;
      return false;
    }
    result = heard_;
  } else if (name == kListenText) {
    result = heard_;
  } else if (name == kGrep) {
    const auto matched = grep(std::string(args[0].text()), std::string(args[1].text()));
    if (!matched) {
      fault = faults::kBadPattern;
      return false;
    }
    if (*matched) result.push_back('1');
  }
  return true;
}

}  // namespace solvane::machine
