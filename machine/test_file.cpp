/*
 * Parses a transcript test in one pass over its lines: those before the separator are read as keys
 * and values into the TestFile, and those after it become the expected transcript. The first bad
 * header line stops the parse with its number and problem, while a missing separator, program or
 * call is found once the header loop is over. Quoted values go through parseQuotedTexts, and state
 * entries through the check that world files use too.
 */
#include "machine/test_file.h"

#include <charconv>

#include "machine/world_file.h"
#include "program/catalogue.h"

namespace solvane::machine {

namespace {

// Strips spaces and tabs from both ends; a blank text gives an empty view, before the subtraction
// below could work on a position that was not found.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The leading word of `text` and what follows it.
std::pair<std::string_view, std::string_view> firstWord(std::string_view text) {
  text = trimmed(text);
  const auto end = text.find_first_of(" \t");
  if (end == std::string_view::npos) return {text, {}};
  return {text.substr(0, end), trimmed(text.substr(end))};
}

int hexDigit(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

// The lines of `text`, each without its LF and a CR before it.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // A final LF adds no empty line: "a\n" gives one line, and "a\n\nb" gives three.
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Stores one header in `test`, or returns false with `problem` set. A repeated program, call or
// max-steps line replaces the earlier one, state and input lines add up in order, and a second
// answer for the same function is refused.
bool readHeaderLine(std::string_view key, std::string_view rest, const StateFunctions& functions,
                    TestFile& test, std::string& problem) {
  const auto wrong = [&problem](std::string text) {
    problem = std::move(text);
    return false;
  };
  std::vector<std::string> texts;
  if (key == "script" || key == "module") {
    if (rest.empty()) return wrong("no path given");
    test.program = rest;
    test.isScript = key == "script";
    return true;
  }
  if (key == "call") {
    const auto [name, args] = firstWord(rest);
    if (name.empty()) return wrong("no function given");
    // No arguments at all is valid here, since parseQuotedTexts takes an empty line as zero texts.
    // The keys below that need a text must check the count themselves.
    if (!parseQuotedTexts(args, test.args)) return wrong("arguments must be quoted texts");
    test.function = name;
    return true;
  }
  if (key == "answer") {
    const auto [name, answers] = firstWord(rest);
    if (findSystemFunction(name) == nullptr) {
      return wrong("'" + std::string(name) + "' is not a system function");
    }
    if (!parseQuotedTexts(answers, texts) || texts.empty()) {
      return wrong("an answer needs one or more quoted texts");
    }
    Answers& entry = test.world.answers[std::string(name)];
    // Texts are never stored empty here, so an entry that already has some came from an earlier
    // line.
    if (!entry.texts.empty()) return wrong("a second answer line for " + std::string(name));
    entry.everyCall = texts.size() == 1;
    entry.texts = std::move(texts);
    return true;
  }
  if (key == "state") {
    const auto [getter, parts] = firstWord(rest);
    if (!parseQuotedTexts(parts, texts) || texts.empty()) {
      return wrong("a state entry needs its keys and the value as quoted texts");
    }
    // The last text is the value and those before it are the keys, so "millQuest" "accepted" gives
    // one key. A single text is a value without keys, which passes if the getter takes no
    // parameters.
    StateEntry entry{std::string(getter), {}, texts.back()};
    texts.pop_back();
    entry.keys = std::move(texts);
    if (auto invalid = checkStateEntry(entry, functions)) return wrong(*invalid);
    test.world.state.push_back(std::move(entry));
    return true;
  }
  if (key == "input") {
    if (!parseQuotedTexts(rest, texts) || texts.size() != 1) {
      return wrong("an input line needs one quoted text");
    }
    test.input.push_back(std::move(texts.front()));
    return true;
  }
  if (key == "max-steps") {
    uint64_t steps = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), steps);
    // from_chars stops at the first byte that is no digit, so "100x" reads as 100 with `end` short
    // of the text; comparing `end` refuses it. A number beyond 64 bits sets `error`.
    if (rest.empty() || error != std::errc() || end != rest.data() + rest.size()) {
      return wrong("max-steps needs a whole number");
    }
    test.maxSteps = steps;
    return true;
  }
  return wrong("unknown header '" + std::string(key) + "'");
}

}  // namespace

