#include "lsp/features.h"

namespace solvane::lsp {

namespace {

// The function with a body that a qualified name names in an analysis.
int definedFunction(const DocumentIndex& index, const std::string& qualifiedName) {
  for (std::size_t id = 0; id < index.entities.size(); ++id) {
    const Entity& entity = index.entities[id];
    if (entity.kind == EntityKind::Function && !entity.isPrototype &&
        index.qualifiedName(static_cast<int>(id)) == qualifiedName) {
      return static_cast<int>(id);
    }
  }
  return kNoEntity;
}

}  // namespace

// A call of a function known from its prototype goes to the body that the
// prototype announces: in the text compiled, or, where the compilation stopped
// before it, in the last text that compiled.
nlohmann::json definition(const Document& document, const Position& position,
                          const std::string& uri) {
  const Analysis& now = document.current();
  const Document::Answerer answerer = document.answererAt(now.lines().offsetOf(position));
  const DocumentIndex& index = answerer.analysis.index();
  const Occurrence* occurrence = index.occurrenceAt(answerer.offset);
  if (occurrence == nullptr) return nullptr;
  int target = occurrence->entity;
  const Entity* entity = &index.entities[static_cast<std::size_t>(target)];
  if (entity->kind == EntityKind::SystemFunction) return nullptr;
  if (entity->isPrototype && entity->definition != kNoEntity) {
    target = entity->definition;
    entity = &index.entities[static_cast<std::size_t>(target)];
  }
  std::optional<Span> span = document.toCurrent(answerer.analysis, entity->nameSpan);
  const Analysis* before = document.lastCompiled();
  if (entity->isPrototype && before != nullptr && &answerer.analysis != before) {
    const int defined = definedFunction(before->index(), index.qualifiedName(target));
    if (defined != kNoEntity) {
      const Span name = before->index().entities[static_cast<std::size_t>(defined)].nameSpan;
      if (const std::optional<Span> mapped = document.toCurrent(*before, name)) span = mapped;
    }
  }
  if (!span) return nullptr;
  return {{"uri", uri}, {"range", toJson(now.lines().rangeOf(*span))}};
}

}  // namespace solvane::lsp
