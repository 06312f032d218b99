// Fuzz target: reads arbitrary bytes as a module file. The reader must reject
// every damaged module cleanly: no read out of bounds, no huge allocation.
#include <cstddef>
#include <cstdint>
#include <span>

#include "output/module_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  solvane::Module module;
  solvane::ReadError error;
  solvane::readModule(std::span<const uint8_t>(data, size), module, error);
  return 0;
}
