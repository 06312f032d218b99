// The module file: the code section, the constant section and the entry-point
// table of the public functions, written through a ModuleWriter.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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
int writeEntryPoints(ModuleWriter& writer, const Dictionary& root);

uint32_t countPublicFunctions(const Dictionary& scope);
void writePublicFunctions(const Dictionary& scope, const std::string& prefix, ModuleWriter& writer);

// Visits `scope` and every scope below it in the order of the entry-point table:
// each scope before its children, the children newest first. `prefix` is what
// qualifies the names of a scope's own definitions: the given one for `scope`,
// extended by each child's name and "@" on the way down. The walk stops when
// `visit` returns false.
using ScopeVisitor = std::function<bool(const Dictionary& scope, std::string_view prefix)>;
void forEachScope(const Dictionary& scope, const ScopeVisitor& visit, std::string prefix = {});

}  // namespace solvane
