// The machine's faults, each the text that its reports print.
#pragma once

#include <string_view>

namespace solvane::machine::faults {

// Views of string literals stay valid for the whole run, so a fault can be handed out without
// copying its text.
inline constexpr std::string_view kNoSignature = "function without signature";
inline constexpr std::string_view kOutsideFrame = "frame offset outside the frame";
inline constexpr std::string_view kUnderflow = "stack underflow";
// Constants that hold their own texts look them up without a bounds check, so an index must be
// below size() beforehand.
inline constexpr std::string_view kNoConstant = "constant outside the pool";
inline constexpr std::string_view kReturnMismatch = "return count mismatch";
inline constexpr std::string_view kJumpOutside = "jump outside the code";
inline constexpr std::string_view kPastTheEnd = "ran past the end of the code";
inline constexpr std::string_view kUnknownOpcode = "unknown opcode";
inline constexpr std::string_view kNotNumber = "not a number";
inline constexpr std::string_view kOutOfRange = "number out of range";
inline constexpr std::string_view kDivisionByZero = "division by zero";
inline constexpr std::string_view kUnknownOperation = "unknown operation";
// Host gives this when a $LISTEN line is longer than kTextLimit; one of exactly that size passes.
inline constexpr std::string_view kTextTooLong = "text too long";
inline constexpr std::string_view kStackOverflow = "stack overflow";
inline constexpr std::string_view kMemoryLimit = "memory limit reached";
inline constexpr std::string_view kCallsTooDeep = "calls nested too deeply";
inline constexpr std::string_view kStepLimit = "step limit reached";
// Given when a $GREP pattern does not compile or expands past 1000 atoms: "a{1,32767}" is counted
// as 1001.
inline constexpr std::string_view kBadPattern = "bad pattern";

}  // namespace solvane::machine::faults
