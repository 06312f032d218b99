// The warnings that varno gives for a source that compiles: the mistakes that a
// language whose every value is a string makes easy and silent. Each has a
// name, by which a command line or a comment turns it on or off, and is on by
// default or only with -Wall.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace solvane::warnings {

enum class WarningKind {
  StringCompare,
  SwitchInLoop,
  Fallthrough,
  Unreachable,
  UnusedVariable,
  Uninitialized,
  UnusedFunction,
  UnusedDefault,
  NumericText,
  DuplicateCase,
  OuterVariable,
  UnusedParameter,
  UnsetKey,
};

struct WarningInfo {
  WarningKind kind;
  std::string_view name;
  bool onByDefault;  // else only with -Wall
  std::string_view summary;
};

inline constexpr std::array<WarningInfo, 13> kWarnings = {{
    {WarningKind::StringCompare, "string-compare", true,
     "a text comparison with a number as an operand"},
    {WarningKind::SwitchInLoop, "switch-in-loop", true,
     "a $SWITCH inside a $WHILE, whose value stays on the stack on every pass"},
    {WarningKind::Fallthrough, "fallthrough", true, "a case body that runs on into the next label"},
    {WarningKind::Unreachable, "unreachable", true,
     "a statement after $RETURN, $BREAK or $CONTINUE, which never runs"},
    {WarningKind::UnusedVariable, "unused-variable", true, "a local that is never read"},
    {WarningKind::Uninitialized, "uninitialized", true, "a local read before any assignment to it"},
    {WarningKind::UnusedFunction, "unused-function", true,
     "a function that is not public and that no call names"},
    {WarningKind::UnusedDefault, "unused-default", true,
     "a parameter's default value, which no call can use"},
    {WarningKind::NumericText, "numeric-text", true,
     "a string literal that is not a number, where a number is expected"},
    {WarningKind::DuplicateCase, "duplicate-case", true,
     "a $CASE with the value of an earlier $CASE of its $SWITCH"},
    {WarningKind::OuterVariable, "outer-variable", true,
     "a nested function's use of a variable of the function around it"},
    {WarningKind::UnusedParameter, "unused-parameter", false, "a parameter that is never read"},
    {WarningKind::UnsetKey, "unset-key", false,
     "a state key that is read but that no file of the run sets"},
}};

inline const WarningInfo& infoOf(WarningKind kind) {
  return kWarnings[static_cast<std::size_t>(kind)];
}

inline std::string_view nameOf(WarningKind kind) {
  return infoOf(kind).name;
}

inline std::optional<WarningKind> findWarning(std::string_view name) {
  for (const WarningInfo& info : kWarnings) {
    if (info.name == name) return info.kind;
  }
  return std::nullopt;
}

}  // namespace solvane::warnings
