// The texts in which the server shows what a name stands for: the signatures
// of system and user functions and the declarations of parameters, as a script
// would write them.
#pragma once

#include <string>
#include <string_view>

#include "lsp/document_index.h"
#include "program/catalogue.h"

namespace solvane::lsp {

// "$GET_CHAR_NAME(Actor): String"
std::string systemSignature(const SystemFunction& row);
// "text@join(left, right = \"the Bold\")"
std::string functionSignature(const DocumentIndex& index, int function);
// "right = \"the Bold\"", or the name alone where there is no default.
std::string parameterDeclaration(const DocumentIndex& index, const Entity& parameter);
// The name that holds an offset or ends right at it; empty where there is none.
Span nameAround(std::string_view text, std::size_t offset);

}  // namespace solvane::lsp
