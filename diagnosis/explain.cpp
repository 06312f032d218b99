#include "diagnosis/explain.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "compiler/compilation.h"
#include "compiler/keywords.h"
#include "compiler/messages.h"
#include "diagnosis/details.h"
#include "diagnosis/name_collector.h"
#include "diagnosis/source_facts.h"
#include "driver/line_reader.h"
#include "program/catalogue.h"

namespace solvane::diagnosis {

namespace {

// An error as the compilation met it, with what only that moment knows.
struct Found {
  Diagnostic report;
  bool atEnd = false;      // found at the end of the text
  std::string suggestion;  // for a name that was not found
  std::vector<Note> enclosing;
};

// A message made from `pattern`, whose one placeholder is two characters.
bool matches(std::string_view message, std::string_view pattern) {
  const std::size_t mark = pattern.find('%');
  if (mark == std::string_view::npos) return message == pattern;
  const std::string_view head = pattern.substr(0, mark);
  const std::string_view tail = pattern.substr(mark + 2);
  return message.size() >= head.size() + tail.size() && message.starts_with(head) &&
         message.ends_with(tail);
}

std::string_view argumentOf(std::string_view message, std::string_view pattern) {
  const std::size_t mark = pattern.find('%');
  const std::size_t tail = pattern.size() - mark - 2;
  return message.substr(mark, message.size() - mark - tail);
}

// The errors about a name that the compiler did not find, which may have a
// suggestion.
bool isUnknownName(std::string_view message) {
  return message == msg::kUndefinedTerm || matches(message, msg::kUndefinedStatementName) ||
         message == msg::kSystemUndefined || message == msg::kIllegalStatement;
}

// The errors that say what they expected without saying what they found.
bool showsFound(std::string_view message) {
  return message.starts_with("Expected") || message == msg::kIllegalStatementType ||
         message == msg::kIllegalStatement || message == msg::kSwitchStartsBadly ||
         message == msg::kAssignmentEqualSign || message == msg::kBadTerm ||
         message == msg::kUnknownOperator || message == msg::kAlreadyDefined;
}

bool isMissingSemicolon(std::string_view message) {
  return matches(message, msg::kStatementSemicolon) || message == msg::kSemicolonAfterFunction ||
         message == msg::kSemicolonAfterPublic;
}

// The implicit return after a body's ending name compiles the expression that
// may follow the name, so a ";" missing there shows as a bad term at whatever
// comes next: the next declaration's keyword, a "}" or the end of the text.
bool followsEndingName(const Found& error, std::string_view found) {
  const std::vector<std::string>& notes = error.report.notes;
  const bool chain = notes.size() >= 3 && notes[0] == msg::kFromExpression &&
                     notes[1] == msg::kFromReturn && notes[2] == msg::kFromFunctionDecl;
  const bool term =
      error.report.message == msg::kUndefinedTerm || error.report.message == msg::kBadTerm;
  return chain && term &&
         (error.atEnd || found == kw::kFunc || found == kw::kPublic || found == "}");
}

// The type that a typed argument's refusal names in its report, if any.
std::optional<uint8_t> requiredType(const Found& error) {
  for (const std::string& note : error.report.notes) {
    for (uint8_t type = 0; type < kTypeNames.size(); ++type) {
      if (note == msg::typeRequirement(type)) return type;
    }
  }
  return std::nullopt;
}

// A call that returns the type: the first function of the catalogue that does,
// one without parameters if there is one.
std::string callReturning(uint8_t type) {
  const SystemFunction* chosen = nullptr;
  for (const SystemFunction& row : catalogue()) {
    if (row.returnType != type) continue;
    if (chosen == nullptr || (row.parameterCount == 0 && chosen->parameterCount != 0))
      chosen = &row;
  }
  if (chosen == nullptr) return {};
  std::string call = std::string(chosen->name) + "(";
  for (int32_t i = 0; i < chosen->parameterCount; ++i) {
    if (i > 0) call += ", ";
    call += typeName(chosen->parameterTypes[i]);
  }
  return call + ")";
}

class Explainer {
 public:
  Explainer(const SourceLines& lines, const TokenFacts& facts, const NameCollector& names)
      : lines_(lines), facts_(facts), names_(names) {}

