/*
 * Turns a script or a compiled module into the same LoadedProgram: code words, a list of named
 * functions with their addresses, and constants fetched by index. The constants stay inside the
 * compilation or module they came from, so the program takes shared ownership of that object along
 * with the function that reads it. loadProgram reads the file and passes its bytes to
 * loadProgramBytes, which picks the loader; findRunnable then looks up a function in the result.
 */
#include "varno/load_program.h"

#include <cstdint>
#include <memory>
#include <span>

#include "compiler/compilation.h"
#include "output/module_reader.h"
#include "program/symbol_table.h"
#include "varno/commands.h"
#include "varno/compile_source.h"
#include "varno/diagnostic_format.h"

namespace solvane::varno {

namespace {

// Expects `loaded` to be freshly reset, as it appends to the function list and sets fromSource
// only on success.
bool loadSource(std::string_view path, const std::string& bytes, LoadedProgram& loaded,
                std::string& error) {
  // The program's constants stay in the pool, kept with the compilation.
  auto held = std::make_shared<Compilation>();
  // Stays valid when `held` is moved at the end, since the object itself does not move, but not
  // after the reset in the failure branch.
  Compilation& compilation = *held;
  loaded.statements = std::make_unique<machine::StatementMap>();
  compilation.parser.setRecorder(loaded.statements.get());
  if (std::optional<Diagnostic> failure = compileSource(compilation, bytes)) {
    // The first error, as varno check reports it, from another compilation:
    // this one is freed first.
    held.reset();
    // Dropped after the compilation, whose parser was given a pointer to this map.
    loaded.statements.reset();
    error = formatText({std::string(path), diagnosis::explainErrors(bytes, *failure, 1).front()},
                       ReportChain::kNone);
    return false;
  }
  machine::Program& program = loaded.program;
  // Copies the words, so the program's code does not depend on the compilation's buffer.
  program.words.assign(compilation.code.words, compilation.code.words + compilation.code.count);
  // Every function with code, public or not, in the order of the entry table.
  forEachScope(*compilation.compiler.root,
               [&program](const Dictionary& scope, std::string_view prefix) {
                 for (const Definition* entry = scope.definitions().head; entry != nullptr;
                      entry = entry->next) {
                   if (!entry->isFunction || entry->isSystem || entry->isPrototype) continue;
                   // The prefix is joined to the name as it stands, with no separator added here,
                   // and the result is the name that findRunnable must be given.
                   program.functions.push_back({std::string(prefix) + std::string(entry->name),
                                                static_cast<uint32_t>(entry->value)});
                 }
               });
  const ConstantPool& pool = compilation.pool;
  // The lambda refers to the pool inside the compilation; handing over `held` is what keeps that
  // reference valid.
  program.constants = machine::Constants(
      pool.count(), [&pool](std::size_t index) { return pool.text(static_cast<uint32_t>(index)); },
      std::move(held));
  loaded.fromSource = true;
  return true;
}

// A module read in place, whose bytes it keeps alive for the texts that view them.
struct HeldModule {
  // Declared before the module, so that it is destroyed after the module that views it.
  std::string bytes;
  Module module;
};

bool loadModule(std::string_view path, std::string bytes, LoadedProgram& loaded,
                std::string& error) {
  auto held = std::make_shared<HeldModule>();
  held->bytes = std::move(bytes);
  // Taken only once the bytes are in their final place: moving a short string can move its
  // characters too, which would leave an earlier view dangling.
  const std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(held->bytes.data()),
                                      held->bytes.size());
  Module& module = held->module;
  ReadError failure;
  if (!readModule(view, module, failure)) {
    error = "varno: error: damaged module file " + std::string(path) + ": " + failure.section +
            " section, byte offset " + std::to_string(failure.offset) + ": " + failure.message +
            "\n";
    return false;
  }
  machine::Program& program = loaded.program;
  // Only the words are moved out; the constants are still read from the held module.
  program.words = std::move(module.words);
  for (const EntryPoint entry : module.entryPoints) {
    // fromSource stays false and `statements` null for a module.
    program.functions.push_back({std::string(entry.name), entry.address});
  }
  const ConstantTable& constants = module.constants;
  program.constants = machine::Constants(
      constants.size(), [&constants](std::size_t index) { return constants[index]; },
      std::move(held));
  return true;
}

}  // namespace

bool loadProgram(std::string_view path, bool isSource, LoadedProgram& loaded, std::string& error) {
  // Clears any earlier program first, so that a failed read does not leave the old one behind.
  loaded = {};
  std::string bytes;
  std::string reason;
  if (!readSource(path, bytes, reason)) {
    error = "varno: error: cannot read '" + std::string(path) + "': " + reason + "\n";
    return false;
  }
  return loadProgramBytes(path, std::move(bytes), isSource, loaded, error);
}

bool loadProgramBytes(std::string_view path, std::string bytes, bool isSource,
                      LoadedProgram& loaded, std::string& error) {
  // Needed here as well for callers that bring their own bytes, because both loaders append to the
  // function list.
  loaded = {};
  if (isSource) return loadSource(path, bytes, loaded, error);
  return loadModule(path, std::move(bytes), loaded, error);
}

// Checks the name first and then the argument count, filling `problem` only when it returns
// nullptr.
const machine::Program::Function* findRunnable(const LoadedProgram& loaded, std::string_view path,
                                               std::string_view name, std::size_t argumentCount,
                                               std::string& problem) {
  const machine::Program::Function* function = loaded.program.findFunction(name);
  if (function == nullptr) {
    problem = inQuotes(path);
    problem += loaded.fromSource ? " has no function " : " has no entry point ";
    problem += inQuotes(name);
    return nullptr;
  }
  const auto count = machine::parameterCount(loaded.program, function->address);
  // With no known parameter count, any number of arguments is accepted. A function of 1 parameter
  // given 2 arguments is refused with "takes 1 argument, not 2"; a count of 0 uses the plural.
  if (count && *count != argumentCount) {
    problem = inQuotes(name);
    problem += " takes " + std::to_string(*count);
    problem += *count == 1 ? " argument, not " : " arguments, not ";
    problem += std::to_string(argumentCount);
    return nullptr;
  }
  return function;
}

}  // namespace solvane::varno
