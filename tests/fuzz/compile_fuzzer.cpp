// Fuzz target: compiles arbitrary bytes as a source and, when they compile,
// writes the listing. Any crash, sanitizer report or fatal exit is a fault:
// no source may stop the compiler other than through a diagnostic.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "compiler/parser.h"
#include "driver/line_reader.h"
#include "lexer/input_source.h"
#include "output/listing.h"
#include "program/code_buffer.h"
#include "program/constant_pool.h"
#include "program/symbol_table.h"

namespace {

struct Toolchain {
  solvane::InputSource source;
  solvane::CodeBuffer code;
  solvane::Dictionary system{solvane::kSystemDictionaryName};
  solvane::Compiler compiler{code, system};
  solvane::ConstantPool pool;
  solvane::Parser parser{source, code, pool, compiler};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Toolchain tools;
  solvane::SourceLineReader reader(std::string(reinterpret_cast<const char*>(data), size));
  const int status = tools.parser.compileProgram([&reader](int) { return reader.readSourceLine(); },
                                                 [](const char*) { return 0; }, 0);
  if (status == 0) {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    solvane::writeListing(sink, tools.code, tools.pool, *tools.compiler.root);
  }
  return 0;
}