// Clears `texts` first. After a false return it may still hold the texts read before the fault,
// the last one perhaps cut short.
bool parseQuotedTexts(std::string_view line, std::vector<std::string>& texts) {
  texts.clear();
  std::size_t at = 0;
  for (;;) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at == line.size()) return true;
    if (line[at++] != '"') return false;
    // Added before its bytes are read, so that "" yields an empty text rather than none.
    std::string& text = texts.emplace_back();
    for (;;) {
      if (at == line.size()) return false;
      const char byte = line[at++];
      if (byte == '"') break;
      if (byte != '\\') {
        text += byte;
        continue;
      }
      if (at == line.size()) return false;
      const char escaped = line[at++];
      if (escaped == '"' || escaped == '\\') {
        text += escaped;
      } else if (escaped == 'n') {
        text += '\n';
      } else if (escaped == 't') {
        text += '\t';
      } else if (escaped == 'x' && at + 2 <= line.size() && hexDigit(line[at]) >= 0 &&
                 hexDigit(line[at + 1]) >= 0) {
        // Takes exactly two digits: \x41 is 4 * 16 + 1 = 65, the letter A, and a digit after them
        // is an ordinary byte.
        text += static_cast<char>(hexDigit(line[at]) * 16 + hexDigit(line[at + 1]));
        at += 2;
      } else {
        return false;
      }
    }
    // Texts must be set apart by a space or tab, so "a""b" is refused.
    if (at < line.size() && line[at] != ' ' && line[at] != '\t') return false;
  }
}

bool parseTestFile(std::string_view text, const StateFunctions& functions, TestFile& test,
                   TestFileError& error) {
  test = {};
  const std::vector<std::string_view> lines = splitLines(text);
  std::size_t number = 0;
  bool separated = false;
  for (; number < lines.size() && !separated; ++number) {
    const std::string_view line = trimmed(lines[number]);
    if (line == kTestSeparator) {
      separated = true;
      continue;
    }
    // A '#' starts a comment just at the beginning of a line; later in a line it belongs to the
    // value.
    if (line.empty() || line.starts_with('#')) continue;
    // The first colon splits the line, so a value may contain colons of its own.
    const auto colon = line.find(':');
    std::string problem = "a header line is 'KEY: VALUE'";
    if (colon == std::string_view::npos ||
        !readHeaderLine(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)), functions,
                        test, problem)) {
      error = {number + 1, problem};
      return false;
    }
  }
  if (!separated) {
    error = {number, "no line '---' before the transcript"};
    return false;
  }
  if (test.program.empty()) {
    // The loop's last increment has moved `number` past the separator, so it is now that line's
    // number counted from one, and also the index of the first transcript line.
    error = {number, "no 'script:' or 'module:' line"};
    return false;
  }
  if (test.function.empty()) {
    error = {number, "no 'call:' line"};
    return false;
  }
  // The header is kept byte for byte, so that an update rewrites the transcript only.
  std::size_t headerEnd = 0;
  // Steps over `number` line ends in the raw text, since the split lines have lost their CR and LF
  // bytes.
  for (std::size_t line = 0; line < number; ++line) {
    headerEnd = text.find('\n', headerEnd);
    headerEnd = headerEnd == std::string_view::npos ? text.size() : headerEnd + 1;
  }
  test.header = text.substr(0, headerEnd);
  // A separator that is the last line may lack its LF; adding it lets transcript lines follow the
  // header directly.
  if (!test.header.ends_with('\n')) test.header += '\n';
  test.expected.assign(lines.begin() + static_cast<std::ptrdiff_t>(number), lines.end());
  // No transcript line is empty, so empty lines at the end are an editor's.
  while (!test.expected.empty() && test.expected.back().empty()) test.expected.pop_back();
  return true;
}

}  // namespace solvane::machine
