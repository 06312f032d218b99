// The catalogue of the engine's built-in operations: 303 system functions with
// their parameter counts, sub-ops and types. Its sub-op numbers are part of the
// meaning of every module.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace solvane {

enum TypeCode : uint8_t {
  kTypeString = 0,
  kTypeActor = 1,
  kTypeItem = 2,
  kTypeUnnamed = 3,  // a type without a name; diagnostics print its number
};

// The name under which tools and editors show each type code. The catalogue
// leaves type 3 unnamed (the compiler's messages print its number); it is shown
// as Spell, because `$Spell` is the one function that returns it and only the
// spell queries take it.
inline constexpr std::array<std::string_view, 4> kTypeNames = {"String", "Actor", "Item", "Spell"};

inline std::string_view typeName(uint8_t code) {
  return kTypeNames.at(code);
}

struct SystemFunction {
  char name[32];
  int32_t parameterCount;
  int32_t subOp;
  uint8_t returnType;
  uint8_t parameterTypes[5];
};

inline constexpr std::size_t kCatalogueSize = 303;

std::span<const SystemFunction> catalogue();

// The row with exactly this name, or nullptr.
const SystemFunction* findSystemFunction(std::string_view name);
// The first row in table order with this sub-op, or nullptr.
const SystemFunction* findSystemFunctionBySubOp(uint32_t subOp);

}  // namespace solvane
