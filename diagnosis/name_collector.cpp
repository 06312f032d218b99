#include "diagnosis/name_collector.h"

#include "compiler/keywords.h"
#include "diagnosis/details.h"
#include "program/catalogue.h"
#include "program/symbol_table.h"

namespace solvane::diagnosis {

NameCollector::NameCollector() {
  for (const SystemFunction& row : catalogue()) scopes_.add(row.name);
  for (const std::string_view keyword :
       {kw::kVar, kw::kFunc, kw::kPublic, kw::kBreak, kw::kWhile, kw::kContinue, kw::kSwitch,
        kw::kReturn, kw::kIf, kw::kRespond, kw::kElse, kw::kCase, kw::kGrepCase, kw::kDefault,
        kw::kEndSwitch, kw::kTrue, kw::kFalse}) {
    scopes_.add(keyword);
  }
  // The program's own names stand above the system's.
  scopes_.openScope();
}

void NameCollector::declaredFunction(const Definition& function, const Definition*,
                                     const SourceLocation&, const SourceLocation& name) {
  scopes_.add(function.name);
  functions_[&function] = {name, std::nullopt};
  lastDeclared_[std::string(function.name)] = &function;
  parameters_.clear();
}

void NameCollector::declaredParameter(const Definition&, const NameEntry& parameter,
                                      const SourceLocation&) {
  parameters_.emplace_back(parameter.name);
}

void NameCollector::declaredLocal(const Definition&, const Definition& local,
                                  const SourceLocation&) {
  scopes_.add(local.name);
}

void NameCollector::resolvedName(const Definition& definition, const SourceLocation& name) {
  const auto function = functions_.find(&definition);
  if (function != functions_.end() && !function->second.firstCall) {
    function->second.firstCall = name;
  }
}

void NameCollector::openedBody(const Definition& function, const Dictionary&,
                               const SourceLocation&) {
  const auto places = functions_.find(&function);
  bodies_.push_back({std::string(function.name),
                     places != functions_.end() ? places->second.declared : SourceLocation{}});
  scopes_.openScope();
  for (const std::string& parameter : parameters_) scopes_.add(parameter);
  parameters_.clear();
}

void NameCollector::closedBody(const Definition&, const SourceLocation&) {
  if (bodies_.empty()) return;
  bodies_.pop_back();
  scopes_.closeScope();
}

std::vector<Note> NameCollector::enclosing() const {
  std::vector<Note> notes;
  for (auto body = bodies_.rbegin(); body != bodies_.rend(); ++body) {
    notes.push_back({body->at, inFunction(body->name)});
  }
  return notes;
}

void NameCollector::leaveDeclaration() {
  bodies_.clear();
  parameters_.clear();
  scopes_.closeScopesAbove(1);
}

std::optional<NameCollector::FunctionPlaces> NameCollector::placesOf(std::string_view name) const {
  const auto last = lastDeclared_.find(std::string(name));
  if (last == lastDeclared_.end()) return std::nullopt;
  return functions_.at(last->second);
}

}  // namespace solvane::diagnosis
