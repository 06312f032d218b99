// The parser and code generator: recursive descent over the tokens, emitting code
// as soon as each construct is recognised. Each construct has one compile
// function; each returns 0 for success or a failure code after reporting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lexer/input_source.h"

namespace solvane {

class CodeBuffer;
class ConstantPool;
class Compiler;
struct Definition;

class Parser {
 public:
  Parser(InputSource& source, CodeBuffer& code, ConstantPool& pool, Compiler& compiler);

  int compileProgram(LineReader reader, MessageSink sink, uint8_t suppressSignature);

  // Limits on what a module can encode; lowered by tests.
  uint32_t maxCodeWords = 1u << 24;
  uint32_t maxConstants = 1u << 24;

  // Deepest nesting of parentheses, argument lists, blocks, function
  // declarations and switch statements that a source may use.
  static constexpr int kMaxNesting = 256;

 private:
  // Declarations and program level (declarations.cpp).
  int compilePublicStatement();
  int compileFunctionDecl(bool isPublic);
  int compileVariableDecl();

  // Statements and blocks (statements.cpp).
  int compileStatement();
  int compileBlock(std::string_view endingName);
  int CompileVarAssignment();
  int compileIf();
  int compileWhile();
  int compileBreak();
  int compileContinue();
  int compileReturn();

  // Expressions (expressions.cpp).
  int compileExpression();
  int compileAtomicElement();

  // Calls and parameters (calls.cpp).
  int compileFunctionCall(Definition& function);
  int compileActualParameters(Definition& function);
  int compileSystemFunctionParameter(uint8_t requiredType);

  // Switch and respond (switch_respond.cpp).
  int compileSwitchStatement();
  int compileRespond();

  int fail(std::string_view message);       // reports a primary error, returns 1
  int calledFrom(std::string_view context, int code);  // reports a context line

  InputSource& source_;
  CodeBuffer& code_;
  ConstantPool& pool_;
  Compiler& compiler_;
};

}  // namespace solvane
