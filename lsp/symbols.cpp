#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "lsp/describe.h"
#include "lsp/features.h"
#include "lsp/memory_reserve.h"
#include "program/name_table.h"

namespace solvane::lsp {

namespace {

constexpr int kSymbolFunction = 12;  // the protocol's SymbolKind

struct Symbol {
  std::string qualifiedName;
  std::string_view name;  // views the analysis's text
  std::string detail;
  Span range;
  Span selection;
  bool hasBody = false;
  std::vector<std::size_t> children;
};

std::string detailOf(const DocumentIndex& index, int id, const Entity& function) {
  std::string detail = function.isPublic ? "$PUBLIC " : "";
  if (function.isPrototype) detail += "prototype ";
  return detail + functionSignature(index, id).substr(index.qualifiedName(id).size());
}

// Where a function's declaration ends in the current text. What a compilation
// did not reach it does not know: a body that it left open ends where the last
// text that compiled ends the same function, if that is after the error, or
// else at the error.
std::optional<Span> declarationEnd(const Document& document, const Analysis& analysis, int id) {
  const DocumentIndex& index = analysis.index();
  const Span declaration = index.parts(index.entities[static_cast<std::size_t>(id)]).declaration;
  const Span error = analysis.errorSpan();
  if (analysis.compiled() || declaration.end <= error.begin) {
    return document.toCurrent(analysis, {declaration.end, declaration.end});
  }
  const Analysis* before = document.lastCompiled();
  if (before != nullptr && before != &analysis) {
    const int same = before->index().definedFunction(index.qualifiedName(id));
    if (same != kNoEntity) {
      const DocumentIndex& earlier = before->index();
      const std::size_t end =
          earlier.parts(earlier.entities[static_cast<std::size_t>(same)]).declaration.end;
      const std::optional<Span> now = document.toCurrent(*before, {end, end});
      if (now && now->begin >= error.begin) return now;
    }
  }
  return document.toCurrent(analysis, {error.end, error.end});
}

// The functions of an analysis whose names stand where `keep` says, mapped to
// the current text; a declaration whose end has changed ends at its name.
template <typename Keep>
void collect(const Document& document, const Analysis& analysis, Keep keep,
             std::vector<Symbol>& symbols) {
  const DocumentIndex& index = analysis.index();
  for (std::size_t id = 0; id < index.entities.size(); ++id) {
    const Entity& function = index.entities[id];
    if (function.kind != EntityKind::Function) continue;
    const std::optional<Span> name = document.toCurrent(analysis, function.nameSpan);
    if (!name || !keep(*name)) continue;
    const FunctionParts& parts = index.parts(function);
    const std::optional<Span> start =
        document.toCurrent(analysis, {parts.declaration.begin, parts.declaration.begin});
    const std::optional<Span> end = declarationEnd(document, analysis, static_cast<int>(id));
    symbols.push_back({index.qualifiedName(static_cast<int>(id)),
                       index.name(function),
                       detailOf(index, static_cast<int>(id), function),
                       {start ? start->begin : name->begin, end ? end->end : name->end},
                       *name,
                       parts.body.has_value(),
                       {}});
  }
}

nlohmann::json toJson(const std::vector<Symbol>& symbols, const std::vector<std::size_t>& level,
                      const TextLines& lines) {
  nlohmann::json list = nlohmann::json::array();
  for (std::size_t i : level) {
    endIfMemoryRanShort();
    const Symbol& symbol = symbols[i];
    list.push_back({{"name", symbol.name},
                    {"detail", symbol.detail},
                    {"kind", kSymbolFunction},
                    {"range", lsp::toJson(lines.rangeOf(symbol.range))},
                    {"selectionRange", lsp::toJson(lines.rangeOf(symbol.selection))},
                    {"children", toJson(symbols, symbol.children, lines)}});
  }
  return list;
}

// A function's range holds those of the functions nested in it; a body that the
// text left open reaches as far as they do. Children come after their parents.
void coverChildren(std::vector<Symbol>& symbols, std::size_t i) {
  for (std::size_t child : symbols[i].children) {
    coverChildren(symbols, child);
    symbols[i].range.begin = std::min(symbols[i].range.begin, symbols[child].range.begin);
    symbols[i].range.end = std::max(symbols[i].range.end, symbols[child].range.end);
  }
}

}  // namespace

// While the text does not compile, the functions before its error come from
// what was compiled of it, and those after it from the last text that compiled.
// Each function goes under the one that its qualified name names as its parent.
nlohmann::json documentSymbols(const Document& document) {
  const Analysis& now = document.current();
  std::vector<Symbol> symbols;
  collect(
      document, now, [](const Span&) { return true; }, symbols);
  if (const Analysis* before = document.lastCompiled()) {
    const std::size_t error = now.errorSpan().begin;
    collect(
        document, *before, [error](const Span& name) { return name.begin >= error; }, symbols);
  }
  std::stable_sort(symbols.begin(), symbols.end(), [](const Symbol& a, const Symbol& b) {
    return a.selection.begin < b.selection.begin;
  });

  std::map<std::string, std::size_t> scopes;
  std::vector<std::size_t> topLevel;
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    const std::size_t at = symbols[i].qualifiedName.rfind(kQualifierSeparator);
    const auto parent = at == std::string::npos
                            ? scopes.end()
                            : scopes.find(symbols[i].qualifiedName.substr(0, at));
    (parent == scopes.end() ? topLevel : symbols[parent->second].children).push_back(i);
    if (symbols[i].hasBody) scopes[symbols[i].qualifiedName] = i;
  }
  for (std::size_t i : topLevel) coverChildren(symbols, i);
  return toJson(symbols, topLevel, now.lines());
}

}  // namespace solvane::lsp
