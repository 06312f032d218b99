// Fuzz target: reads arbitrary bytes as a module file. The reader must reject
// every damaged module cleanly: no read out of bounds, no huge allocation. What
// it accepts must keep its promises: the header word first, the empty text as
// constant 0, and every text and entry point where its index finds it, inside
// the bytes and inside the code.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "output/module_reader.h"
#include "program/code_words.h"

namespace {

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "module_reader_fuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  solvane::Module module;
  solvane::ReadError error;
  if (!solvane::readModule(bytes, module, error)) {
    check(error.offset <= size, "a fault reported beyond the end of the file");
    return 0;
  }
  check(!module.words.empty() && module.words[0] == solvane::kHeaderWord, "no header word");
  check(module.constants.size() > 0 && module.constants[0].empty(), "constant 0 is not empty");
  auto inside = [bytes](std::string_view text) {
    const auto* first = reinterpret_cast<const char*>(bytes.data());
    return text.data() >= first && text.data() + text.size() <= first + bytes.size();
  };
  for (std::size_t i = 0; i < module.constants.size(); ++i) {
    check(inside(module.constants[i]), "a constant outside the file");
  }
  for (const solvane::EntryPoint entry : module.entryPoints) {
    check(inside(entry.name), "an entry-point name outside the file");
    check(entry.address > 0 && entry.address < module.words.size(),
          "an entry point beyond the code");
  }
  return 0;
}
