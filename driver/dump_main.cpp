// SolvaneDump: prints what a module file holds, for a module that came without
// its source. Usage: SolvaneDump <module file>
//
// The output, on standard output, has four blocks:
//
//   code words: 8
//   constants: 4
//   entry points: 3
//
//   constants:
//     000000 ""
//     000001 "a(0)"
//   ...
//
//   entry points:
//     000003 b
//   ...
//
//   code:
//           000000 06 000001 Noop
//   a
//           000001 02 000001 FetchConstant "a(0)"
//   ...
//
// Counts are decimal. Constant indexes and entry-point addresses are six
// hexadecimal digits, as in the operand field of the code lines that refer to
// them. Constant texts are shown in full between double quotes, with C-style
// escapes for backslashes, quotes and control characters, so that each stays on
// one line. Code lines have the listing's fields and mnemonics (a FetchConstant
// shows its text cut to the listing's width, escaped as above; a call shows the
// name of the entry point at its target), and every entry point's name stands on
// a line of its own before the word at its address.
//
// A file that cannot be read, or that is not a well-formed module, gives a
// message on standard error and exit status 1.

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "output/listing.h"
#include "output/module_reader.h"

namespace {

using solvane::Module;

constexpr char kUsage[] = "Usage: SolvaneDump <module file>\n";
constexpr char kUndefinedConstant[] = "Undefined";

bool readFile(const char* path, std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  uint8_t chunk[65536];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  const bool complete = !std::ferror(file);
  std::fclose(file);
  return complete;
}

// The entry points starting at each address, in table order.
using EntryPointIndex = std::unordered_map<uint32_t, std::vector<const std::string*>>;

EntryPointIndex indexEntryPoints(const Module& module) {
  EntryPointIndex index;
  for (const solvane::EntryPoint& entry : module.entryPoints) {
    index[entry.address].push_back(&entry.name);
  }
  return index;
}

void printCounts(const Module& module) {
  std::printf("code words: %zu\nconstants: %zu\nentry points: %zu\n", module.words.size(),
              module.constants.size(), module.entryPoints.size());
}

void printConstants(const Module& module) {
  std::printf("\nconstants:\n");
  for (std::size_t index = 0; index < module.constants.size(); ++index) {
    std::printf("  %06zx \"%s\"\n", index, solvane::escapeText(module.constants[index]).c_str());
  }
}

void printEntryPoints(const Module& module) {
  std::printf("\nentry points:\n");
  for (const solvane::EntryPoint& entry : module.entryPoints) {
    std::printf("  %06x %s\n", static_cast<unsigned>(entry.address),
                solvane::escapeText(entry.name).c_str());
  }
}

void printCode(const Module& module) {
  const EntryPointIndex entryPoints = indexEntryPoints(module);
  const solvane::CodeLineTexts texts{
      [&module](uint32_t index) {
        return index < module.constants.size() ? module.constants[index]
                                               : std::string(kUndefinedConstant);
      },
      [&entryPoints](uint32_t address) {
        const auto found = entryPoints.find(address);
        return found == entryPoints.end() ? std::string()
                                          : solvane::escapeText(*found->second.front());
      },
      true,
  };
  std::printf("\ncode:\n");
  for (std::size_t address = 0; address < module.words.size(); ++address) {
    const auto labels = entryPoints.find(static_cast<uint32_t>(address));
    if (labels != entryPoints.end()) {
      for (const std::string* name : labels->second) {
        std::printf("%s\n", solvane::escapeText(*name).c_str());
      }
    }
    const std::string line =
        solvane::formatCodeLine(static_cast<uint32_t>(address), module.words[address], texts);
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  const char* path = argv[1];
  std::vector<uint8_t> bytes;
  if (!readFile(path, bytes)) {
    std::fprintf(stderr, "SolvaneDump: cannot read module file %s\n", path);
    return 1;
  }
  Module module;
  solvane::ReadError error;
  if (!solvane::readModule(bytes, module, error)) {
    std::fprintf(stderr, "SolvaneDump: damaged module file %s: %s section, byte offset %zu: %s\n",
                 path, error.section.c_str(), error.offset, error.message.c_str());
    return 1;
  }
  printCounts(module);
  printConstants(module);
  printEntryPoints(module);
  printCode(module);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "SolvaneDump: cannot write the output\n");
    return 1;
  }
  return 0;
}
