// One compilation of a source held in memory, with a fresh set of compiler
// objects, and the structured error it yields when it fails; and the reading of
// a whole source file first, so that a source cut short by a read error is never
// compiled as if it had ended there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "compiler/compilation.h"
#include "lexer/location.h"

namespace solvane::varno {

// The name under which standard input is read and reported.
inline constexpr std::string_view kStandardInput = "-";

// Reads the whole file at `path`, or standard input for "-", into `bytes`; false
// with the system's reason in `error` when it cannot be read.
bool readSource(std::string_view path, std::string& bytes, std::string& error);

// Compiles `bytes` exactly as SolvaneCompile compiles a file of those bytes.
// `compilation` must be fresh: it serves one source, as a "#PUBLIC" directive
// stays in force for as long as it lives. Returns nothing when the source
// compiled, else the error; the texts that SolvaneCompile would print go to
// `sink` if one is given. On success the objects of `compilation` hold the code,
// the constants and the functions for the module and the listing writers.
std::optional<Diagnostic> compileSource(Compilation& compilation, std::string_view bytes,
                                        MessageSink sink = {});

}  // namespace solvane::varno
