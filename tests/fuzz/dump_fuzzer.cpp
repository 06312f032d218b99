// Fuzz target: dumps arbitrary bytes as SolvaneDump does. Every module that the
// reader accepts must print without a read out of bounds or undefined
// behaviour, whatever its words, constant indexes and entry points hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "driver/module_dump.h"
#include "output/module_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  solvane::Module module;
  solvane::ReadError error;
  if (solvane::readModule(std::span<const uint8_t>(data, size), module, error)) {
    solvane::dumpModule(sink, module);
  }
  return 0;
}
