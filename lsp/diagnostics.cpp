#include "lsp/features.h"

namespace solvane::lsp {

namespace {

constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;
constexpr std::string_view kSource = "varno";

}  // namespace

nlohmann::json toJson(const Range& range) {
  return {{"start", {{"line", range.start.line}, {"character", range.start.character}}},
          {"end", {{"line", range.end.line}, {"character", range.end.character}}}};
}

// The notes ("Called from ..." and the like) have no place of their own: they
// explain the error where it stands.
nlohmann::json diagnostics(const Document& document, const std::string& uri) {
  const Analysis& analysis = document.current();
  nlohmann::json list = nlohmann::json::array();
  if (const std::optional<Diagnostic>& error = analysis.error()) {
    const nlohmann::json range = toJson(analysis.lines().rangeOf(analysis.errorSpan()));
    nlohmann::json related = nlohmann::json::array();
    for (const std::string& note : error->notes) {
      related.push_back({{"location", {{"uri", uri}, {"range", range}}}, {"message", note}});
    }
    nlohmann::json diagnostic = {{"range", range},
                                 {"severity", kSeverityError},
                                 {"source", kSource},
                                 {"message", error->message}};
    if (!related.empty()) diagnostic["relatedInformation"] = std::move(related);
    list.push_back(std::move(diagnostic));
  }
  for (const warnings::Warning& warning : analysis.warnings()) {
    list.push_back(
        {{"range", toJson(analysis.lines().rangeOf(analysis.lines().spanOf(warning.location)))},
         {"severity", kSeverityWarning},
         {"source", kSource},
         {"code", warnings::nameOf(warning.kind)},
         {"message", warning.message}});
  }
  return {{"uri", uri}, {"version", document.version()}, {"diagnostics", std::move(list)}};
}

nlohmann::json lostDiagnostics(const std::string& uri, std::string_view message) {
  const nlohmann::json diagnostic = {{"range", toJson(Range{})},
                                     {"severity", kSeverityError},
                                     {"source", kSource},
                                     {"message", message}};
  return {{"uri", uri}, {"diagnostics", nlohmann::json::array({diagnostic})}};
}

}  // namespace solvane::lsp
