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
  for (const Definition* entry = scope.definitions().head; entry != nullptr; entry = entry->next) {
    if (entry->isPublicFunction()) visit(*entry);
  }
}

// Calls `visit` with the prefix that qualifies it and the function of every entry
// point below `scope`, in the order of the file.
template <typename Visit>
void forEachEntryPoint(const Dictionary& scope, const std::string& prefix, Visit visit) {
  forEachScope(
      scope,
      [&visit](const Dictionary& each, std::string_view eachPrefix) {
        forEachPublicFunction(each,
                              [&](const Definition& function) { visit(eachPrefix, function); });
      },
      prefix);
}

uint32_t addressOf(const Definition& function) {
  return static_cast<uint32_t>(function.value);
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

// The file gives the count first. The walk keeps the entry points it meets, each
// as its name's length and its address, so that the definitions, which are many
// and scattered, are walked once; a program of more small public functions than
// fit is walked again to write them, which costs time rather than memory.
int writeEntryPoints(ModuleWriter& writer, const Dictionary& root, std::size_t keptBytes) {
  std::string names;
  std::vector<std::pair<uint32_t, uint32_t>> kept;
  bool keeping = true;
  uint32_t count = 0;
  forEachEntryPoint(root, "", [&](std::string_view prefix, const Definition& function) {
    ++count;
    if (!keeping) return;
    const std::size_t length = prefix.size() + function.name.size();
    if (names.size() + length + (kept.size() + 1) * sizeof kept[0] > keptBytes) {
      keeping = false;
      std::string().swap(names);
      decltype(kept)().swap(kept);
      return;
    }
    names += prefix;
    names += function.name;
    kept.emplace_back(static_cast<uint32_t>(length), addressOf(function));
  });
  writer.writeU32(count);
  if (!keeping) {
    writePublicFunctions(root, "", writer);
    return 0;
  }
  std::size_t start = 0;
  for (const auto& [length, address] : kept) {
    writer.writeCountedString(std::string_view(names).substr(start, length));
    writer.writeU32(address);
    start += length;
  }
  return 0;
}

bool writeModule(ModuleWriter& writer, const CodeBuffer& code, InputSource& source,
                 const ConstantPool& pool, const Dictionary& root) {
  writeCode(writer, code, source);
  writeConstants(writer, pool);
  writeEntryPoints(writer, root);
  return writer.flush();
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
  std::string name;
  forEachEntryPoint(scope, prefix, [&](std::string_view eachPrefix, const Definition& function) {
    name.assign(eachPrefix);
    name += function.name;
    writer.writeCountedString(name);
    writer.writeU32(addressOf(function));
  });
}

}  // namespace solvane
