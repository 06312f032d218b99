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

// The work of the record functions that run at nearly every token. Those are
// cold, so that a compilation without a recorder pays only the test at each
// place, and a cold function is compiled for size; this is compiled for speed.
struct Parser::Recording {
  [[gnu::noinline]] static void recordResolved(Parser& p, const Definition& definition,
                                               bool inTerm) {
    const SourceLocation name = p.source_.tokenLocation();
    p.recorder_->resolvedName(definition, name);
    // A qualified name is longer than the name of what it names.
    if (const std::string_view written = p.source_.tokenText();
        written.size() > definition.name.size() &&
        written.find(kQualifierSeparator) != std::string_view::npos) {
      p.recorder_->resolvedQualifiedName(definition, written, name);
    }
    if (inTerm && definition.isFrameVariable) p.recorder_->readVariable(definition, name);
    p.values_.push_back({{name, name}, ValueKind::Other, {}});
  }

  // The values that the statement's expressions leave are dropped at its end.
  [[gnu::noinline]] static void recordStatementStart(Parser& p, std::string_view keyword) {
    p.recorder_->beganStatement(keyword, p.source_.tokenLocation(), p.code_.count);
    p.recordedStatements_.push_back(p.values_.size());
  }

  [[gnu::noinline]] static void recordStatementEnd(Parser& p) {
    p.recorder_->endedStatement(p.source_.tokenLocation(), p.code_.count);
    p.values_.resize(p.recordedStatements_.back());
    p.recordedStatements_.pop_back();
  }

  [[gnu::noinline]] static void recordBlockOpened(Parser& p) {
    p.recorder_->openedBlock(p.source_.tokenLocation(), p.code_.count);
  }

  [[gnu::noinline]] static void recordBlockClosed(Parser& p) {
    p.recorder_->closedBlock(p.source_.tokenLocation(), p.code_.count);
  }

  // The parameters' variables are the newest definitions of their names in the
  // body's scope, so a name that two parameters share is the later one's. The
  // parameter list holds the last declared first; they are told first first.
  [[gnu::noinline]] static void recordBodyOpened(Parser& p, const Definition& function) {
    p.recorder_->openedBody(function, p.source_.tokenLocation(),
                            static_cast<uint32_t>(function.value));
    std::vector<const NameEntry*>& parameters = p.recordedParameters_;
    parameters.clear();
    for (const NameEntry* entry = function.parameters.head; entry != nullptr; entry = entry->next) {
      parameters.push_back(entry);
    }
    int index = 0;
    for (auto entry = parameters.rbegin(); entry != parameters.rend(); ++entry, ++index) {
      if (const Definition* variable =
              lookupInternedName(p.compiler_.declarationScope, (*entry)->name)) {
        p.recorder_->enteredParameter(function, index, *variable);
      }
    }
  }

  [[gnu::noinline]] static void recordOperatorWaiting(Parser& p, int token, bool prefix) {
    p.recordedOperators_.push_back({token, p.source_.tokenLocation(), prefix});
  }

  // The operator applies to the values on top, as its code word does; its
  // result takes the place of the first.
  [[gnu::noinline]] static void recordOperatorApplied(Parser& p) {
    const RecordedOperator op = p.recordedOperators_.back();
    p.recordedOperators_.pop_back();
    Value& right = p.values_.back();
    Value* result = &right;
    if (op.prefix) {
      p.recorder_->appliedOperator(op.token, op.where, nullptr, p.withText(right));
      right.span.first = op.where;
    } else {
      result = &*(p.values_.end() - 2);
      p.recorder_->appliedOperator(op.token, op.where, &p.withText(*result), p.withText(right));
      result->span.last = right.span.last;
    }
    result->kind = hasNumericResult(op.token) ? ValueKind::NumericResult : ValueKind::Other;
    result->text = {};
    result->constant = -1;
    if (!op.prefix) p.values_.pop_back();
  }

  [[gnu::noinline]] static void recordTerm(Parser& p) {
    const SourceLocation here = p.source_.tokenLocation();
    p.values_.push_back({{here, here}, ValueKind::Other, {}});
  }

