/*
 * Holds the table that ties each command's name and summary to its function, and helpers that the
 * commands share for exit statuses, usage errors, quoting and option values. inQuotes relies on
 * appendOneLine, which copies the stretch that plainPrefix finds free of control characters and
 * escapes what needs it in the rest. Standard output is buffered, so finishOutput has to come
 * after a command's last write.
 */
#include "varno/commands.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace solvane::varno {

namespace {

constexpr std::array kCommands = {
    Command{"check", "report the errors of VARNO sources, for editors and CI", runCheck},
    Command{"build", "compile a VARNO source into a module and a listing", runBuild},
    Command{"functions", "list the system functions with their types and sub-ops", runFunctions},
    Command{"keys", "list the state keys that VARNO sources set, read and delete", runKeys},
    Command{"run", "run a function of a script or module, with a stand-in for the game", runRun},
    Command{"test", "run transcript tests (.vtest) and show how their transcripts differ", runTest},
    Command{"lsp", "run the language server for editors (over standard input and output)", runLsp},
};

}  // namespace

std::span<const Command> commands() {
  return kCommands;
}

int printVersion() {
  std::printf("varno %s\n", SOLVANE_VERSION);
  return finishOutput();
}

int finishOutput() {
  // fflush pushes out what is still buffered; ferror catches a write that failed earlier, whose
  // flag stays set even when this flush succeeds.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "varno: error: cannot write the output\n");
  return 1;
}

int usageError(std::string_view command, std::string_view message) {
  const std::string_view space = command.empty() ? "" : " ";
  std::fprintf(stderr, "varno: error: %.*s\nTry 'varno%.*s%.*s --help'.\n",
               static_cast<int>(message.size()), message.data(), static_cast<int>(space.size()),
               space.data(), static_cast<int>(command.size()), command.data());
  return 2;
}

namespace {

bool isPlain(char c) {
  // Plain char may be signed: a UTF-8 byte such as 0xC3 would then be negative, fall below 0x20
  // and be escaped.
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte != 0x7F;
}

// Whether one of the eight bytes of `word` is a control character: below 0x20,
// or 0x7F. Messages run to a million lines, so they are looked at a word at a time.
bool hasControl(uint64_t word) {
  constexpr uint64_t kEach = 0x0101010101010101;
  constexpr uint64_t kHigh = 0x8080808080808080;
  const uint64_t deletes = word ^ (kEach * 0x7F);
  // For a byte 0x1F, subtracting 0x20 gives 0xFF, whose high bit survives `& ~word`; 'A' gives
  // 0x21, and 0xC3 gives 0xA3, whose high bit ~word removes. A borrow can wrongly mark only a byte
  // above a real control character, so the yes or no holds.
  return (((word - kEach * 0x20) & ~word) | ((deletes - kEach) & ~deletes)) & kHigh;
}

std::size_t plainPrefix(std::string_view text) {
  std::size_t at = 0;
  // This loop finds only the word, the next one the exact byte. With a newline at offset 13 of 20
  // bytes, it stops at 8 and the byte loop advances to 13.
  for (uint64_t word; at + sizeof word <= text.size(); at += sizeof word) {
    std::memcpy(&word, text.data() + at, sizeof word);
    if (hasControl(word)) break;
  }
  while (at < text.size() && isPlain(text[at])) ++at;
  return at;
}

}  // namespace

void appendHex(std::string& text, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  text += kDigits[byte >> 4];
  text += kDigits[byte & 0xF];
}

void appendOneLine(std::string& line, std::string_view text) {
  // Most texts hold no control character and are taken whole.
  const std::size_t plain = plainPrefix(text);
  line.append(text.data(), plain);
  for (const char c : text.substr(plain)) {
    if (isPlain(c)) {
      line += c;
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\t') {
      line += "\\t";
    } else if (c == '\r') {
      line += "\\r";
    } else {
      line += "\\x";
      appendHex(line, static_cast<unsigned char>(c));
    }
  }
}

std::string inQuotes(std::string_view text) {
  std::string quoted(1, '\'');
  appendOneLine(quoted, text);
  return quoted += '\'';
}

std::optional<std::string_view> optionValue(std::span<char*> args, std::size_t& index,
                                            std::string_view option) {
  const std::string_view arg = args[index];
  if (arg == option) {
    // The index stays put when no argument follows. Otherwise the next argument is the value
    // whatever it looks like, even with a leading '-'.
    if (index + 1 == args.size()) return std::string_view();
    return std::string_view(args[++index]);
  }
  if (!arg.starts_with(option) || arg.size() == option.size()) return std::nullopt;
  const std::string_view rest = arg.substr(option.size());
  // A short option takes its value attached, a long one after "=".
  if (!option.starts_with("--")) return rest;
  // `--listing=out` gives `out`, while `--listings` is another option and gives nothing.
  if (rest.starts_with('=')) return rest.substr(1);
  return std::nullopt;
}

}  // namespace solvane::varno
