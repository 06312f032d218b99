// Fuzz target: compiles arbitrary bytes as a source, read in blocks as the
// driver reads it and one chunk at a time, which must be reported on alike; when
// they compile, writes the module and the listing to memory and reads the module
// back. Any crash, sanitizer report or fatal exit is a fault: no source may stop
// the compiler other than through a diagnostic. So is a module that breaks what
// the engine relies on: the module reader's rules (the header word first, the
// empty text as constant 0, every entry point inside the code), every constant
// index, jump and call inside the module, and every call and entry point at the
// first word of a function, which the entry point names.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compiler/compilation.h"
#include "driver/line_reader.h"
#include "output/listing.h"
#include "output/module_file.h"
#include "output/module_reader.h"
#include "output/module_writer.h"
#include "program/code_words.h"

namespace {

[[noreturn]] void fault(const char* what, uint32_t value) {
  std::fprintf(stderr, "compile_fuzzer: %s (0x%08x)\n", what, static_cast<unsigned>(value));
  std::abort();
}

void check(bool holds, const char* what, uint32_t value = 0) {
  if (!holds) fault(what, value);
}

// The module file lives in memory: the writer opens it by its /proc name, which
// truncates it for every input.
class MemoryFile {
 public:
  MemoryFile() : fd_(memfd_create("module", 0)), path_("/proc/self/fd/" + std::to_string(fd_)) {
    check(fd_ >= 0, "cannot create the in-memory module file");
  }
  const std::string& path() const { return path_; }

  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(lseek(fd_, 0, SEEK_END)));
    check(pread(fd_, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()),
          "cannot read the in-memory module file back");
    return bytes;
  }

 private:
  int fd_;
  std::string path_;
};

std::vector<uint8_t> writeModule(solvane::Compilation& tools) {
  static const MemoryFile file;
  solvane::ModuleWriter writer;
  check(writer.open(file.path()), "cannot open the in-memory module file");
  solvane::writeModule(writer, tools.code, tools.source, tools.pool, *tools.compiler.root);
  check(writer.close(), "cannot write the in-memory module file");
  return file.bytes();
}

void writeListing(solvane::Compilation& tools) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* listing = open_memstream(&text, &size);
  check(listing != nullptr, "cannot open the in-memory listing");
  check(solvane::writeListing(listing, tools.code, tools.pool, *tools.compiler.root),
        "cannot write the in-memory listing");
  std::fclose(listing);
  check(size > 0, "empty listing");
  std::free(text);
}

// The bare name of the user function whose first word is at each address.
std::unordered_map<uint32_t, std::string_view> functionStarts(const solvane::Dictionary& root) {
  std::unordered_map<uint32_t, std::string_view> starts;
  solvane::forEachScope(root, [&starts](const solvane::Dictionary& scope, std::string_view) {
    for (const solvane::Definition* entry = scope.definitions().head; entry != nullptr;
         entry = entry->next) {
      if (entry->isFunction && !entry->isSystem && !entry->isPrototype) {
        check(starts.emplace(static_cast<uint32_t>(entry->value), entry->name).second,
              "two functions start at one address", static_cast<uint32_t>(entry->value));
      }
    }
  });
  return starts;
}

void checkModule(const solvane::Module& module, const solvane::Compilation& tools) {
  check(module.words.size() == tools.code.count, "the module's code differs in length");
  check(module.constants.size() == tools.pool.count(), "the module's constants differ in number");
  const auto starts = functionStarts(*tools.compiler.root);
  const std::size_t words = module.words.size();
  for (std::size_t address = 0; address < words; ++address) {
    const uint32_t word = module.words[address];
    check(word == tools.code.getWord(static_cast<uint32_t>(address)), "a word differs", word);
    const uint32_t operand = solvane::operandOf(word);
    switch (solvane::opcodeOf(word)) {
      case solvane::kFetchConstant:
        check(operand < module.constants.size(), "constant index out of range", word);
        break;
      case solvane::kJump:
      case solvane::kJumpFalse:
        check(operand > 0 && operand < words, "jump target out of range", word);
        break;
      case solvane::kCall:
        check(starts.contains(operand), "call to no function's first word", word);
        break;
    }
  }
  for (std::size_t index = 0; index < module.constants.size(); ++index) {
    check(module.constants[index] == tools.pool.text(static_cast<uint32_t>(index)),
          "a constant differs", static_cast<uint32_t>(index));
  }
  check(module.entryPoints.size() == solvane::countPublicFunctions(*tools.compiler.root),
        "the entry points differ in number");
  for (const solvane::EntryPoint entry : module.entryPoints) {
    const auto start = starts.find(entry.address);
    check(start != starts.end(), "entry point at no function's first word", entry.address);
    const std::size_t at = entry.name.rfind('@');
    const std::string_view bare =
        at == std::string_view::npos ? entry.name : entry.name.substr(at + 1);
    check(bare == start->second, "entry point names another function", entry.address);
  }
}

// Compiles the source with a fresh set of compiler objects, reading it in
// blocks as the driver does or one chunk at a time, and keeps every message.
int compile(solvane::Compilation& tools, const std::string& source, bool inBlocks,
            std::vector<std::string>& messages) {
  solvane::SourceLineReader reader(source);
  solvane::LineReader chunks = [&reader](int) { return reader.readSourceLine(); };
  if (inBlocks) chunks = reader;
  return tools.parser.compileProgram(
      std::move(chunks),
      [&messages](const char* line) {
        messages.emplace_back(line);
        return 0;
      },
      0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  solvane::Compilation tools;
  std::vector<std::string> messages;
  const int status = compile(tools, source, true, messages);
  {
    solvane::Compilation oneByOne;
    std::vector<std::string> chunkMessages;
    check(compile(oneByOne, source, false, chunkMessages) == status && chunkMessages == messages,
          "reading in blocks and one chunk at a time report differently");
  }
  if (status != 0) return 0;
  const std::vector<uint8_t> bytes = writeModule(tools);
  writeListing(tools);
  solvane::Module module;
  solvane::ReadError error;
  if (!solvane::readModule(bytes, module, error)) {
    std::fprintf(stderr,
                 "compile_fuzzer: the module reader refuses the module: %s section, byte "
                 "offset %zu: %s\n",
                 error.section.c_str(), error.offset, error.message.c_str());
    std::abort();
  }
  checkModule(module, tools);
  return 0;
}
