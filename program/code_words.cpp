#include "program/code_words.h"

#include <array>

namespace solvane {

namespace {

// The listing compares a sub-op with every row but the last, in this order, and
// names it after the last row, "numeric", when none matches.
constexpr std::array<SubOpName, 31> kSubOpNames = {{
    {3, "Dup"},       {13, "=="},   {179, "<"},    {180, "<="},  {182, ">"},   {183, ">="},
    {14, "==#"},      {187, "!=#"}, {188, "!="},   {9, "<#"},    {181, "<=#"}, {11, "-#"},
    {31, ">#"},       {184, ">=#"}, {10, "*#"},    {185, "/#"},  {186, "%#"},  {157, "+#"},
    {196, "nNegate"}, {176, "&#"},  {174, "|#"},   {175, "^#"},  {1, "Noop"},  {173, "&&"},
    {172, "||"},      {2, "Pop"},   {12, "$PLUS"}, {18, "Over"}, {17, "Swap"}, {0, "?????"},
    {334, "numeric"},
}};

}  // namespace

std::span<const SubOpName> subOpNames() {
  return kSubOpNames;
}

}  // namespace solvane
