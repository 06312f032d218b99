// Reads a module file back into its three sections. The bytes may come from a
// damaged file: every count and length is checked against what is left, so a
// corrupt module yields a ReadError naming the byte offset and the section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace solvane {

struct EntryPoint {
  std::string name;
  uint32_t address = 0;
};

struct Module {
  std::vector<uint32_t> words;
  std::vector<std::string> constants;
  std::vector<EntryPoint> entryPoints;
};

struct ReadError {
  std::size_t offset = 0;  // where the fault was found
  std::string section;     // "code", "constants" or "entry points"
  std::string message;
};

// True and `module` filled, or false and `error` filled.
bool readModule(std::span<const uint8_t> bytes, Module& module, ReadError& error);

}  // namespace solvane
