// What the parser can tell a listener about the names of a source as it
// compiles it: where each function, parameter and local is declared, where each
// name is resolved and to what, and where each function body opens and closes.
// An editor's index of a source is built from this. The parser calls a recorder
// only when one is set, and nothing it tells one changes the code it emits.
#pragma once

#include "lexer/location.h"

namespace solvane {

struct Definition;
struct Dictionary;
struct NameEntry;

// Every location is that of a token; the definitions live as long as the
// compilation's symbol tables, so a recorder may keep them and read their final
// flags, parameters and default texts once the compilation has ended.
class NameRecorder {
 public:
  virtual ~NameRecorder() = default;

  // The name at `name` declares `function` in a declaration whose "$FUNC" is at
  // `start`; `prototype` is the prototype that it gives a body, if any.
  virtual void declaredFunction(const Definition& function, const Definition* prototype,
                                const SourceLocation& start, const SourceLocation& name) = 0;
  // The name at `name` declares a formal parameter of `function`: the entry in
  // its parameter list, which holds the parameter's default text.
  virtual void declaredParameter(const Definition& function, const NameEntry& parameter,
                                 const SourceLocation& name) = 0;
  // The name at `name` declares a local of `function`: the variable in its scope.
  virtual void declaredLocal(const Definition& function, const Definition& local,
                             const SourceLocation& name) = 0;
  // The name at `name` was resolved to `definition`.
  virtual void resolvedName(const Definition& definition, const SourceLocation& name) = 0;
  // The body of `function` opens at its "{" with its parameter variables in
  // `scope`, first declared first; it closes at its ending name.
  virtual void openedBody(const Definition& function, const Dictionary& scope,
                          const SourceLocation& brace) = 0;
  virtual void closedBody(const Definition& function, const SourceLocation& endingName) = 0;
};

}  // namespace solvane
