// A program assembled by hand, word by word and scope by scope, for the tests
// of what reads a finished program: the module writer and the listing. It can
// hold words that no compiler would emit.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "lexer/input_source.h"
#include "program/code_buffer.h"
#include "program/code_words.h"
#include "program/constant_pool.h"
#include "program/symbol_table.h"

namespace solvane {

class HandAssembledProgram : public ::testing::Test {
 protected:
  HandAssembledProgram() { code.emit(kHeaderWord); }

  Dictionary& root() { return *compiler.root; }

  // A function with a body: its DEFINITION and its own scope, as a declaration
  // makes them.
  Dictionary& function(Dictionary& scope, const std::string& name, int32_t address,
                       bool isPublic = false) {
    Definition* definition = scope.addFunctionDefinition(name);
    definition->value = address;
    definition->isPublic = isPublic;
    return *scope.addChildDictionary(name);
  }

  void emitAll(std::initializer_list<uint32_t> words) {
    for (uint32_t word : words) code.emit(word);
  }

  InputSource source;
  CodeBuffer code;
  Dictionary system{kSystemDictionaryName};
  Compiler compiler{code, system};
  ConstantPool pool;
};

}  // namespace solvane
