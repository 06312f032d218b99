// The bounds of a run, each ending it with a fault when passed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace solvane::machine {

inline constexpr std::size_t kTextLimit = std::size_t{16} << 20;  // bytes of one text
inline constexpr std::size_t kStackLimit = 1'000'000;             // values on the stack
inline constexpr uint64_t kMemoryLimit = uint64_t{1} << 30;       // text bytes of stack and state
inline constexpr std::size_t kCallLimit = 10'000;  // active calls, the entry's included
inline constexpr uint64_t kDefaultMaxSteps = 10'000'000;

}  // namespace solvane::machine
