// Compiles a source held in memory with a fresh set of compiler objects, and
// collects everything a test looks at: status, code words, constants,
// diagnostics and, after success, the module bytes and the listing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "output/module_reader.h"
#include "program/code_words.h"

namespace solvane::test {

// An entry point as the module lists it, with a name of its own that outlives
// the module's bytes.
struct PublicFunction {
  std::string name;
  uint32_t address = 0;
};

struct Compiled {
  int status = -1;  // compileProgram's result: 0 for success
  std::vector<uint32_t> words;
  std::vector<std::string> constants;
  std::vector<std::string> messages;  // each line the MessageSink received
  std::vector<uint8_t> module;        // module file bytes (success only)
  std::vector<PublicFunction> entryPoints;
  std::string listing;  // listing text (success only)
};

struct CompileOptions {
  uint8_t suppressSignature = 0;
  uint32_t maxCodeWords = kOperandLimit;
  uint32_t maxConstants = kOperandLimit;
  // The reader's blocks are handed to the compiler, as the driver hands them,
  // instead of one chunk at a time.
  bool inBlocks = false;
};

Compiled compile(std::string_view source, const CompileOptions& options = {});

// The messages joined with newlines, for readable failure output.
std::string joined(const std::vector<std::string>& lines);

// A text cut into its lines, without their line ends.
std::vector<std::string> linesOf(const std::string& text);

}  // namespace solvane::test
