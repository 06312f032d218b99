/*
 * Turns the parser's events into warnings by keeping stacks that mirror the nesting of the source.
 * Function records stay for the whole source, while variables, loops and unassigned reads are cut
 * back to their earlier heights when a body ends. Some warnings are made at once; those on unused
 * or unassigned variables wait for the end of the function, and those on unused functions for
 * finish(). That last step also applies the silencing comments and sorts, so it must come after
 * all events.
 */
#include "warnings/finder.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "compiler/keywords.h"
#include "lexer/token_codes.h"
#include "program/name_table.h"
#include "program/symbol_table.h"

namespace solvane::warnings {

namespace {

struct OperatorText {
  int token;
  std::string_view text;
  bool comparesTexts;  // "<", "<=", ">" and ">=", whose numeric forms add "#"
};

// The operators that the warnings look at: the text comparisons that have a
// numeric form, and the numeric operators.
constexpr std::array<OperatorText, 18> kOperators = {{
    {TK_LT, "<", true},
    {TK_LE, "<=", true},
    {TK_GT, ">", true},
    {TK_GE, ">=", true},
    {TK_PLUS_NUM, "+#", false},
    {TK_MINUS_NUM, "-#", false},
    {TK_STAR_NUM, "*#", false},
    {TK_SLASH_NUM, "/#", false},
    {TK_PERCENT_NUM, "%#", false},
    {TK_AND_NUM, "&#", false},
    {TK_OR_NUM, "|#", false},
    {TK_XOR_NUM, "^#", false},
    {TK_EQ_NUM, "==#", false},
    {TK_NE_NUM, "!=#", false},
    {TK_LT_NUM, "<#", false},
    {TK_LE_NUM, "<=#", false},
    {TK_GT_NUM, ">#", false},
    {TK_GE_NUM, ">=#", false},
}};

// The row of kOperators of each token code, or -1: every operator of every
// expression is looked up.
constexpr std::size_t kTokenCodes = 64;
// The table is built during compilation, so an operator whose token code is 64 or more would stop
// the build rather than write past the end.
constexpr std::array<int8_t, kTokenCodes> kOperatorRows = [] {
  std::array<int8_t, kTokenCodes> rows{};
  rows.fill(-1);
  for (std::size_t row = 0; row < kOperators.size(); ++row) {
    rows[static_cast<std::size_t>(kOperators[row].token)] = static_cast<int8_t>(row);
  }
  return rows;
}();

const OperatorText* operatorOf(int token) {
  // As an unsigned value a negative token becomes very large, so the one comparison with
  // kTokenCodes turns away both ends.
  const auto code = static_cast<std::size_t>(token);
  if (code >= kTokenCodes || kOperatorRows[code] < 0) return nullptr;
  return &kOperators[static_cast<std::size_t>(kOperatorRows[code])];
}

// What the numeric operators read as a number: the empty text, or an optional
// "-" and decimal digits.
bool isNumberText(std::string_view text) {
  // The empty text passes here, but a lone "-" does not: nothing is left of it once the sign is
  // removed. "-12" passes, "+3" and "1.5" do not.
  if (text.empty()) return true;
  if (text.front() == '-') text.remove_prefix(1);
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A quoted literal does not count even if it holds digits, so "<" between two literals brings no
// string-compare warning.
bool isNumeric(const Value& value) {
  return value.kind == ValueKind::Number || value.kind == ValueKind::NumericResult;
}

bool leavesBlock(std::string_view keyword) {
  return keyword == kw::kReturn || keyword == kw::kBreak || keyword == kw::kContinue;
}

// A message from its parts, built in one allocation: a source may have a
// million warnings.
std::string joined(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view part : parts) text += part;
  return text;
}

// Just past the end of a token, where an insertion after it goes.
SourceLocation after(const SourceLocation& token) {
  return {token.line, token.endColumn, token.endColumn};
}

}  // namespace

void WarningFinder::warn(WarningKind kind, const SourceLocation& at, std::string message,
                         std::optional<Fix> fix) {
  // Callers may leave the test of the settings to this line. Those that build a message from parts
  // mostly test first, to spare the allocation for a kind that is off.
  if (!settings_.enabled(kind)) return;
  warnings_.push_back({kind, at, std::move(message), std::move(fix)});
}

FileWarnings WarningFinder::finish(std::string file) {
  for (const FunctionRecord& record : functionRecords_) {
    // A prototype and the definition that completes it are one function,
    // reported at the definition.
    if (record.completedBy != kNone || record.definition->isPublic) continue;
    // A name resolved to the prototype marks the prototype's record and not the definition's, so
    // both are asked. A call from within the function itself marks it too, so a function that
    // calls only itself is not reported.
    const bool named =
        record.named || (record.prototype != kNone && functionRecords_[record.prototype].named);
    if (named || !settings_.enabled(WarningKind::UnusedFunction)) continue;
    const std::string_view name(record.definition->name);
    warn(WarningKind::UnusedFunction, record.name,
         joined({"function '", name,
                 "' is never called and is not public; call it, declare it "
                 "'$PUBLIC $FUNC ",
                 name, "', or remove it"}));
  }
  // Silencing waits until here because open statements hold indexes into warnings_, which an
  // earlier removal would shift. It also lets a comment silence a warning whichever of the two
  // came first, and it must run before silenced_ is moved out below.
  std::erase_if(warnings_, [this](const Warning& warning) {
    return silenced_.silences(warning.kind, warning.location);
  });
  FileWarnings found{std::move(file), std::move(warnings_), std::move(keyUses_),
                     std::move(silenced_)};
  // A moved-from vector has an unspecified content, so it is emptied explicitly.
  warnings_.clear();
  sortWarnings(found.warnings);
  return found;
}

// Declarations.

void WarningFinder::declaredFunction(const FunctionDeclaration& declaration) {
  const int index = static_cast<int>(functionRecords_.size());
  // The new function's own body is not open yet, so currentFunction() is the function around it,
  // or kNone at the outer level.
  FunctionRecord record{&declaration.function, declaration.name, currentFunction()};
  if (declaration.prototype != nullptr) {
    if (const int found = functionIndex_.find(declaration.prototype); found != kNone) {
      record.prototype = found;
      // The two records are linked both ways: the definition finds the uses of its prototype, and
      // finish() passes over the completed prototype. A prototype that nothing completes keeps
      // kNone and is judged as a function of its own.
      functionRecords_[static_cast<std::size_t>(found)].completedBy = index;
    }
  }
  functionRecords_.push_back(record);
  functionIndex_.set(&declaration.function, index);
  // The parameters of the previous declaration go here, so this event has to come before the
  // declaredParameter() calls of its function.
  declaringParameters_.clear();
}

void WarningFinder::declaredParameter(const Definition&, const NameEntry& parameter, int,
                                      const SourceLocation& name,
                                      const SourceLocation* defaultValue) {
  // The parameter is stored before the settings are asked, since enteredParameter() finds it by
  // its position in this list.
  declaringParameters_.push_back({std::string_view(parameter.name), name});
  if (defaultValue == nullptr || !settings_.enabled(WarningKind::UnusedDefault)) return;
  warn(WarningKind::UnusedDefault, name,
       joined({"the default value of '", std::string_view(parameter.name),
               "' is never used, as every call must pass each argument; remove the default"}),
       Fix{after(name), *defaultValue, {}});
}

void WarningFinder::declaredLocal(const Definition&, const Definition& local,
                                  const SourceLocation& name) {
  // A variable declared outside every body gets no record, so its later uses find nothing and pass
  // without a warning.
  if (functions_.empty()) return;
  variableIndex_.set(&local, static_cast<int>(variables_.size()));
  variables_.push_back({&local, currentFunction(), std::string_view(local.name), name, true});
}

void WarningFinder::openedBody(const Definition& function, const SourceLocation&, uint32_t) {
  // The present heights of the three stacks mark where this body's own entries begin. This must
  // precede enteredParameter() and declaredLocal(), which take the owner of a variable from the
  // top of functions_.
  functions_.push_back(
      {functionIndex_.find(&function), openLoops_.size(), variables_.size(), reads_.size()});
  // Tells the next openedBlock() that its brace opens the body and not a block of a statement.
  bodyBlockNext_ = true;
}

void WarningFinder::enteredParameter(const Definition&, int index, const Definition& variable) {
  if (functions_.empty() || static_cast<std::size_t>(index) >= declaringParameters_.size()) return;
  const Parameter& parameter = declaringParameters_[static_cast<std::size_t>(index)];
  variableIndex_.set(&variable, static_cast<int>(variables_.size()));
  // Parameters share the stack with locals, but with the local flag off: the caller gives them a
  // value, so their reads are not gathered as unassigned.
  variables_.push_back({&variable, currentFunction(), parameter.name, parameter.at, false});
}

void WarningFinder::endedFunction(const Definition& function, const SourceLocation&, uint32_t) {
  // A prototype opens no body.
  if (functions_.empty() || functions_.back().record == kNone ||
      functionRecords_[static_cast<std::size_t>(functions_.back().record)].definition !=
          &function) {
    return;
  }
  const OpenFunction open = functions_.back();
  // The warnings are made before the stacks are cut, as they read both the variable records and
  // the list of reads.
  closeFunction(open);
  for (std::size_t v = open.variables; v < variables_.size(); ++v) {
    // The index entry must go, because the next variables pushed take over these positions and a
    // stale entry would lead to the wrong record. The owner is kept apart, for a qualified name
    // that comes later.
    variableIndex_.erase(variables_[v].definition);
    closedVariables_.set(variables_[v].definition, variables_[v].function);
  }
  openLoops_.resize(open.loops);
  variables_.resize(open.variables);
  reads_.resize(open.reads);
  functions_.pop_back();
}

void WarningFinder::closeFunction(const OpenFunction& open) {
  for (std::size_t v = open.variables; v < variables_.size(); ++v) {
    const VariableRecord& variable = variables_[v];
    const std::string_view name = variable.name;
    // Only now is it certain which reads stay unassigned, as an assignment further down in the
    // same loop may still remove some. Just the first one left is reported, so five such reads
    // give one warning. A local never gets this warning and the unused one together, since this
    // one needs a read.
    if (variable.local && variable.firstUnassigned != kNone &&
        settings_.enabled(WarningKind::Uninitialized)) {
      warn(WarningKind::Uninitialized,
           reads_[static_cast<std::size_t>(variable.firstUnassigned)].name,
           joined({"'", name,
                   "' is read before any assignment gives it a value; assign it first, as in '",
                   name, " = \"\";'"}));
    }
    if (variable.read) continue;
    if (variable.local) {
      if (!settings_.enabled(WarningKind::UnusedVariable)) continue;
      warn(WarningKind::UnusedVariable, variable.at,
           joined({"the local '", name, "' is never read; remove its $VAR, or use it"}));
    } else if (settings_.enabled(WarningKind::UnusedParameter)) {
      warn(WarningKind::UnusedParameter, variable.at,
           joined({"the parameter '", name,
                   "' is never read; remove it from the function and its calls, or use it"}));
    }
  }
}

// Names and variables.

void WarningFinder::resolvedName(const Definition& definition, const SourceLocation&) {
  if (!definition.isFunction || definition.isSystem) return;
  if (const int found = functionIndex_.find(&definition); found != kNone) {
    functionRecords_[static_cast<std::size_t>(found)].named = true;
  }
}

// "f@g" names f as well as g: each qualifier is the nearest function of that
// name around the one after it.
void WarningFinder::resolvedQualifiedName(const Definition& definition, std::string_view written,
                                          const SourceLocation&) {
  // The walk starts at the function that directly holds the definition: the parent of a function,
  // or the owner of a variable, whether that owner is still open or has ended.
  int around = kNone;
  if (const int found = functionIndex_.find(&definition); found != kNone) {
    around = functionRecords_[static_cast<std::size_t>(found)].parent;
  } else if (const int variable = variableIndex_.find(&definition); variable != kNone) {
    around = variables_[static_cast<std::size_t>(variable)].function;
  } else {
    around = closedVariables_.find(&definition);
  }
  std::string_view qualifiers = written.substr(0, written.rfind(kQualifierSeparator));
  while (around != kNone) {
    // The qualifiers are taken from the right, innermost first. For "f@g@x" with x in g, the rest
    // is "f@g": g is matched and marked, then the walk goes on from its parent to f. A function
    // passed over between the two is not marked.
    const std::size_t separator = qualifiers.rfind(kQualifierSeparator);
    const std::string_view part =
        separator == std::string_view::npos ? qualifiers : qualifiers.substr(separator + 1);
    while (around != kNone &&
           std::string_view(functionRecords_[static_cast<std::size_t>(around)].definition->name) !=
               part) {
      around = functionRecords_[static_cast<std::size_t>(around)].parent;
    }
    if (around == kNone) return;
    functionRecords_[static_cast<std::size_t>(around)].named = true;
    if (separator == std::string_view::npos) return;
    qualifiers = qualifiers.substr(0, separator);
    around = functionRecords_[static_cast<std::size_t>(around)].parent;
  }
}

WarningFinder::VariableRecord* WarningFinder::variableUsedAt(const Definition& variable,
                                                             const SourceLocation& name) {
  // A null result tells callers to record nothing, so a nested function's use of an outer variable
  // counts neither as a read nor as an assignment of it. The pointer returned holds only until
  // variables_ next grows.
  if (const int found = variableIndex_.find(&variable); found != kNone) {
    VariableRecord& record = variables_[static_cast<std::size_t>(found)];
    if (record.function == currentFunction()) return &record;
    reportOutside(variable, record.function, name);
  } else if (const int function = closedVariables_.find(&variable); function != kNone) {
    reportOutside(variable, function, name);
  }
  return nullptr;
}

void WarningFinder::reportOutside(const Definition& variable, int function,
                                  const SourceLocation& name) {
  if (!settings_.enabled(WarningKind::OuterVariable)) return;
  const bool known = function != kNone;
  const std::string_view owner =
      known
          ? std::string_view(functionRecords_[static_cast<std::size_t>(function)].definition->name)
          : "another function";
  const std::string_view quote = known ? "'" : "";
  warn(WarningKind::OuterVariable, name,
       joined({"'", std::string_view(variable.name), "' belongs to ", quote, owner, quote,
               ", whose frame is not this function's: here its offset names a slot of this "
               "function's own frame; pass the value as a parameter instead"}));
}

void WarningFinder::readVariable(const Definition& variable, const SourceLocation& name) {
  VariableRecord* record = variableUsedAt(variable, name);
  if (record == nullptr) return;
  record->read = true;
  // Any assignment earlier in the text ends the gathering, whatever branch it stands in. The reads
  // form a list linked by index, as reads_ may move its elements when it grows; appending at the
  // end keeps the earliest read first.
  if (record->local && !record->assigned) {
    const int read = static_cast<int>(reads_.size());
    reads_.push_back({name, outermostLoop()});
    if (record->lastUnassigned == kNone) {
      record->firstUnassigned = read;
    } else {
      reads_[static_cast<std::size_t>(record->lastUnassigned)].next = read;
    }
    record->lastUnassigned = read;
  }
}

// The reads before the first assignment that lie in a loop of this one's are
// given a value on the loop's next pass; the others stay unassigned.
void WarningFinder::wroteVariable(const Definition& variable, const SourceLocation& name,
                                  const Value& value, bool numeric) {
  // The operand is checked ahead of the variable, so the check also covers a write to a variable
  // of another function.
  if (numeric) checkNumericOperand(value, "=#");
  VariableRecord* record = variableUsedAt(variable, name);
  if (record == nullptr || !record->local) return;
  // Comparing outermost loops lets an assignment in an inner loop clear reads anywhere in the loop
  // around it. Serials differ for each $WHILE, so a read in an earlier, separate loop stays.
  // Outside loops no read can be cleared.
  if (const int loop = outermostLoop(); loop != kNone) {
    // The link points at the index that leads to the current read, so removing the first is no
    // special case. With reads A in loop 3, B in none and C in loop 3, an assignment in loop 3
    // drops A and C; B becomes both first and last.
    int* link = &record->firstUnassigned;
    record->lastUnassigned = kNone;
    while (*link != kNone) {
      UnassignedRead& read = reads_[static_cast<std::size_t>(*link)];
      if (read.loop == loop) {
        *link = read.next;
      } else {
        record->lastUnassigned = *link;
        link = &read.next;
      }
    }
  }
  record->assigned = true;
}

// Statements and blocks.

void WarningFinder::beganStatement(std::string_view keyword, const SourceLocation& first,
                                   uint32_t) {
  OpenStatement statement{keyword, first};
  // A nested function is no statement that runs here.
  if (keyword != kw::kFunc && !blocks_.empty() && blocks_.back().afterJump) {
    // The mark is cleared so that only the first statement after the jump is reported, not each
    // one that follows.
    blocks_.back().afterJump = false;
    if (settings_.enabled(WarningKind::Unreachable)) {
      // The index is taken just before warn() appends. It is right only because the kind is known
      // to be on; otherwise nothing would be appended and the index would name another warning.
      statement.unreachable = static_cast<int>(warnings_.size());
      warn(WarningKind::Unreachable, first,
           "this statement never runs, as the one before it leaves the block; remove it, or "
           "move it before that statement");
    }
  }
  if (keyword == kw::kSwitch && outermostLoop() != kNone) {
    warn(WarningKind::SwitchInLoop, first,
         "the value of a $SWITCH inside a $WHILE stays on the stack on every pass; put the "
         "$SWITCH in a function of its own and call that, as its $RETURN drops the value");
  }
  // Loops outside a body are left out, as outermostLoop() answers kNone while no function is open.
  if (keyword == kw::kWhile && !functions_.empty()) {
    statement.loop = loops_++;
    openLoops_.push_back(statement.loop);
  }
  statements_.push_back(std::move(statement));
}

void WarningFinder::endedStatement(const SourceLocation& semicolon, uint32_t) {
  if (statements_.empty()) return;
  const OpenStatement statement = std::move(statements_.back());
  statements_.pop_back();
  if (statement.unreachable != kNone) {
    // The end of the statement is known only now, so the removal, from its first token to its
    // semicolon, is added to the warning already made.
    warnings_[static_cast<std::size_t>(statement.unreachable)].fix =
        Fix{statement.first, semicolon, {}};
  }
  if (statement.loop != kNone && outermostLoop() != kNone) openLoops_.pop_back();
  // A nested function leaves the state of the block around it as it was: after "$RETURN;" and a
  // $FUNC, the next ordinary statement is still reported as unreachable.
  if (statement.keyword == kw::kFunc || blocks_.empty()) return;
  OpenBlock& block = blocks_.back();
  block.empty = false;
  block.afterJump = leavesBlock(statement.keyword);
  // An $IF leaves the block only if it has two blocks and both leave; with one block, control can
  // run past it. This sets lastLeaves but not afterJump, so it prevents a fallthrough warning
  // without making the next statement unreachable.
  block.lastLeaves = block.afterJump ||
                     (statement.keyword == kw::kIf && statement.blocks == 2 && statement.blocksEnd);
}

void WarningFinder::openedBlock(const SourceLocation&, uint32_t) {
  const bool body = std::exchange(bodyBlockNext_, false);
  OpenBlock block;
  // A body is tied to no statement, so the way it ends does not count towards the blocks of the
  // statement it stands in.
  block.statement = body || statements_.empty() ? kNone : static_cast<int>(statements_.size()) - 1;
  blocks_.push_back(std::move(block));
}

void WarningFinder::closedBlock(const SourceLocation&, uint32_t) {
  if (blocks_.empty()) return;
  const OpenBlock block = std::move(blocks_.back());
  blocks_.pop_back();
  if (block.statement == kNone || block.statement != static_cast<int>(statements_.size()) - 1) {
    return;
  }
  OpenStatement& statement = statements_.back();
  ++statement.blocks;
  // One block that is empty or may run on makes this false for the rest of the statement.
  statement.blocksEnd = statement.blocksEnd && !block.empty && block.lastLeaves;
}

void WarningFinder::labelled(std::string_view keyword, const SourceLocation& where,
                             const Value* value, uint32_t) {
  if (blocks_.empty()) return;
  OpenBlock& block = blocks_.back();
  // The first label has nothing before it, and labels in a row leave the block empty between them,
  // so neither case is reported.
  if (block.labelSeen && !block.empty && !block.lastLeaves) {
    warn(WarningKind::Fallthrough, where,
         "the case body before this label runs on into it; end that body with '$BREAK;', or "
         "silence this warning where running on is meant",
         Fix{where, where, "$BREAK; ", true});
  }
  // Each label starts a fresh case body. Clearing afterJump matters, because a statement after
  // "$BREAK;" and a label can be reached through that label.
  block.labelSeen = true;
  block.empty = true;
  block.lastLeaves = false;
  block.afterJump = false;
  // A label whose value is neither a literal nor a number is not compared with the others.
  if (keyword != kw::kCase || value == nullptr ||
      (value->kind != ValueKind::Literal && value->kind != ValueKind::Number)) {
    return;
  }
  if (!block.caseValues.insert(value->text).second &&
      settings_.enabled(WarningKind::DuplicateCase)) {
    warn(WarningKind::DuplicateCase, value->span.first,
         joined({"this $CASE has the value \"", value->text,
                 "\" of an earlier $CASE of the same $SWITCH, so it never matches; remove it, or "
                 "change its value"}));
  }
}

// Expressions.

void WarningFinder::appliedOperator(int token, const SourceLocation& where, const Value* left,
                                    const Value& right) {
  const OperatorText* op = operatorOf(token);
  if (op == nullptr) return;
  if (!op->comparesTexts) {
    if (left != nullptr) checkNumericOperand(*left, op->text);
    checkNumericOperand(right, op->text);
    return;
  }
  // One numeric side is enough for the warning, and a null left side is passed over. The fix
  // replaces the operator by itself with "#" added, so "<=" becomes "<=#".
  if (((left != nullptr && isNumeric(*left)) || isNumeric(right)) &&
      settings_.enabled(WarningKind::StringCompare)) {
    warn(WarningKind::StringCompare, where,
         joined({"'", op->text,
                 "' compares texts, not numbers: as texts, \"9\" is greater than \"10\"; "
                 "write '",
                 op->text, "#' to compare numbers"}),
         Fix{where, where, joined({op->text, "#"})});
  }
}

void WarningFinder::checkNumericOperand(const Value& operand, std::string_view operatorText) {
  // Only a literal can be judged here, as the text of other values is not looked at. The operator
  // is passed as text because "=#", which wroteVariable() checks, has no row in kOperators.
  if (operand.kind != ValueKind::Literal || isNumberText(operand.text) ||
      !settings_.enabled(WarningKind::NumericText)) {
    return;
  }
  warn(WarningKind::NumericText, operand.span.first,
       joined({"\"", operand.text, "\" is not a number, but '", operatorText,
               "' takes numbers; write a number such as \"0\", or use a text operator"}));
}

void WarningFinder::calledFunction(const Definition& function, const SourceLocation&,
                                   std::span<const Value> arguments) {
  if (!function.isSystem) return;
  const std::optional<KeyAccess> access = keyAccessOf(std::string_view(function.name));
  // The position counts back from the last argument: of three arguments with fromLast 1, the key
  // is at index 1. The test also keeps the unsigned subtraction below from wrapping, as it would
  // for one argument and fromLast 1.
  if (!access || access->fromLast >= arguments.size()) return;
  const Value& key = arguments[arguments.size() - 1 - access->fromLast];
  // A key that is not a literal is left out, since its text is not known here. Uses are stored
  // whatever the settings say, and as copies of the texts, because they are compared across files
  // after this compilation.
  if (key.kind != ValueKind::Literal) return;
  keyUses_.push_back(
      {std::string(access->store), std::string(key.text), access->use, key.span.first});
}

void WarningFinder::comment(const SourceLocation& where, std::string_view text, bool startsLine) {
  silenced_.take(where, text, startsLine);
}

}  // namespace solvane::warnings
