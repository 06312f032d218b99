// Two recorders that hear the same compilation, as the language server's index
// and the warnings do: every event goes to the first, then to the second.
#pragma once

#include "compiler/recorder.h"

namespace solvane {

// Each override hands its arguments on unchanged, and the pair holds nothing but the two
// references, so both recorders hear the events in the parser's order. The first may finish with
// an event before the second hears it, but never runs ahead to the next one. An event added to
// Recorder needs an override here too, or the pair cannot pass it on.
class RecorderPair : public Recorder {
 public:
  // The pair owns neither recorder, so both must outlive it. As a pair is itself a Recorder, it
  // can be one half of another pair when three must listen.
  RecorderPair(Recorder& first, Recorder& second) : first_(first), second_(second) {}

  void declaredFunction(const FunctionDeclaration& declaration) override {
    first_.declaredFunction(declaration);
    second_.declaredFunction(declaration);
  }
  // A null defaultValue means that the parameter has no default. Otherwise it points to a local of
  // the parser's record function, so a recorder must copy the location to keep it.
  void declaredParameter(const Definition& function, const NameEntry& parameter, int index,
                         const SourceLocation& name, const SourceLocation* defaultValue) override {
    first_.declaredParameter(function, parameter, index, name, defaultValue);
    second_.declaredParameter(function, parameter, index, name, defaultValue);
  }
  void declaredLocal(const Definition& function, const Definition& local,
                     const SourceLocation& name) override {
    first_.declaredLocal(function, local, name);
    second_.declaredLocal(function, local, name);
  }
  void openedBody(const Definition& function, const SourceLocation& brace,
                  uint32_t address) override {
    first_.openedBody(function, brace, address);
    second_.openedBody(function, brace, address);
  }
  // These follow openedBody in the order of declaration. Where two parameters share a name, both
  // indexes come with the later one's variable.
  void enteredParameter(const Definition& function, int index,
                        const Definition& variable) override {
    first_.enteredParameter(function, index, variable);
    second_.enteredParameter(function, index, variable);
  }
  void closedBody(const Definition& function, const SourceLocation& endingName) override {
    first_.closedBody(function, endingName);
    second_.closedBody(function, endingName);
  }
  void endedFunction(const Definition& function, const SourceLocation& last,
                     uint32_t address) override {
    first_.endedFunction(function, last, address);
    second_.endedFunction(function, last, address);
  }
  void resolvedName(const Definition& definition, const SourceLocation& name) override {
    first_.resolvedName(definition, name);
    second_.resolvedName(definition, name);
  }
  // Follows resolvedName for the same token, so a recorder hears of a qualified name twice.
  void resolvedQualifiedName(const Definition& definition, std::string_view written,
                             const SourceLocation& name) override {
    first_.resolvedQualifiedName(definition, written, name);
    second_.resolvedQualifiedName(definition, written, name);
  }
  void readVariable(const Definition& variable, const SourceLocation& name) override {
    first_.readVariable(variable, name);
    second_.readVariable(variable, name);
  }
  void wroteVariable(const Definition& variable, const SourceLocation& name, const Value& value,
                     bool numeric) override {
    first_.wroteVariable(variable, name, value, numeric);
    second_.wroteVariable(variable, name, value, numeric);
  }
  void beganStatement(std::string_view keyword, const SourceLocation& first,
                      uint32_t address) override {
    first_.beganStatement(keyword, first, address);
    second_.beganStatement(keyword, first, address);
  }
  // A statement that fails to compile gets no end event, so a recorder can be left with beginnings
  // that nothing closes.
  void endedStatement(const SourceLocation& semicolon, uint32_t address) override {
    first_.endedStatement(semicolon, address);
    second_.endedStatement(semicolon, address);
  }
  void openedBlock(const SourceLocation& brace, uint32_t address) override {
    first_.openedBlock(brace, address);
    second_.openedBlock(brace, address);
  }
  void closedBlock(const SourceLocation& brace, uint32_t address) override {
    first_.closedBlock(brace, address);
    second_.closedBlock(brace, address);
  }
  // The value is null for $DEFAULT. The address is taken before the jump that carries the
  // preceding body past this label's test.
  void labelled(std::string_view keyword, const SourceLocation& where, const Value* value,
                uint32_t address) override {
    first_.labelled(keyword, where, value, address);
    second_.labelled(keyword, where, value, address);
  }
  // A prefix operator has a null left. The parser overwrites the operands with the result after
  // this call, so neither recorder may keep pointers to them.
  void appliedOperator(int token, const SourceLocation& where, const Value* left,
                       const Value& right) override {
    first_.appliedOperator(token, where, left, right);
    second_.appliedOperator(token, where, left, right);
  }
  // The span views the parser's own stack of values, which drops the arguments once both recorders
  // have returned.
  void calledFunction(const Definition& function, const SourceLocation& name,
                      std::span<const Value> arguments) override {
    first_.calledFunction(function, name, arguments);
    second_.calledFunction(function, name, arguments);
  }
  // Comments come from the source reader, to which setRecorder gives the same recorder as its
  // listener.
  void comment(const SourceLocation& where, std::string_view text, bool startsLine) override {
    first_.comment(where, text, startsLine);
    second_.comment(where, text, startsLine);
  }

 private:
  Recorder& first_;
  Recorder& second_;
};

}  // namespace solvane
