#include "program/constant_pool.h"

#include <algorithm>

namespace solvane {

namespace {

constexpr std::string_view kUndefinedText = "Undefined";
// Programs bring a new literal every hundred bytes or so; guessing a few less
// costs one growth at most, guessing more would leave the index half empty. The
// guess stops at a bound, so that a huge source with few literals cannot take
// much memory for nothing; a larger pool grows as it fills.
constexpr uint64_t kSourceBytesPerConstant = 128;
constexpr uint64_t kMostConstantsExpected = uint64_t{1} << 20;

}  // namespace

ConstantPool::ConstantPool() {
  texts_.push_back(storage_.copy(""));
}

Constant ConstantPool::addConstant(std::string_view text) {
  const uint64_t hash = hashText(text);
  // Room for the new text is made before the index changes, so that a failure
  // to make it leaves the pool as it was.
  if (texts_.size() == texts_.capacity()) texts_.reserve(2 * texts_.size());
  if (indexOfText_.full()) growIndex();
  auto [slot, found] = indexOfText_.insert(hash, matching(text));
  if (found) return {static_cast<int32_t>(slot), texts_[slot]};
  CountedText stored;
  try {
    stored = storage_.copy(text);
  } catch (...) {
    indexOfText_.giveBack(slot);
    throw;
  }
  slot = static_cast<uint32_t>(texts_.size());
  texts_.push_back(stored);
  return {static_cast<int32_t>(slot), stored};
}

// Slot 0 is never entered in the index, so it is never found: the first empty
// text added gets a slot of its own.
std::optional<Constant> ConstantPool::findConstant(std::string_view text) const {
  const uint32_t* found = indexOfText_.find(hashText(text), matching(text));
  if (found == nullptr) return std::nullopt;
  return Constant{static_cast<int32_t>(*found), texts_[*found]};
}

std::string_view ConstantPool::constantText(uint32_t index) const {
  return index < count() ? text(index) : kUndefinedText;
}

void ConstantPool::expectSourceBytes(uint64_t bytes) {
  const uint64_t constants =
      std::min({bytes / kSourceBytesPerConstant, kMostConstantsExpected, uint64_t{maxConstants}});
  indexOfText_.reserve(constants);
  texts_.reserve(constants);
}

// The constants are placed in the order of their indexes, so that their texts
// are read from first to last rather than in the order of the old slots.
void ConstantPool::growIndex() {
  OpenHashTable<Slots> grown{Slots{&texts_}};
  grown.reserve(count());
  for (uint32_t index = 1; index < count(); ++index)
    grown.insert(hashText(texts_[index]), [](uint32_t) { return false; }).first = index;
  indexOfText_ = std::move(grown);
}

}  // namespace solvane
