// Finds the warnings of one source from what the parser tells a recorder while
// it compiles it: set a finder as the parser's recorder (alone, or beside
// another through a RecorderPair), compile, and once the source has compiled,
// take the warnings with finish() while the compilation's objects still live,
// as it reads the functions' final flags. A source that fails to compile has
// only its error.
//
// The finder follows the source's nesting as the events open and close it:
// the functions whose bodies are open, the statements and the blocks. A
// nested function has its own frame and its own loops, so a loop of the
// function around it does not enclose its body, and its use of that function's
// variables is no use of them but an outer-variable warning.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "compiler/definition_index.h"
#include "compiler/recorder.h"
#include "warnings/closed_variables.h"
#include "warnings/file_warnings.h"
#include "warnings/settings.h"
#include "warnings/state_keys.h"
#include "warnings/warning.h"

namespace solvane::warnings {

class WarningFinder : public Recorder {
 public:
  explicit WarningFinder(const WarningSettings& settings) : settings_(settings) {}

  // The warnings that the settings turn on, in line and column order, the ones
  // that a "// varno-ignore NAME" comment silences left out; the state keys
  // that the source uses as literals, in the order of the text; and the lines
  // that its comments silence. unset-key needs every file of a run and is not
  // among the warnings: see addUnsetKeys().
  FileWarnings finish(std::string file);

  void declaredFunction(const FunctionDeclaration& declaration) override;
  void declaredParameter(const Definition& function, const NameEntry& parameter, int index,
                         const SourceLocation& name, const SourceLocation* defaultValue) override;
  void declaredLocal(const Definition& function, const Definition& local,
                     const SourceLocation& name) override;
  void openedBody(const Definition& function, const SourceLocation& brace,
                  uint32_t address) override;
  void enteredParameter(const Definition& function, int index, const Definition& variable) override;
  void endedFunction(const Definition& function, const SourceLocation& last,
                     uint32_t address) override;
  void resolvedName(const Definition& definition, const SourceLocation& name) override;
  void resolvedQualifiedName(const Definition& definition, std::string_view written,
                             const SourceLocation& name) override;
  void readVariable(const Definition& variable, const SourceLocation& name) override;
  void wroteVariable(const Definition& variable, const SourceLocation& name, const Value& value,
                     bool numeric) override;
  void beganStatement(std::string_view keyword, const SourceLocation& first,
                      uint32_t address) override;
  void endedStatement(const SourceLocation& semicolon, uint32_t address) override;
  void openedBlock(const SourceLocation& brace, uint32_t address) override;
  void closedBlock(const SourceLocation& brace, uint32_t address) override;
  void labelled(std::string_view keyword, const SourceLocation& where, const Value* value,
                uint32_t address) override;
  void appliedOperator(int token, const SourceLocation& where, const Value* left,
                       const Value& right) override;
  void calledFunction(const Definition& function, const SourceLocation& name,
                      std::span<const Value> arguments) override;
  void comment(const SourceLocation& where, std::string_view text, bool startsLine) override;

 private:
  static constexpr int kNone = -1;

  struct FunctionRecord {
    const Definition* definition;
    SourceLocation name;
    int parent;             // the function whose body declares it
    int prototype = kNone;  // of a definition: the prototype it completes
    int completedBy = kNone;
    bool named = false;  // a call names it
  };
  struct VariableRecord {
    const Definition* definition;
    int function;
    std::string_view name;  // interned, for as long as the compilation lives
    SourceLocation at;
    bool local;
    bool read = false;
    bool assigned = false;
    // A local's reads that no assignment ends before, a list in reads_.
    int firstUnassigned = kNone;
    int lastUnassigned = kNone;
  };
  // A read of a local that no assignment ends before, with the outermost loop
  // around it; an assignment in that loop clears it.
  struct UnassignedRead {
    SourceLocation name;
    int loop;
    int next = kNone;  // the variable's next such read
  };
  // The loops, variables and reads of the bodies open stand on one stack each,
  // a body's above those of the bodies around it, so that none needs memory of
  // its own: a body holds those from these indexes on. A body's variables leave
  // when it closes, so the finder holds the variables of the functions open, not
  // of the whole source.
  struct OpenFunction {
    int record;
    std::size_t loops;  // the $WHILE statements open in it, outermost first
    std::size_t variables;
    std::size_t reads;
  };
  // What the warnings tell apart of a statement's keyword, found once as it
  // begins rather than compared as a text at each question.
  enum class StatementKind : uint8_t { Other, Func, While, Switch, If, Leaves };
  static StatementKind kindOf(std::string_view keyword);
  struct OpenStatement {
    SourceLocation first;
    StatementKind kind;
    int blocks = 0;
    bool blocksEnd = true;  // each of its blocks ends by leaving it
    int loop = kNone;
    int unreachable = kNone;  // the warning that reports it
  };
  struct OpenBlock {
    int statement;  // the statement it belongs to; kNone for a body
    bool empty = true;
    bool lastLeaves = false;  // its last statement leaves it
    bool afterJump = false;   // a $RETURN, $BREAK or $CONTINUE came last
    bool labelSeen = false;
    int caseValues = kNone;  // its set in caseValues_, once it has a $CASE label
  };
  struct Parameter {
    std::string_view name;
    SourceLocation at;
  };

  void warn(WarningKind kind, const SourceLocation& at, std::string message,
            std::optional<Fix> fix = std::nullopt);
  int currentFunction() const { return functions_.empty() ? kNone : functions_.back().record; }
  // The outermost $WHILE open in the current body, or kNone.
  int outermostLoop() const {
    return functions_.empty() || openLoops_.size() == functions_.back().loops
               ? kNone
               : openLoops_[functions_.back().loops];
  }
  // The record of a variable of an open function, or null after reporting a use
  // of a variable outside its function.
  VariableRecord* variableUsedAt(const Definition& variable, const SourceLocation& name);
  void reportOutside(const Definition& variable, int function, const SourceLocation& name);
  void checkNumericOperand(const Value& operand, std::string_view operatorText);
  void closeFunction(const OpenFunction& open);

  const WarningSettings& settings_;
  std::vector<Warning> warnings_;
  // Of every function of the source, so in blocks: a vector would hold its old
  // records and twice as many new ones at once each time it grew.
  std::deque<FunctionRecord> functionRecords_;
  DefinitionIndex functionIndex_;
  std::vector<VariableRecord> variables_;  // of the functions open
  DefinitionIndex variableIndex_;
  ClosedVariables closedVariables_;
  std::vector<Parameter> declaringParameters_;  // of the declaration being read
  std::vector<OpenFunction> functions_;
  std::vector<int> openLoops_;
  std::vector<UnassignedRead> reads_;
  std::vector<OpenStatement> statements_;
  std::vector<OpenBlock> blocks_;
  // The values of the $CASE labels of the open blocks that have them, innermost
  // last; the texts are the constant pool's.
  std::vector<std::unordered_set<std::string_view>> caseValues_;
  bool bodyBlockNext_ = false;
  int loops_ = 0;  // serials of the $WHILE statements
  std::vector<KeyUse> keyUses_;
  SilencedLines silenced_;
};

}  // namespace solvane::warnings
