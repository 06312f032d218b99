// The compiler's objects for one compilation: the input source, the code
// buffer, the system dictionary, the compiler state, the constant pool and the
// parser over them, built in an order in which each finds the ones it refers
// to. A process builds one; a test or a fuzz target builds a fresh one per run.
#pragma once

#include "compiler/parser.h"
#include "lexer/input_source.h"
#include "program/code_buffer.h"
#include "program/constant_pool.h"
#include "program/symbol_table.h"

namespace solvane {

struct Compilation {
  InputSource source;
  CodeBuffer code;
  Dictionary system{kSystemDictionaryName};
  Compiler compiler{code, system};
  ConstantPool pool;
  Parser parser{source, code, pool, compiler};
};

}  // namespace solvane
