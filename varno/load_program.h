// The program that `varno run` and `varno test` run: a VARNO source compiled as
// `varno build` compiles it, whose every function may be run, or a module read
// and checked as SolvaneDump reads it, whose entry points may be run.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "machine/program.h"
#include "machine/statement_map.h"

namespace solvane::varno {

struct LoadedProgram {
  machine::Program program;
  bool fromSource = false;
  // Where each word of a compiled source came from; none for a module.
  std::unique_ptr<machine::StatementMap> statements;
};

// Compiles the file at `path` when `isSource`, else reads it as a module. False
// with the lines to report in `error` (a source's error as `varno check` prints
// it, or why a module cannot be read) when there is nothing to run.
bool loadProgram(std::string_view path, bool isSource, LoadedProgram& loaded, std::string& error);

// The same for the bytes of a file that has been read, reported as `path`; a
// module's program keeps them.
bool loadProgramBytes(std::string_view path, std::string bytes, bool isSource,
                      LoadedProgram& loaded, std::string& error);

// The function `name` of the program loaded from `path`, if it takes
// `argumentCount` arguments; else nullptr and what is wrong in `problem`.
const machine::Program::Function* findRunnable(const LoadedProgram& loaded, std::string_view path,
                                               std::string_view name, std::size_t argumentCount,
                                               std::string& problem);

}  // namespace solvane::varno
