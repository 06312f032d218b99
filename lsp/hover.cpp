/*
 * Answers a hover with markdown: a code block that shows the declaration, then a sentence on what
 * the name is and where it is declared. hover() asks the analysis that answers for the offset,
 * finds the occurrence in its index, and entityText picks the wording by the entity's kind. Spans
 * from that analysis go through Document::toCurrent before they become a range or a line number,
 * since its text may differ from the current one. Where this gives no answer, the word around the
 * cursor is looked up among the system functions.
 */
#include <string>

#include "lsp/describe.h"
#include "lsp/features.h"

namespace solvane::lsp {

namespace {

// Appends rather than adds: adding to a literal trips a false warning of GCC 12.
std::string quoted(const std::string& code) {
  std::string text = "`";
  text += code;
  return text += "`";
}

// The closing fence needs its newline: text appended on the same line would keep the block from
// ending.
std::string codeBlock(const std::string& code) {
  return "```varno\n" + code + "\n```\n";
}

std::string systemFunctionText(const SystemFunction& row) {
  return codeBlock(systemSignature(row)) + "System function, sub-op " + std::to_string(row.subOp) +
         ".";
}

// Where an entity of an analysis is declared, as a line of the current text;
// empty where that text has changed.
std::string declaredAt(const Document& document, const Analysis& analysis, const Span& name,
                       std::string_view verb = "declared") {
  const std::optional<Span> now = document.toCurrent(analysis, name);
  if (!now) return {};
  const int64_t line = document.current().lines().positionOf(now->begin).line + 1;
  return ", " + std::string(verb) + " at line " + std::to_string(line);
}

std::string functionText(const Document& document, const Analysis& analysis, const Entity& function,
                         int id) {
  const DocumentIndex& index = analysis.index();
  std::string code = function.isPublic ? "$PUBLIC $FUNC " : "$FUNC ";
  code += functionSignature(index, id);
  std::string text = function.isPrototype ? "Prototype" : "Function";
  // A prototype has no code of its own: the body that follows it is the entry point.
  if (!function.isPublic) {
    text += ", not public";
  } else {
    text += function.isPrototype ? ", public" : ", public: an entry point of the module";
  }
  text += declaredAt(document, analysis, function.nameSpan);
  const int definition = index.parts(function).definition;
  // The definition must be checked before it is used as a subscript, as kNoEntity is -1 and would
  // become a huge index.
  if (function.isPrototype && definition != kNoEntity) {
    text += declaredAt(document, analysis,
                       index.entities[static_cast<std::size_t>(definition)].nameSpan, "defined");
  }
  return codeBlock(code + (function.isPrototype ? ";" : "")) + text + ".";
}

// Needs a variable whose owner is a function; IndexBuilder::addVariable adds no other.
std::string variableText(const Document& document, const Analysis& analysis, const Entity& variable,
                         int id) {
  const DocumentIndex& index = analysis.index();
  const Entity& owner = index.entities[static_cast<std::size_t>(variable.owner)];
  const std::string function = quoted(index.qualifiedName(variable.owner));
  std::string text;
  if (variable.kind == EntityKind::Parameter) {
    // Counts from 1: among the ids 4, 5 and 6, the id 5 stops the loop at ordinal 2. The size is
    // tested first, so an id that is not listed cannot lead past the end.
    std::size_t ordinal = 1;
    const std::span<const int> parameters = index.ids(index.parts(owner).parameters);
    while (ordinal <= parameters.size() && parameters[ordinal - 1] != id) ++ordinal;
    text = codeBlock(parameterDeclaration(index, variable)) + "Parameter " +
           std::to_string(ordinal) + " of " + function;
  } else {
    text = codeBlock("$VAR " + std::string(index.name(variable))) + "Local variable of " + function;
  }
  return text + declaredAt(document, analysis, variable.nameSpan) + ".";
}

std::string entityText(const Document& document, const Analysis& analysis, int id) {
  const Entity& entity = analysis.index().entities[static_cast<std::size_t>(id)];
  switch (entity.kind) {
    case EntityKind::SystemFunction:
      return systemFunctionText(analysis.index().row(entity));
    case EntityKind::Function:
      return functionText(document, analysis, entity, id);
    case EntityKind::Parameter:
    case EntityKind::Local:
      return variableText(document, analysis, entity, id);
  }
  return {};
}

nlohmann::json hoverOf(const std::string& text, const Range& range) {
  return {{"contents", {{"kind", "markdown"}, {"value", text}}}, {"range", toJson(range)}};
}

}  // namespace

// A system function is known by its name wherever it stands, also in text that
// has not been compiled.
nlohmann::json hover(const Document& document, const Position& position) {
  const Analysis& now = document.current();
  const std::size_t offset = now.lines().offsetOf(position);
  const Document::Answerer answerer = document.answererAt(offset);
  // The index holds offsets of its own analysis's text, so it is asked with answerer.offset, not
  // with the current text's `offset`.
  if (const std::optional<Occurrence> occurrence =
          answerer.analysis.index().occurrenceAt(answerer.offset)) {
    const std::optional<Span> span = document.toCurrent(answerer.analysis, occurrence->span);
    const std::string text = entityText(document, answerer.analysis, occurrence->entity);
    if (span && !text.empty()) return hoverOf(text, now.lines().rangeOf(*span));
  }
  // Reached also when the occurrence has no span in the current text. This name is cut from the
  // current text, so its range needs no mapping.
  const Span name = nameAround(now.text(), offset);
  const std::string_view word =
      std::string_view(now.text()).substr(name.begin, name.end - name.begin);
  if (const SystemFunction* row = word.empty() ? nullptr : findSystemFunction(word)) {
    return hoverOf(systemFunctionText(*row), now.lines().rangeOf(name));
  }
  return nullptr;
}

}  // namespace solvane::lsp
