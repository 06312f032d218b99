// What the parser tells a recorder. Every location is that of the token read
// last when the function is called; see the record functions in parser.h.
#include <string>
#include <vector>

#include "compiler/keywords.h"
#include "compiler/parser.h"
#include "compiler/recorder.h"
#include "lexer/token_codes.h"
#include "program/code_buffer.h"
#include "program/name_table.h"
#include "program/symbol_table.h"

namespace solvane {

namespace {

// The operators whose result is a number, which a comparison of texts would
// compare as a text.
bool hasNumericResult(int token) {
  switch (token) {
    case TK_PLUS_NUM:
    case TK_MINUS_NUM:
    case TK_STAR_NUM:
    case TK_SLASH_NUM:
    case TK_PERCENT_NUM:
    case TK_AND_NUM:
    case TK_OR_NUM:
    case TK_XOR_NUM:
      return true;
    default:
      return false;
  }
}

}  // namespace

void Parser::setRecorder(Recorder* recorder) {
  recorder_ = recorder;
  source_.setCommentListener(recorder);
}

void Parser::recordResolved(const Definition& definition, bool inTerm) {
  const SourceLocation name = source_.tokenLocation();
  recorder_->resolvedName(definition, name);
  // A qualified name is longer than the name of what it names.
  if (const std::string_view written = source_.tokenText();
      written.size() > definition.name.size() &&
      written.find(kQualifierSeparator) != std::string_view::npos) {
    recorder_->resolvedQualifiedName(definition, written, name);
  }
  if (inTerm && definition.isFrameVariable) recorder_->readVariable(definition, name);
  values_.push_back({{name, name}, ValueKind::Other, {}});
}

// The values that the statement's expressions leave are dropped at its end.
void Parser::recordStatementStart(std::string_view keyword) {
  recorder_->beganStatement(keyword, source_.tokenLocation(), code_.count);
  recordedStatements_.push_back(values_.size());
}

void Parser::recordStatementEnd() {
  recorder_->endedStatement(source_.tokenLocation(), code_.count);
  values_.resize(recordedStatements_.back());
  recordedStatements_.pop_back();
}

void Parser::recordBlockOpened() {
  recorder_->openedBlock(source_.tokenLocation(), code_.count);
}

void Parser::recordBlockClosed() {
  recorder_->closedBlock(source_.tokenLocation(), code_.count);
}

void Parser::recordLabelStart() {
  recordedStart_ = source_.tokenLocation();
  recordedAddress_ = code_.count;
}

void Parser::recordLabel(std::string_view keyword, bool hasValue) {
  recorder_->labelled(keyword, recordedStart_, hasValue ? &withText(values_.back()) : nullptr,
                      recordedAddress_);
  if (hasValue) values_.pop_back();
}

void Parser::recordParameterName() {
  recordedStart_ = source_.tokenLocation();
}

void Parser::recordParameter(const Definition& function, const NameEntry& parameter, int index,
                             bool hasDefault) {
  const SourceLocation defaultValue = source_.tokenLocation();
  recorder_->declaredParameter(function, parameter, index, recordedStart_,
                               hasDefault ? &defaultValue : nullptr);
}

void Parser::recordFunctionDeclared(const Definition& function, const Definition* prototype,
                                    const SourceLocation& funcKeyword, uint32_t address) {
  const std::optional<SourceLocation> publicKeyword = std::exchange(publicKeyword_, std::nullopt);
  recorder_->declaredFunction({function, prototype, publicKeyword ? &*publicKeyword : nullptr,
                               funcKeyword, source_.tokenLocation(), address});
}

// The parameters' variables are the newest definitions of their names in the
// body's scope, so a name that two parameters share is the later one's. The
// parameter list holds the last declared first; they are told first first.
void Parser::recordBodyOpened(const Definition& function) {
  recorder_->openedBody(function, source_.tokenLocation(), static_cast<uint32_t>(function.value));
  std::vector<const NameEntry*> parameters;
  for (const NameEntry* entry = function.parameters.head; entry != nullptr; entry = entry->next) {
    parameters.push_back(entry);
  }
  int index = 0;
  for (auto entry = parameters.rbegin(); entry != parameters.rend(); ++entry, ++index) {
    if (const Definition* variable =
            lookupInternedName(compiler_.declarationScope, (*entry)->name)) {
      recorder_->enteredParameter(function, index, *variable);
    }
  }
}

// The implicit return's value, if any, is the last one the declaration left.
void Parser::recordFunctionEnded(const Definition& function) {
  recorder_->endedFunction(function, source_.tokenLocation(), code_.count);
  values_.clear();
}

void Parser::recordOperatorWaiting(int token, bool prefix) {
  recordedOperators_.push_back({token, source_.tokenLocation(), prefix});
}

// The operator applies to the values on top, as its code word does.
void Parser::recordOperatorApplied() {
  const RecordedOperator op = recordedOperators_.back();
  recordedOperators_.pop_back();
  Value right = std::move(values_.back());
  values_.pop_back();
  Value result;
  result.span.last = right.span.last;
  if (op.prefix) {
    recorder_->appliedOperator(op.token, op.where, nullptr, withText(right));
    result.span.first = op.where;
  } else {
    recorder_->appliedOperator(op.token, op.where, &withText(values_.back()), withText(right));
    result.span.first = values_.back().span.first;
    values_.pop_back();
  }
  result.kind = hasNumericResult(op.token) ? ValueKind::NumericResult : ValueKind::Other;
  values_.push_back(std::move(result));
}

void Parser::recordTerm() {
  const SourceLocation here = source_.tokenLocation();
  values_.push_back({{here, here}, ValueKind::Other, {}});
}

void Parser::recordLiteral(int32_t constant) {
  const SourceLocation here = source_.tokenLocation();
  values_.push_back({{here, here}, ValueKind::Literal, {}, constant});
}

void Parser::recordLiteralPart() {
  values_.back().span.last = source_.tokenLocation();
}

void Parser::recordNumber(int32_t constant) {
  const SourceLocation here = source_.tokenLocation();
  values_.push_back({{here, here}, ValueKind::Number, {}, constant});
}

const Value& Parser::withText(Value& value) const {
  if (value.constant >= 0) value.text = pool_.constantText(static_cast<uint32_t>(value.constant));
  return value;
}

// The "(" stands below the value of the expression inside, which takes its place.
void Parser::recordParenthesized() {
  Value inside = std::move(values_.back());
  values_.pop_back();
  Value& parenthesized = values_.back();
  parenthesized.span.last = source_.tokenLocation();
  parenthesized.kind = inside.kind;
  parenthesized.constant = inside.constant;
}

// The target's name stands below the value assigned.
void Parser::recordWrite(const Definition& variable, bool numeric) {
  Value value = std::move(values_.back());
  values_.pop_back();
  recorder_->wroteVariable(variable, values_.back().span.first, withText(value), numeric);
  values_.pop_back();
}

// The call's value, from its name on, stands below its arguments' values, of
// which there is one for each parameter.
void Parser::recordCall(const Definition& function) {
  const auto arguments = values_.end() - function.countParameters();
  Value& call = *(arguments - 1);
  for (auto argument = arguments; argument != values_.end(); ++argument) withText(*argument);
  recorder_->calledFunction(function, call.span.first,
                            std::span<const Value>(arguments, values_.end()));
  values_.erase(arguments, values_.end());
  values_.back().span.last = source_.tokenLocation();
}

}  // namespace solvane
