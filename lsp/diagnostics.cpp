/*
 * Turns the errors and warnings of a document's current analysis into the JSON that reports them
 * to the client. Locations become ranges through that same analysis's line table, so they fit the
 * text that was compiled. A second form reports a lone message for a document without reading any
 * analysis.
 */
#include "lsp/features.h"

namespace solvane::lsp {

namespace {

// The protocol's DiagnosticSeverity.
constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;
constexpr std::string_view kSource = "varno";

}  // namespace

nlohmann::json toJson(const Range& range) {
  return {{"start", {{"line", range.start.line}, {"character", range.start.character}}},
          {"end", {{"line", range.end.line}, {"character", range.end.character}}}};
}

// Each note stands at its own place: the constructs that enclose the error, or
// the prototype of a function that is never defined. Every range lies within
// the document, as the text's positions end at its end.
nlohmann::json diagnostics(const Document& document, const std::string& uri) {
  const Analysis& analysis = document.current();
  const auto rangeOf = [&analysis](const SourceLocation& at) {
    return toJson(analysis.lines().rangeOf(analysis.lines().spanOf(at)));
  };
  nlohmann::json list = nlohmann::json::array();
  for (const diagnosis::Error& error : analysis.errors()) {
    nlohmann::json related = nlohmann::json::array();
    for (const diagnosis::Note& note : error.notes) {
      related.push_back({{"location", {{"uri", uri}, {"range", rangeOf(note.location)}}},
                         {"message", note.message}});
    }
    nlohmann::json diagnostic = {{"range", rangeOf(error.location)},
                                 {"severity", kSeverityError},
                                 {"source", kSource},
                                 {"message", error.message}};
    // The key is left out, not sent as an empty list, when the error has no notes.
    if (!related.empty()) diagnostic["relatedInformation"] = std::move(related);
    list.push_back(std::move(diagnostic));
  }
  // An analysis keeps warnings only when its compilation returned no error, so at most one of the
  // two loops adds anything.
  for (const warnings::Warning& warning : analysis.warnings()) {
    list.push_back({{"range", rangeOf(warning.location)},
                    {"severity", kSeverityWarning},
                    {"source", kSource},
                    {"code", warnings::nameOf(warning.kind)},
                    {"message", warning.message}});
  }
  // Staging a text advances version() before the analysis is replaced, so the version matches
  // these ranges only once the staged text has been compiled.
  return {{"uri", uri}, {"version", document.version()}, {"diagnostics", std::move(list)}};
}

nlohmann::json lostDiagnostics(const std::string& uri, std::string_view message) {
  // With no analysis to place the message, it takes a default range, and no version is sent.
  const nlohmann::json diagnostic = {{"range", toJson(Range{})},
                                     {"severity", kSeverityError},
                                     {"source", kSource},
                                     {"message", message}};
  return {{"uri", uri}, {"diagnostics", nlohmann::json::array({diagnostic})}};
}

}  // namespace solvane::lsp
