#include <array>
#include <set>
#include <string>
#include <string_view>

#include "compiler/keywords.h"
#include "lexer/token_codes.h"
#include "lsp/describe.h"
#include "lsp/features.h"
#include "lsp/memory_reserve.h"
#include "program/name_table.h"

namespace solvane::lsp {

namespace {

// The protocol's CompletionItemKind.
constexpr int kKindFunction = 3;
constexpr int kKindVariable = 6;
constexpr int kKindKeyword = 14;

// Every item replaces the name written so far, so that a client whose words end
// at "$" or "@" still replaces all of it.
class Items {
 public:
  explicit Items(const Range& replaced) : replaced_(toJson(replaced)) {}

  // The group orders the items: names in scope, then keywords, then the catalogue.
  void add(const std::string& label, int kind, const std::string& detail, char group) {
    endIfMemoryRanShort();
    nlohmann::json item = {{"label", label},
                           {"kind", kind},
                           {"sortText", group + label},
                           {"textEdit", {{"range", replaced_}, {"newText", label}}}};
    if (!detail.empty()) item["detail"] = detail;
    items_.push_back(std::move(item));
  }

  nlohmann::json list() && { return {{"isIncomplete", false}, {"items", std::move(items_)}}; }

 private:
  nlohmann::json replaced_;
  nlohmann::json items_ = nlohmann::json::array();
};

std::string detailOf(const DocumentIndex& index, int id) {
  const Entity& entity = index.entities[static_cast<std::size_t>(id)];
  switch (entity.kind) {
    case EntityKind::Function:
      return (entity.isPublic ? "$PUBLIC $FUNC " : "$FUNC ") + functionSignature(index, id);
    case EntityKind::Parameter:
      return "parameter of " + index.qualifiedName(entity.owner);
    case EntityKind::Local:
      return "local of " + index.qualifiedName(entity.owner);
    case EntityKind::SystemFunction:
      return systemSignature(index.row(entity));
  }
  return {};
}

int kindOf(const Entity& entity) {
  return entity.kind == EntityKind::Parameter || entity.kind == EntityKind::Local ? kKindVariable
                                                                                  : kKindFunction;
}

const Entity& entityAt(const DocumentIndex& index, int id) {
  return index.entities[static_cast<std::size_t>(id)];
}

// The names that a lookup at the offset finds unqualified: the parameters and
// locals of each enclosing body, innermost first, and the functions of each
// enclosing scope; of those declared in the text, only the ones declared before.
void addVisibleNames(const DocumentIndex& index, std::size_t offset, Items& items) {
  std::set<std::string_view> seen;
  const auto add = [&](int id) {
    const Entity& entity = entityAt(index, id);
    const std::string_view name = index.name(entity);
    if (entity.nameSpan.begin < offset && seen.insert(name).second) {
      items.add(std::string(name), kindOf(entity), detailOf(index, id), '0');
    }
  };
  for (int scope = index.bodyAt(offset);; scope = entityAt(index, scope).owner) {
    if (scope != kNoEntity) {
      for (int id : index.ids(index.parts(entityAt(index, scope)).parameters)) add(id);
      for (int id : index.ids(index.parts(entityAt(index, scope)).locals)) add(id);
    }
    for (int id : index.functionsOf(scope)) add(id);
    if (scope == kNoEntity) break;
  }
}

// The scope that a qualifier such as "outer@inner" names from a scope: each part
// is the newest function with a body of that name in the scope reached so far or
// in one around it.
int scopeOfQualifier(const DocumentIndex& index, int from, std::string_view qualifier) {
  int scope = from;
  while (!qualifier.empty()) {
    const std::size_t at = qualifier.find(kQualifierSeparator);
    const std::string_view part = qualifier.substr(0, at);
    qualifier = at == std::string_view::npos ? std::string_view() : qualifier.substr(at + 1);
    int found = kNoEntity;
    for (int around = scope; found == kNoEntity; around = entityAt(index, around).owner) {
      const std::span<const int> functions = index.functionsOf(around);
      for (auto id = functions.rbegin(); id != functions.rend() && found == kNoEntity; ++id) {
        const Entity& function = entityAt(index, *id);
        if (index.name(function) == part && index.parts(function).body) found = *id;
      }
      if (around == kNoEntity) break;
    }
    if (found == kNoEntity) return kNoEntity;
    scope = found;
  }
  return scope;
}

void addQualifiedNames(const DocumentIndex& index, std::size_t offset, std::string_view qualifier,
                       Items& items) {
  const int scope = scopeOfQualifier(index, index.bodyAt(offset), qualifier);
  if (scope == kNoEntity) return;
  const FunctionParts& parts = index.parts(entityAt(index, scope));
  for (const IdList* members : {&parts.functions, &parts.parameters, &parts.locals}) {
    for (int id : index.ids(*members)) {
      const Entity& entity = entityAt(index, id);
      items.add(std::string(qualifier) + kQualifierSeparator + std::string(index.name(entity)),
                kindOf(entity), detailOf(index, id), '0');
    }
  }
}

}  // namespace

nlohmann::json completion(const Document& document, const Position& position) {
  const Analysis& now = document.current();
  const std::string_view text = now.text();
  const std::size_t offset = now.lines().offsetOf(position);
  Span written = nameAround(text, offset);
  written.end = offset;
  if (written.begin > 0 && text[written.begin - 1] == '#') --written.begin;
  const std::string_view prefix = text.substr(written.begin, written.end - written.begin);

  Items items(now.lines().rangeOf(written));
  const Document::Answerer answerer = document.answererAt(offset);
  if (const std::size_t at = prefix.rfind(kQualifierSeparator); at != std::string_view::npos) {
    addQualifiedNames(answerer.analysis.index(), answerer.offset, prefix.substr(0, at), items);
    return std::move(items).list();
  }
  addVisibleNames(answerer.analysis.index(), answerer.offset, items);
  for (std::string_view keyword : kw::kAll) {
    items.add(std::string(keyword), kKindKeyword, {}, '1');
  }
  items.add(kPublicDirective, kKindKeyword, {}, '1');
  for (const SystemFunction& row : catalogue()) {
    items.add(row.name, kKindFunction, systemSignature(row), '2');
  }
  return std::move(items).list();
}

}  // namespace solvane::lsp
