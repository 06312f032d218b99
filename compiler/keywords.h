// The keywords of the language. Every comparison with a token's text is exact
// and case-sensitive.
#pragma once

#include <array>
#include <string_view>

namespace solvane::kw {

// Keywords reach the parser as ordinary TK_NAME tokens and are told apart only by text. At global
// level this one leads to an error, as no current function exists there.
inline constexpr std::string_view kVar = "$VAR";
inline constexpr std::string_view kFunc = "$FUNC";
// Must be followed by $FUNC; a function defined after a public prototype is public even without
// it.
inline constexpr std::string_view kPublic = "$PUBLIC";
inline constexpr std::string_view kBreak = "$BREAK";
inline constexpr std::string_view kWhile = "$WHILE";
inline constexpr std::string_view kContinue = "$CONTINUE";
inline constexpr std::string_view kSwitch = "$SWITCH";
inline constexpr std::string_view kReturn = "$RETURN";
inline constexpr std::string_view kIf = "$IF";
inline constexpr std::string_view kRespond = "$RESPOND";
inline constexpr std::string_view kElse = "$ELSE";
inline constexpr std::string_view kCase = "$CASE";
inline constexpr std::string_view kGrepCase = "$GCASE";
inline constexpr std::string_view kDefault = "$DEFAULT";
inline constexpr std::string_view kEndSwitch = "$ENDSWITCH";
// Not reserved: compileNameTerm resolves the name first, so a visible definition called true hides
// the literal.
inline constexpr std::string_view kTrue = "true";
inline constexpr std::string_view kFalse = "false";

// Every keyword above, the statements' first.
inline constexpr std::array kAll = {kVar,      kFunc,    kPublic,    kBreak,   kWhile, kContinue,
                                    kSwitch,   kReturn,  kIf,        kRespond, kElse,  kCase,
                                    kGrepCase, kDefault, kEndSwitch, kTrue,    kFalse};

}  // namespace solvane::kw