  Error explain(const Found& found, const std::optional<SourceLocation>& tokenBefore) const;

 private:
  void explainNeverDefined(const Found& found, Error& error) const;
  void explainTypedArgument(const Found& found, std::string_view text,
                            std::vector<std::string>& parts) const;

  const SourceLines& lines_;
  const TokenFacts& facts_;
  const NameCollector& names_;
};

// The message's detail comes from the first case that fits it, as the cases
// are tried in order below; the error then stays at the compiler's token unless
// the case is a missing ";", which belongs after the token before it, or the
// error was found at the end of the text, which has no token of its own.
Error Explainer::explain(const Found& found,
                         const std::optional<SourceLocation>& tokenBefore) const {
  const std::string& message = found.report.message;
  Error error{message, found.report.location, found.enclosing, found.report.notes};
  if (matches(message, msg::kNeverDefined)) {
    explainNeverDefined(found, error);
    return error;
  }
  const std::string_view text = found.atEnd ? std::string_view() : lines_.textOf(error.location);
  const std::string foundPart =
      found.atEnd ? std::string(text::kFoundEnd) : filled(text::kFound, text);
  std::vector<std::string> parts;

  if (isMissingSemicolon(message) && tokenBefore) {
    error.location = endOf(*tokenBefore);
    parts.push_back(found.atEnd || tokenBefore->line < found.report.location.line
                        ? filled(text::kSemicolonAtLineEnd, std::to_string(tokenBefore->line))
                        : filled(text::kSemicolonBefore, text));
  } else if (followsEndingName(found, text) && tokenBefore) {
    error.location = endOf(*tokenBefore);
    parts.push_back(found.atEnd ? foundPart : filled(text::kName, text));
    parts.push_back(filled(text::kSemicolonAfterEndingName, lines_.textOf(*tokenBefore)));
  } else if (message == msg::kBadTerm && text.starts_with('"')) {
    parts.push_back(std::string(text::kOpenString));
  } else if (message == msg::kUnknownOperator && (text == "=" || text == "=#")) {
    parts.push_back(filled(filled(text::kAssignsNotCompares, text), text == "=" ? "==" : "==#"));
  } else if (isUnknownName(message)) {
    if (message == msg::kUndefinedTerm || message == msg::kSystemUndefined) {
      parts.push_back(filled(text::kName, text));
    } else if (message == msg::kIllegalStatement) {
      parts.push_back(foundPart);
    }
    if (!found.suggestion.empty()) parts.push_back(filled(text::kDidYouMean, found.suggestion));
  } else if (message == msg::kStringResult) {
    if (const SystemFunction* row = findSystemFunction(text)) {
      parts.push_back(filled(filled(text::kReturnsType, text), typeName(row->returnType)));
    }
  } else if (matches(message, msg::kEndingName) || showsFound(message)) {
    if (requiredType(found)) {
      explainTypedArgument(found, text, parts);
    } else {
      parts.push_back(foundPart);
    }
  }
  if (message == msg::kSystemUndefined) explainTypedArgument(found, {}, parts);

  if (found.atEnd && facts_.lastToken && !isMissingSemicolon(message)) {
    error.location = endOf(*facts_.lastToken);
  }
  if (found.atEnd && facts_.openBrace) {
    parts.push_back(filled(text::kOpenBlock, placeText(*facts_.openBrace)));
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    error.message += i == 0 ? text::kDetailSeparator : text::kPartSeparator;
    error.message += parts[i];
  }
  return error;
}

// Reported at the end of the program, the error belongs at the first call,
// with the prototype that promised a body.
void Explainer::explainNeverDefined(const Found& found, Error& error) const {
  const std::string_view name = argumentOf(found.report.message, msg::kNeverDefined);
  error.notes.clear();
  const std::optional<NameCollector::FunctionPlaces> places = names_.placesOf(name);
  if (places && places->firstCall) {
    error.location = *places->firstCall;
    error.notes.push_back({places->declared, filled(text::kPrototypeWithoutBody, name)});
  } else if (facts_.lastToken) {
    error.location = endOf(*facts_.lastToken);
  }
}

// A typed parameter takes only a call of a system function that returns its
// type: the message says so, and names one.
void Explainer::explainTypedArgument(const Found& found, std::string_view text,
                                     std::vector<std::string>& parts) const {
  const std::optional<uint8_t> type = requiredType(found);
  if (!type) return;
  if (found.report.message == msg::kSystemWrongType) {
    if (const SystemFunction* row = findSystemFunction(text)) {
      parts.push_back(filled(filled(text::kReturnsType, text), typeName(row->returnType)));
    }
  } else if (!text.empty() || found.atEnd) {
    parts.push_back(found.atEnd ? std::string(text::kFoundEnd) : filled(text::kFound, text));
  }
  std::string requirement = filled(text::kRequiredType, typeName(*type));
  if (const std::string call = callReturning(*type); !call.empty()) {
    requirement += text::kDetailSeparator;
    requirement += filled(text::kCallSuchAs, call);
  }
  parts.push_back(std::move(requirement));
}

}  // namespace

Error plainError(const Diagnostic& diagnostic) {
  return {diagnostic.message, diagnostic.location, {}, diagnostic.notes};
}

namespace {

// The compiler's objects are freed on return, before the errors are explained,
// so that their memory and the explaining's do not add up; the text is read in
// blocks, as SolvaneCompile reads a file, not copied whole.
std::vector<Found> compileWithRecovery(std::string_view bytes, std::size_t limit,
                                       NameCollector& names) {
  Compilation compilation;
  std::vector<Found> found;
  compilation.parser.setRecorder(&names);
  compilation.parser.setAfterError([&] {
    const InputSource& source = compilation.source;
    Found error{source.structuredError().value_or(Diagnostic{{}, source.tokenLocation(), {}}),
                source.atRealEnd(),
                {},
                {}};
    error.enclosing = names.enclosing(error.report.location);
    if (isUnknownName(error.report.message))
      error.suggestion = names.visible().suggest(source.tokenText());
    found.push_back(std::move(error));
    names.leaveDeclaration();
    return limit == 0 || found.size() < limit;
  });
  const MemoryFile file(bytes);
  SourceLineReader reader(file.get());
  compilation.parser.compileProgram(reader, {}, 0);
  return found;
}

}  // namespace

std::vector<Error> explainErrors(std::string_view bytes, const Diagnostic& first, int maxErrors) {
  NameCollector names;
  const std::vector<Found> found =
      compileWithRecovery(bytes, static_cast<std::size_t>(std::max(maxErrors, 0)), names);
  if (found.empty()) return {plainError(first)};

  std::vector<SourceLocation> places;
  for (const Found& error : found) places.push_back(error.report.location);
  const TokenFacts facts = scanTokens(bytes, places);
  const SourceLines lines(bytes);
  const Explainer explainer(lines, facts, names);
  std::vector<Error> errors;
  for (std::size_t i = 0; i < found.size(); ++i) {
    errors.push_back(explainer.explain(found[i], facts.tokenBefore[i]));
  }
  // The first error is the one that SolvaneCompile reports; the rest follow in
  // text order, where a function never defined stands at its first call, which
  // may come before the first error.
  std::stable_sort(errors.begin() + 1, errors.end(),
                   [](const Error& a, const Error& b) { return before(a.location, b.location); });
  return errors;
}

}  // namespace solvane::diagnosis
