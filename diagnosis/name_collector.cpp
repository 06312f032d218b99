#include "diagnosis/name_collector.h"

#include "compiler/keywords.h"
#include "diagnosis/details.h"
#include "program/catalogue.h"
#include "program/symbol_table.h"

namespace solvane::diagnosis {

namespace {

constexpr std::string_view kKeywords[] = {
    kw::kVar,      kw::kFunc,    kw::kPublic,    kw::kBreak,   kw::kWhile, kw::kContinue,
    kw::kSwitch,   kw::kReturn,  kw::kIf,        kw::kRespond, kw::kElse,  kw::kCase,
    kw::kGrepCase, kw::kDefault, kw::kEndSwitch, kw::kTrue,    kw::kFalse};

// What a keyword statement's part is called where its expressions stand, and
// where its blocks do.
std::string statementPart(std::string_view keyword, int blocks) {
  if (blocks == 0) {
    if (keyword == kw::kIf || keyword == kw::kWhile || keyword == kw::kSwitch) {
      return filled(text::kInCondition, keyword);
    }
    if (keyword == kw::kRespond) return filled(text::kInArguments, keyword);
    return filled(text::kInStatement, keyword);
  }
  if (keyword == kw::kIf && blocks == 2) return filled(text::kInBlock, kw::kElse);
  return filled(text::kInBlock, keyword);
}

}  // namespace

NameCollector::NameCollector() {
  for (const SystemFunction& row : catalogue()) scopes_.add(row.name);
  for (const std::string_view keyword : kKeywords) scopes_.add(keyword);
  // The program's own names stand above the system's.
  scopes_.openScope();
}

// The function's name is visible where it is declared; its parameters and
// locals, until its declaration ends.
void NameCollector::declaredFunction(const FunctionDeclaration& declaration) {
  const Definition& function = declaration.function;
  scopes_.add(function.name);
  const int places = static_cast<int>(places_.size());
  places_.push_back({declaration.name, std::nullopt});
  functions_.set(&function, places);
  lastDeclared_[std::string(function.name)] = places;
  push(Kind::kFunction, function.name, declaration.name);
  scopes_.openScope();
}

void NameCollector::declaredParameter(const Definition&, const NameEntry& parameter, int,
                                      const SourceLocation&, const SourceLocation*) {
  scopes_.add(parameter.name);
}

void NameCollector::declaredLocal(const Definition&, const Definition& local,
                                  const SourceLocation&) {
  scopes_.add(local.name);
}

// Once a body has ended, its names are reached by qualified names, "f@x", and
// those of the functions nested in it by "f@g@x".
void NameCollector::endedFunction(const Definition& function, const SourceLocation&, uint32_t) {
  pop(Kind::kFunction);
  const std::vector<std::string> names = scopes_.closeScope();
  if (function.isPrototype) return;
  for (const std::string& name : names) {
    scopes_.add(std::string(function.name) + kQualifierSeparator + name);
  }
}

// A call opens at its function's name and ends once its arguments are compiled.
void NameCollector::resolvedName(const Definition& definition, const SourceLocation& name) {
  if (const int places = functions_.find(&definition); places != DefinitionIndex::kNone) {
    std::optional<SourceLocation>& firstCall = places_[static_cast<std::size_t>(places)].firstCall;
    if (!firstCall) firstCall = name;
  }
  if (definition.isFunction) push(Kind::kCall, definition.name, name);
}

void NameCollector::calledFunction(const Definition&, const SourceLocation&,
                                   std::span<const Value>) {
  pop(Kind::kCall);
}

void NameCollector::beganStatement(std::string_view keyword, const SourceLocation& first,
                                   uint32_t) {
  push(Kind::kStatement, keyword, first);
}

void NameCollector::endedStatement(const SourceLocation&, uint32_t) {
  pop(Kind::kStatement);
}

void NameCollector::openedBlock(const SourceLocation& brace, uint32_t) {
  if (!open_.empty() && open_.back().kind == Kind::kStatement) {
    ++open_.back().blocks;
    open_.back().block = brace;
  }
  push(Kind::kBlock, {}, brace);
}

void NameCollector::closedBlock(const SourceLocation&, uint32_t) {
  pop(Kind::kBlock);
}

void NameCollector::push(Kind kind, std::string_view text, const SourceLocation& at) {
  open_.push_back({kind, std::string(text), at, 0, {}});
}

// A construct ends only after those inside it, which a name resolved for no
// call (a variable's) may have left open.
void NameCollector::pop(Kind kind) {
  while (!open_.empty()) {
    const Kind top = open_.back().kind;
    open_.pop_back();
    if (top == kind) return;
  }
}

std::vector<Note> NameCollector::enclosing(const SourceLocation& at) const {
  std::vector<Note> notes;
  bool inBlock = false;
  for (auto construct = open_.rbegin(); construct != open_.rend(); ++construct) {
    switch (construct->kind) {
      case Kind::kCall:
        // An error at the name itself is not in the call's arguments.
        if (construct->at != at)
          notes.push_back({construct->at, filled(text::kInArguments, construct->text)});
        break;
      case Kind::kStatement:
        // A nested declaration is told as its function.
        if (!construct->text.empty() && construct->text != kw::kFunc &&
            construct->text != kw::kPublic) {
          // A block is told at its "{", the rest of the statement at its keyword.
          notes.push_back({inBlock ? construct->block : construct->at,
                           statementPart(construct->text, inBlock ? construct->blocks : 0)});
        }
        break;
      case Kind::kFunction:
        notes.push_back({construct->at, inFunction(construct->text)});
        break;
      case Kind::kBlock:
        break;
    }
    inBlock = construct->kind == Kind::kBlock;
  }
  return notes;
}

void NameCollector::leaveDeclaration() {
  open_.clear();
  scopes_.closeScopesAbove(1);
}

std::optional<NameCollector::FunctionPlaces> NameCollector::placesOf(std::string_view name) const {
  const auto last = lastDeclared_.find(std::string(name));
  if (last == lastDeclared_.end()) return std::nullopt;
  return places_[static_cast<std::size_t>(last->second)];
}

}  // namespace solvane::diagnosis
