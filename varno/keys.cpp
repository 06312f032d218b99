// varno keys: the state keys that scripts share through the engine's stores,
// as literals: for each key, the files and lines that set, read and delete it.
// A key spelt one way where it is set and another where it is read shows as two.
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/compilation.h"
#include "varno/command_line.h"
#include "varno/commands.h"
#include "varno/compile_source.h"
#include "varno/diagnostic_format.h"
#include "warnings/finder.h"

namespace solvane::varno {

namespace {

using Json = nlohmann::ordered_json;

// Compiles each named script with a warning finder attached to its parser and gathers the key uses
// that the finder returns into one table, sorted by store and then key. Uses from different files
// meet in the same entry, so nothing is printed until the last file is done. The table then goes
// to standard output as aligned text or JSON, while errors go to standard error. A file that
// cannot be read or compiled adds no uses and makes the exit status 1, but the other files are
// still listed.
constexpr std::string_view kKeysCommand = "keys";

constexpr char kKeysHelp[] =
    "Usage: varno keys FILE... [--json]\n"
    "\n"
    "Compiles each FILE ('-' reads standard input) and lists every state key that\n"
    "the scripts use as a string literal: the key of a $SET_..._ASL setter (its\n"
    "next-to-last argument), of a $GET_..._ASL getter or an $IF_..._ASL test (its\n"
    "last), and of a $DELETE_..._ASL call (its last). For each store and key, in\n"
    "the order of their names, one line per use:\n"
    "\n"
    "  STORE  \"KEY\"  set|read|delete  FILE:LINE:COL\n"
    "\n"
    "with a '!' after the key when it is read but no FILE sets it. A FILE that\n"
    "does not compile has its error printed on standard error, as 'varno check'\n"
    "prints it, and its keys are left out.\n"
    "\n"
    "Options:\n"
    "  --json       print a JSON array with one object per key: store, key, set,\n"
    "               read and delete (arrays of file, line and column)\n"
    "  --help       print this help and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "Exit status: 0 when every file compiles, 1 when any fails or cannot be read,\n"
    "2 on a usage error.\n";

// Indexed like KeyUses::byUse. The order must match the values of the finder's use enumeration,
// which runKeys casts straight to an index.
constexpr std::string_view kUseNames[] = {"set", "read", "delete"};

struct Place {
  // A view of the name collected from the command line, whose text must outlive the table.
  std::string_view file;
  SourceLocation location;
};

// The uses of one key, by what they do.
struct KeyUses {
  // Index 0 holds the places that set the key, 1 those that read it and 2 those that delete it, in
  // the order the files were given.
  std::vector<Place> byUse[3];
};

using KeyTable = std::map<std::pair<std::string, std::string>, KeyUses>;

std::string placeText(const Place& place) {
  return std::string(place.file) + ":" + std::to_string(place.location.line) + ":" +
         std::to_string(place.location.column);
}

// Goes over the table twice, since the column widths must be known before the first line is
// printed.
void printTable(const KeyTable& keys) {
  std::size_t storeWidth = 0;
  std::size_t keyWidth = 0;
  for (const auto& [name, uses] : keys) {
    storeWidth = std::max(storeWidth, name.first.size());
    // Room for the two quotes and a possible '!': a key of 2 characters gives a width of 5,
    // whether or not it is marked.
    keyWidth = std::max(keyWidth, name.second.size() + 3);
  }
  for (const auto& [name, uses] : keys) {
    // Deleting does not count as setting: a key that is read and deleted is still marked, while
    // one that is only deleted is not.
    const bool unset = uses.byUse[0].empty() && !uses.byUse[1].empty();
    const std::string key = "\"" + name.second + "\"" + (unset ? "!" : "");
    for (std::size_t use = 0; use < 3; ++use) {
      for (const Place& place : uses.byUse[use]) {
        std::printf("%-*s  %-*s  %-6s  %s\n", static_cast<int>(storeWidth), name.first.c_str(),
                    static_cast<int>(keyWidth), key.c_str(), std::string(kUseNames[use]).c_str(),
                    placeText(place).c_str());
      }
    }
  }
}

// Each object has all three arrays, empty ones included, and the ordered JSON type keeps the
// members in the order they are added here.
void printJson(const KeyTable& keys) {
  Json list = Json::array();
  for (const auto& [name, uses] : keys) {
    Json key = {{"store", name.first}, {"key", name.second}};
    for (std::size_t use = 0; use < 3; ++use) {
      Json places = Json::array();
      for (const Place& place : uses.byUse[use]) {
        places.push_back({{"file", place.file},
                          {"line", place.location.line},
                          {"column", place.location.column}});
      }
      key[std::string(kUseNames[use])] = std::move(places);
    }
    list.push_back(std::move(key));
  }
  // A key or file name may hold bytes that are not UTF-8. The replace handler substitutes them,
  // where the default one would throw. An empty table prints as [].
  const std::string text = list.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

int runKeys(std::span<char*> args) {
  ReportOptions options;
  bool json = false;
  std::vector<std::string_view> files;
  const auto takeFile = [&files](std::string_view file) {
    files.push_back(file);
    return std::optional<std::string>();
  };
  const auto takeOption = [&json](std::span<char*> args, std::size_t& index, std::string&) {
    if (std::string_view(args[index]) != "--json") return false;
    json = true;
    return true;
  };
  if (const auto status =
          readCommandLine(args, kKeysCommand, kKeysHelp, options, {takeFile, takeOption})) {
    return *status;
  }
  if (files.empty()) return usageError(kKeysCommand, "no source file given");

  bool allCompiled = true;
  KeyTable keys;
  // Copies the options, so it has to be made after the command line is read.
  DiagnosticReport errors(options, stderr);
  const warnings::WarningSettings settings;
  for (const std::string_view file : files) {
    std::string bytes;
    std::string reason;
    if (!readSource(file, bytes, reason)) {
      std::fprintf(stderr, "varno: error: cannot read %s: %s\n", inQuotes(file).c_str(),
                   reason.c_str());
      allCompiled = false;
      continue;
    }
    auto compilation = std::make_unique<Compilation>();
    auto finder = std::make_unique<warnings::WarningFinder>(settings);
    // Must come before compileSource, because the finder learns of key uses only while the parser
    // runs.
    compilation->parser.setRecorder(finder.get());
    if (const std::optional<Diagnostic> error = compileSource(*compilation, bytes)) {
      // Freed before another compilation explains the errors.
      finder.reset();
      compilation.reset();
      errors.addFailure(file, bytes, *error);
      allCompiled = false;
      continue;
    }
    for (const warnings::KeyUse& use : finder->finish(std::string(file)).keys) {
      // The first use of a key creates its entry. If one file sets a key and a later one reads it,
      // both places land in the same entry, under byUse[0] and byUse[1], and the key gets no '!'.
      // The entry's name is made of strings of its own, which outlive this file's finder.
      keys[{use.store, use.key}].byUse[static_cast<std::size_t>(use.use)].push_back(
          {file, use.location});
    }
  }
  errors.finish();
  if (json) {
    printJson(keys);
  } else {
    printTable(keys);
  }
  const int written = finishOutput();
  // A failed file decides the status even when the output was written; otherwise the result of
  // finishing the output does.
  return allCompiled ? written : 1;
}

}  // namespace solvane::varno
