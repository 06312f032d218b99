// The errors of a source that failed to compile, as varno and the language
// server report them. The source is compiled again with a recorder of its
// names and with recovery: after an error, the compiler goes on at the next
// "$FUNC" or "$PUBLIC" outside every block, so that each broken global
// declaration is reported. A source that compiles is never compiled twice, so
// none of this costs it anything.
#pragma once

#include <string_view>
#include <vector>

#include "diagnosis/error.h"
#include "lexer/location.h"

namespace solvane::diagnosis {

// The default of --max-errors; 0 means no limit.
inline constexpr int kDefaultMaxErrors = 20;

// The errors of `bytes`, at most `maxErrors` of them unless it is 0: first the
// one that SolvaneCompile reports, then the others in text order. `first` is
// that error as the compilation as SolvaneCompile runs it found it: the first
// error's message starts with its text, and it stands for the whole report
// should the second compilation find none.
std::vector<Error> explainErrors(std::string_view bytes, const Diagnostic& first, int maxErrors);

// The compiler's error alone, as it reported it.
Error plainError(const Diagnostic& diagnostic);

}  // namespace solvane::diagnosis
