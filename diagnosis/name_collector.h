// What a compilation that goes on past its errors keeps for explaining them:
// the names visible at each point, the constructs open there, and where each
// function was declared and first called.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compiler/definition_index.h"
#include "compiler/recorder.h"
#include "diagnosis/error.h"
#include "diagnosis/suggestions.h"

namespace solvane::diagnosis {

class NameCollector final : public Recorder {
 public:
  // The system functions and keywords are visible everywhere.
  NameCollector();

  void declaredFunction(const FunctionDeclaration& declaration) override;
  void declaredParameter(const Definition& function, const NameEntry& parameter, int index,
                         const SourceLocation& name, const SourceLocation* defaultValue) override;
  void declaredLocal(const Definition& function, const Definition& local,
                     const SourceLocation& name) override;
  void endedFunction(const Definition& function, const SourceLocation& last,
                     uint32_t address) override;
  void resolvedName(const Definition& definition, const SourceLocation& name) override;
  void calledFunction(const Definition& function, const SourceLocation& name,
                      std::span<const Value> arguments) override;
  void beganStatement(std::string_view keyword, const SourceLocation& first,
                      uint32_t address) override;
  void endedStatement(const SourceLocation& semicolon, uint32_t address) override;
  void openedBlock(const SourceLocation& brace, uint32_t address) override;
  void closedBlock(const SourceLocation& brace, uint32_t address) override;

  const NameScopes& visible() const { return scopes_; }
  // The constructs that enclose an error found at `at`, innermost first, in
  // the author's words.
  std::vector<Note> enclosing(const SourceLocation& at) const;
  // After a failed declaration: its constructs are left, its name stays.
  void leaveDeclaration();

  // The function declared last under this name, which a never-defined call
  // names: where it was declared and first called.
  struct FunctionPlaces {
    SourceLocation declared;
    std::optional<SourceLocation> firstCall;
  };
  std::optional<FunctionPlaces> placesOf(std::string_view name) const;

 private:
  enum class Kind { kFunction, kStatement, kBlock, kCall };
  struct Construct {
    Kind kind;
    std::string text;  // the function's name or the statement's keyword
    SourceLocation at;
    int blocks = 0;        // of a statement: the blocks it has opened
    SourceLocation block;  // and the "{" of the last of them
  };
  void push(Kind kind, std::string_view text, const SourceLocation& at);
  void pop(Kind kind);

  NameScopes scopes_;
  std::vector<Construct> open_;
  // The places of each function declared, found by its definition while the
  // compilation runs and, for the one declared last under each name, by the name
  // once it has ended.
  std::deque<FunctionPlaces> places_;
  DefinitionIndex functions_;
  std::unordered_map<std::string, int> lastDeclared_;
};

}  // namespace solvane::diagnosis
