// The texts that varno adds to the compiler's messages, and the note texts of
// the constructs that enclose an error.
#pragma once

#include <string>
#include <string_view>

#include "lexer/location.h"

namespace solvane::diagnosis {

namespace text {

inline constexpr std::string_view kDetailSeparator = ": ";
inline constexpr std::string_view kPartSeparator = "; ";
inline constexpr std::string_view kFound = "found '%s'";
// Has no place to fill, so it can be used as it stands.
inline constexpr std::string_view kFoundEnd = "found the end of the text";
inline constexpr std::string_view kName = "'%s'";
inline constexpr std::string_view kDidYouMean = "did you mean '%s'?";
// The line number must be turned into text first, since filled takes only text.
inline constexpr std::string_view kSemicolonAtLineEnd = "the ';' is missing at the end of line %s";
inline constexpr std::string_view kSemicolonBefore = "a ';' is missing before '%s'";
inline constexpr std::string_view kSemicolonAfterEndingName =
    "a ';' is missing after the ending name '%s'";
inline constexpr std::string_view kOpenString =
    "the string that opens here is not closed on its line";
// Holds two places, so it takes two calls of filled: the first, with "=", gives "'=' assigns;
// compare with '%s'", and the second fills what is left. A first argument that itself held "%s"
// would be filled in its stead.
inline constexpr std::string_view kAssignsNotCompares = "'%s' assigns; compare with '%s'";
inline constexpr std::string_view kRequiredType = "the parameter must be of type %s";
inline constexpr std::string_view kCallSuchAs = "a call such as '%s'";
// Filled in two calls as well, the name before the type.
inline constexpr std::string_view kReturnsType = "'%s' returns %s";
inline constexpr std::string_view kOpenBlock = "the block opened at %s is not closed";
inline constexpr std::string_view kPrototypeWithoutBody = "`%s` is declared here without a body";
inline constexpr std::string_view kInFunction = "in function `%s`";
inline constexpr std::string_view kInArguments = "in the arguments of `%s`";
inline constexpr std::string_view kInCondition = "in the `%s` condition";
inline constexpr std::string_view kInBlock = "in the `%s` block";
inline constexpr std::string_view kInStatement = "in the `%s` statement";

}  // namespace text

// A text with its one "%s" filled in.
std::string filled(std::string_view pattern, std::string_view argument);
// "LINE:COL".
std::string placeText(const SourceLocation& at);
// For the name f the result is "in function `f`".
std::string inFunction(std::string_view name);

}  // namespace solvane::diagnosis
