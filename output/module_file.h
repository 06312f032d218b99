// The module file: the code section, the constant section and the entry-point
// table of the public functions, written through a ModuleWriter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace solvane {

class CodeBuffer;
class ConstantPool;
class InputSource;
class ModuleWriter;
struct Dictionary;

// Checks the header word first: a damaged one is reported through `source` and
// ends the process with status 1 before anything is written.
int writeCode(ModuleWriter& writer, const CodeBuffer& code, InputSource& source);
int writeConstants(ModuleWriter& writer, const ConstantPool& pool);
// The entry points are kept while they take at most `keptBytes`, so that the
// definitions are walked once; past that they are walked again instead.
inline constexpr std::size_t kEntryPointsKept = std::size_t{1} << 20;
int writeEntryPoints(ModuleWriter& writer, const Dictionary& root,
                     std::size_t keptBytes = kEntryPointsKept);

// The whole module, its three sections in the file's order, handed to the file
// at once so that a module that cannot be written fails before anything else is
// written; false once any write has failed. SolvaneCompile, `varno build` and the
// tests all write a module through it.
bool writeModule(ModuleWriter& writer, const CodeBuffer& code, InputSource& source,
                 const ConstantPool& pool, const Dictionary& root);

uint32_t countPublicFunctions(const Dictionary& scope);
void writePublicFunctions(const Dictionary& scope, const std::string& prefix, ModuleWriter& writer);

}  // namespace solvane
