#include "output/module_file.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lexer/input_source.h"
#include "output/module_writer.h"
#include "platform/platform.h"
#include "program/code_buffer.h"
#include "program/code_words.h"
#include "program/constant_pool.h"
#include "program/symbol_table.h"

namespace solvane {

namespace {

constexpr std::string_view kHeaderTampered =
    "Internal error.  Address zero has been tampered with.";

// Calls `visit` on every public function of one scope, newest first.
template <typename Visit>
void forEachPublicFunction(const Dictionary& scope, Visit visit) {
  for (const Definition* entry = scope.definitions.head; entry != nullptr; entry = entry->next) {
    if (entry->isPublicFunction()) visit(*entry);
  }
}

// Calls `visit` with the qualified name and the address of every entry point
// below `scope`, in the order of the file.
template <typename Visit>
void forEachEntryPoint(const Dictionary& scope, const std::string& prefix, Visit visit) {
  std::string name;
  forEachScope(
      scope,
      [&](const Dictionary& each, std::string_view eachPrefix) {
        forEachPublicFunction(each, [&](const Definition& function) {
          name.assign(eachPrefix);
          name += function.name;
          visit(std::string_view(name), static_cast<uint32_t>(function.value));
        });
      },
      prefix);
}

}  // namespace

int writeCode(ModuleWriter& writer, const CodeBuffer& code, InputSource& source) {
  // An empty buffer has no header word at all, which is as damaged as a wrong one.
  if (code.count == 0 || code.getWord(0) != kHeaderWord) {
    source.reportError(kHeaderTampered, 1);
    platform::fatalExit(1);
  }
  writer.writeU32(code.count);
  writer.writeWords({code.words, code.count});
  return 0;
}

int writeConstants(ModuleWriter& writer, const ConstantPool& pool) {
  writer.writeU32(pool.count());
  for (uint32_t index = 0; index < pool.count(); ++index)
    writer.writeCountedString(pool.text(index));
  return 0;
}

// The definitions are many and scattered, so they are walked once: the entry
// points are kept until their count, which the file gives first, is known.
int writeEntryPoints(ModuleWriter& writer, const Dictionary& root) {
  std::string names;
  std::vector<std::pair<std::size_t, uint32_t>> ends;  // each name's end and address
  forEachEntryPoint(root, "", [&](std::string_view name, uint32_t address) {
    names += name;
    ends.emplace_back(names.size(), address);
  });
  writer.writeU32(static_cast<uint32_t>(ends.size()));
  std::size_t start = 0;
  for (const auto& [end, address] : ends) {
    writer.writeCountedString(std::string_view(names).substr(start, end - start));
    writer.writeU32(address);
    start = end;
  }
  return 0;
}

uint32_t countPublicFunctions(const Dictionary& scope) {
  uint32_t count = 0;
  forEachScope(scope, [&count](const Dictionary& each, std::string_view) {
    forEachPublicFunction(each, [&count](const Definition&) { ++count; });
  });
  return count;
}

void writePublicFunctions(const Dictionary& scope, const std::string& prefix,
                          ModuleWriter& writer) {
  forEachEntryPoint(scope, prefix, [&writer](std::string_view name, uint32_t address) {
    writer.writeCountedString(name);
    writer.writeU32(address);
  });
}

}  // namespace solvane
