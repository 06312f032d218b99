#include "lsp/features.h"

namespace solvane::lsp {

// A call of a function known from its prototype goes to the body that the
// prototype announces: in the text compiled, or, where the compilation stopped
// before it, in the last text that compiled.
nlohmann::json definition(const Document& document, const Position& position,
                          const std::string& uri) {
  const Analysis& now = document.current();
  const Document::Answerer answerer = document.answererAt(now.lines().offsetOf(position));
  const DocumentIndex& index = answerer.analysis.index();
  const std::optional<Occurrence> occurrence = index.occurrenceAt(answerer.offset);
  if (!occurrence) return nullptr;
  int target = occurrence->entity;
  const Entity* entity = &index.entities[static_cast<std::size_t>(target)];
  if (entity->kind == EntityKind::SystemFunction) return nullptr;
  if (entity->isPrototype && index.parts(*entity).definition != kNoEntity) {
    target = index.parts(*entity).definition;
    entity = &index.entities[static_cast<std::size_t>(target)];
  }
  std::optional<Span> span = document.toCurrent(answerer.analysis, entity->nameSpan);
  const Analysis* before = document.lastCompiled();
  if (entity->isPrototype && before != nullptr && &answerer.analysis != before) {
    const int defined = before->index().definedFunction(index.qualifiedName(target));
    if (defined != kNoEntity) {
      const Span name = before->index().entities[static_cast<std::size_t>(defined)].nameSpan;
      if (const std::optional<Span> mapped = document.toCurrent(*before, name)) span = mapped;
    }
  }
  if (!span) return nullptr;
  return {{"uri", uri}, {"range", toJson(now.lines().rangeOf(*span))}};
}

}  // namespace solvane::lsp
