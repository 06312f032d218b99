// NumberConstants: the constant-pool slots of the small numbers that a
// program has used, so that a number met again is emitted without spelling its
// digits and searching the pool for them. Programs use the same few small
// numbers over and over as counters, bounds and steps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "program/constant_pool.h"

namespace solvane {

// Invariant: the entry of a value below kValues holds index -1 until that
// value's decimal text has been added to the pool, and then the slot the pool
// gave it. A pool never moves or forgets a slot, so an entry stays right for as
// long as the pool lives; a parser keeps one of these beside its one pool.
class NumberConstants {
 public:
  static constexpr int32_t kValues = 256;

  // The slot of `value`, or nullptr while it is not known.
  const Constant* find(int32_t value) const {
    if (value < 0 || value >= kValues) return nullptr;
    const Constant& entry = slots_[static_cast<std::size_t>(value)];
    return entry.index < 0 ? nullptr : &entry;
  }
  // Notes the slot that the pool gave `value`; a value out of range is not kept.
  void remember(int32_t value, const Constant& constant) {
    if (value >= 0 && value < kValues) slots_[static_cast<std::size_t>(value)] = constant;
  }

 private:
  std::array<Constant, kValues> slots_{};
};

}  // namespace solvane
