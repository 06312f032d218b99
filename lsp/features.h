// The answers to the protocol's questions about one document, each as the JSON
// of its result. Positions are the protocol's; every place in an answer is one
// of the current text.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "lsp/analysis.h"
#include "lsp/text_positions.h"

namespace solvane::lsp {

nlohmann::json toJson(const Range& range);

// The parameters of textDocument/publishDiagnostics: the current error, if any,
// at the range of its token, with its notes as related information.
nlohmann::json diagnostics(const Document& document, const std::string& uri);
// The parameters of textDocument/publishDiagnostics for a document that the
// server has closed, as it could not keep it: one error at its start.
nlohmann::json lostDiagnostics(const std::string& uri, std::string_view message);
// A Hover, or null.
nlohmann::json hover(const Document& document, const Position& position);
// A CompletionList.
nlohmann::json completion(const Document& document, const Position& position);
// A Location, or null.
nlohmann::json definition(const Document& document, const Position& position,
                          const std::string& uri);
// The DocumentSymbol tree of the functions.
nlohmann::json documentSymbols(const Document& document);
// The CodeActions for the warnings whose ranges meet `range`.
nlohmann::json codeActions(const Document& document, const std::string& uri, const Range& range);

}  // namespace solvane::lsp
