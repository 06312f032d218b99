// What a compilation that goes on past its errors keeps for explaining them:
// the names visible at each point, the function bodies open there, and where
// each function was declared and first called.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compiler/name_recorder.h"
#include "diagnosis/error.h"
#include "diagnosis/suggestions.h"

namespace solvane::diagnosis {

class NameCollector final : public NameRecorder {
 public:
  // The system functions and keywords are visible everywhere.
  NameCollector();

  void declaredFunction(const Definition& function, const Definition* prototype,
                        const SourceLocation& start, const SourceLocation& name) override;
  void declaredParameter(const Definition& function, const NameEntry& parameter,
                         const SourceLocation& name) override;
  void declaredLocal(const Definition& function, const Definition& local,
                     const SourceLocation& name) override;
  void resolvedName(const Definition& definition, const SourceLocation& name) override;
  void openedBody(const Definition& function, const Dictionary& scope,
                  const SourceLocation& brace) override;
  void closedBody(const Definition& function, const SourceLocation& endingName) override;

  const NameScopes& visible() const { return scopes_; }
  // The constructs open at the point the compilation has reached, innermost
  // first.
  std::vector<Note> enclosing() const;
  // After a failed declaration: its open bodies are left, its name stays.
  void leaveDeclaration();

  // The function declared last under this name, which a never-defined call
  // names, and where it was declared and first called.
  struct FunctionPlaces {
    SourceLocation declared;
    std::optional<SourceLocation> firstCall;
  };
  std::optional<FunctionPlaces> placesOf(std::string_view name) const;

 private:
  struct OpenBody {
    std::string name;
    SourceLocation at;
  };
  NameScopes scopes_;
  std::vector<OpenBody> bodies_;
  std::vector<std::string> parameters_;  // of the function being declared
  std::unordered_map<const Definition*, FunctionPlaces> functions_;
  std::unordered_map<std::string, const Definition*> lastDeclared_;
};

}  // namespace solvane::diagnosis