  [[gnu::noinline]] static void recordLiteral(Parser& p, int32_t constant) {
    const SourceLocation here = p.source_.tokenLocation();
    p.values_.push_back({{here, here}, ValueKind::Literal, {}, constant});
  }

  [[gnu::noinline]] static void recordLiteralPart(Parser& p) {
    p.values_.back().span.last = p.source_.tokenLocation();
  }

  [[gnu::noinline]] static void recordNumber(Parser& p, int32_t constant) {
    const SourceLocation here = p.source_.tokenLocation();
    p.values_.push_back({{here, here}, ValueKind::Number, {}, constant});
  }

  // The "(" stands below the value of the expression inside, which takes its place.
  [[gnu::noinline]] static void recordParenthesized(Parser& p) {
    Value inside = std::move(p.values_.back());
    p.values_.pop_back();
    Value& parenthesized = p.values_.back();
    parenthesized.span.last = p.source_.tokenLocation();
    parenthesized.kind = inside.kind;
    parenthesized.constant = inside.constant;
  }

  // The target's name stands below the value assigned.
  [[gnu::noinline]] static void recordWrite(Parser& p, const Definition& variable, bool numeric) {
    Value value = std::move(p.values_.back());
    p.values_.pop_back();
    p.recorder_->wroteVariable(variable, p.values_.back().span.first, p.withText(value), numeric);
    p.values_.pop_back();
  }

  // The call's value, from its name on, stands below its arguments' values, of
  // which there is one for each parameter.
  [[gnu::noinline]] static void recordCall(Parser& p, const Definition& function) {
    const auto arguments = p.values_.end() - function.countParameters();
    Value& call = *(arguments - 1);
    for (auto argument = arguments; argument != p.values_.end(); ++argument) p.withText(*argument);
    p.recorder_->calledFunction(function, call.span.first,
                                std::span<const Value>(arguments, p.values_.end()));
    p.values_.erase(arguments, p.values_.end());
    p.values_.back().span.last = p.source_.tokenLocation();
  }
};

void Parser::recordResolved(const Definition& definition, bool inTerm) {
  Recording::recordResolved(*this, definition, inTerm);
}

void Parser::recordStatementStart(std::string_view keyword) {
  Recording::recordStatementStart(*this, keyword);
}

void Parser::recordStatementEnd() {
  Recording::recordStatementEnd(*this);
}

void Parser::recordBlockOpened() {
  Recording::recordBlockOpened(*this);
}

void Parser::recordBlockClosed() {
  Recording::recordBlockClosed(*this);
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

void Parser::recordBodyOpened(const Definition& function) {
  Recording::recordBodyOpened(*this, function);
}

// The implicit return's value, if any, is the last one the declaration left.
void Parser::recordFunctionEnded(const Definition& function) {
  recorder_->endedFunction(function, source_.tokenLocation(), code_.count);
  values_.clear();
}

void Parser::recordOperatorWaiting(int token, bool prefix) {
  Recording::recordOperatorWaiting(*this, token, prefix);
}

void Parser::recordOperatorApplied() {
  Recording::recordOperatorApplied(*this);
}

void Parser::recordTerm() {
  Recording::recordTerm(*this);
}

void Parser::recordLiteral(int32_t constant) {
  Recording::recordLiteral(*this, constant);
}

void Parser::recordLiteralPart() {
  Recording::recordLiteralPart(*this);
}

void Parser::recordNumber(int32_t constant) {
  Recording::recordNumber(*this, constant);
}

const Value& Parser::withText(Value& value) const {
  if (value.constant >= 0) value.text = pool_.constantText(static_cast<uint32_t>(value.constant));
  return value;
}

void Parser::recordParenthesized() {
  Recording::recordParenthesized(*this);
}

void Parser::recordWrite(const Definition& variable, bool numeric) {
  Recording::recordWrite(*this, variable, numeric);
}

void Parser::recordCall(const Definition& function) {
  Recording::recordCall(*this, function);
}

}  // namespace solvane
