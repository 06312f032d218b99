// The quick fixes of the warnings: the edit that a warning carries (a numeric
// comparison for a text one, the removal of a statement that never runs, a
// $BREAK before a label that a case body runs into), and for every warning a
// "// varno-ignore NAME" comment on a line of its own before the warning's.
#include <string>

#include "lsp/features.h"
#include "warnings/warning.h"

namespace solvane::lsp {

namespace {

std::string fixTitle(const warnings::Warning& warning) {
  switch (warning.kind) {
    case warnings::WarningKind::StringCompare:
      return "Compare as numbers with '" + warning.fix->text + "'";
    case warnings::WarningKind::Unreachable:
      return "Remove the statement that never runs";
    case warnings::WarningKind::Fallthrough:
      return "Add '$BREAK;' before the label";
    default:
      return "Fix the " + std::string(warnings::nameOf(warning.kind)) + " warning";
  }
}

nlohmann::json action(const std::string& title, const std::string& uri, const Range& range,
                      const std::string& text, bool preferred) {
  const nlohmann::json edit = {{"range", toJson(range)}, {"newText", text}};
  return {{"title", title},
          {"kind", "quickfix"},
          {"isPreferred", preferred},
          {"edit", {{"changes", {{uri, nlohmann::json::array({edit})}}}}}};
}

bool meets(const Range& a, const Range& b) {
  const auto before = [](const Position& x, const Position& y) {
    return x.line != y.line ? x.line < y.line : x.character < y.character;
  };
  return !before(a.end, b.start) && !before(b.end, a.start);
}

}  // namespace

nlohmann::json codeActions(const Document& document, const std::string& uri, const Range& range) {
  const Analysis& analysis = document.current();
  const TextLines& lines = analysis.lines();
  nlohmann::json actions = nlohmann::json::array();
  for (const warnings::Warning& warning : analysis.warnings()) {
    const Span at = lines.spanOf(warning.location);
    if (!meets(lines.rangeOf(at), range)) continue;
    if (const std::optional<warnings::Fix>& fix = warning.fix) {
      const std::size_t begin = lines.spanOf(fix->first).begin;
      const std::size_t end = fix->insert ? begin : lines.spanOf(fix->last).end;
      actions.push_back(
          action(fixTitle(warning), uri, lines.rangeOf({begin, end}), fix->text, true));
    }
    // The comment takes the indentation of the line it silences.
    const Position start{lines.positionOf(at.begin).line, 0};
    const std::size_t lineStart = lines.offsetOf(start);
    const std::string_view text = lines.text();
    std::size_t indent = lineStart;
    while (indent < text.size() && (text[indent] == ' ' || text[indent] == '\t')) ++indent;
    const std::string name(warnings::nameOf(warning.kind));
    actions.push_back(action(
        "Silence " + name + " here", uri, {start, start},
        std::string(text.substr(lineStart, indent - lineStart)) + "// varno-ignore " + name + "\n",
        false));
  }
  return actions;
}

}  // namespace solvane::lsp
