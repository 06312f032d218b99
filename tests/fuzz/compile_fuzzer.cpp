// Fuzz target: compiles arbitrary bytes as a source and, when they compile,
// writes the listing. Any crash, sanitizer report or fatal exit is a fault:
// no source may stop the compiler other than through a diagnostic.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "compiler/compilation.h"
#include "driver/line_reader.h"
#include "output/listing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  solvane::Compilation tools;
  solvane::SourceLineReader reader(std::string(reinterpret_cast<const char*>(data), size));
  const int status = tools.parser.compileProgram([&reader](int) { return reader.readSourceLine(); },
                                                 [](const char*) { return 0; }, 0);
  if (status == 0) {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    solvane::writeListing(sink, tools.code, tools.pool, *tools.compiler.root);
  }
  return 0;
}
