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
#include "program/code_words.h"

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
  uint32_t maxCodeWords = kOperandLimit;
  uint32_t maxConstants = kOperandLimit;

  // Nesting depth allowed to parentheses, argument lists, blocks, function
  // declarations and switch statements together. A function declaration counts
  // twice (itself and its body block), so every construct can nest 256 deep.
  static constexpr int kMaxNesting = 512;
  // The $RETURN word holds 12 bits of parameters; frame offsets of locals stay
  // clear of the parameters' below this count.
  static constexpr int kMaxParameters = 4095;
  static constexpr int kMaxLocals = 1023;

 private:
  struct SwitchState;

  // Declarations and program level (declarations.cpp).
  int compileGlobalStatement(int token);
  int compilePublicStatement();
  int compileFunctionDecl(bool isPublic);
  int compileFormalParameters(Definition& function, const Definition* prototype, int& count);
  int compileFunctionBody(Definition& function, const Definition* prototype);
  int compileVariableDecl();
  int checkProgramComplete();

  // Statements and blocks (statements.cpp).
  int compileStatement();
  int compileNamedStatement(const std::string& name);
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
  int compileNameTerm();
  void emitConstant(std::string_view text);

  // Calls and parameters (calls.cpp).
  int compileFunctionCall(Definition& function);
  int compileActualParameters(Definition& function);
  int compileSystemFunctionParameter(uint8_t requiredType);
  void emitUserCall(const Definition& function);
  void resolveForwardCalls(const Definition& prototype, const Definition& definition);

  // Switch and respond (switch_respond.cpp).
  int compileSwitchStatement();
  int compileCaseLabel(bool isGrep, SwitchState& state);
  int compileDefaultLabel(SwitchState& state);
  int compileRespond();

  // Diagnostics: a primary error with its location block, or a context line.
  int fail(std::string_view message);
  int calledFrom(std::string_view context, int code);

  // Counts one level of nesting for as long as it lives.
  class Nesting {
   public:
    explicit Nesting(int& depth) : depth_(depth) { ++depth_; }
    ~Nesting() { --depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    bool tooDeep() const { return depth_ > kMaxNesting; }

   private:
    int& depth_;
  };

  // Calls of functions known only from a prototype, waiting for its definition.
  struct ForwardCalls {
    std::vector<uint32_t> addresses;  // in code order
    const Definition* definition = nullptr;
  };

  InputSource& source_;
  CodeBuffer& code_;
  ConstantPool& pool_;
  Compiler& compiler_;
  int depth_ = 0;
  bool declaredPrototype_ = false;  // the declaration compiled last was a prototype
  std::unordered_map<const Definition*, ForwardCalls> forwardCalls_;
};

}  // namespace solvane
