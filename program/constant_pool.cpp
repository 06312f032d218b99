#include "program/constant_pool.h"

#include <algorithm>

#include "program/code_words.h"

namespace solvane {

namespace {

constexpr uint32_t kInitialCapacity = 4;
constexpr std::string_view kUndefinedText = "Undefined";
// Programs bring a new literal every hundred bytes or so; guessing a few less
// costs one growth at most, guessing more would leave index pages unused. The
// guess stops at a bound, so that a huge source with few literals cannot take
// much memory for nothing; a larger pool grows as it fills.
constexpr uint64_t kSourceBytesPerConstant = 128;
constexpr uint64_t kMostConstantsExpected = uint64_t{1} << 20;

}  // namespace

// Slot 0's empty text is the store's first record, so that its handle is 0.
ConstantPool::ConstantPool() : capacity_(kInitialCapacity) {
  handles_.push_back(texts_.add(0, ""));
}

Constant ConstantPool::addConstant(std::string_view text) {
  const auto hash = static_cast<uint32_t>(hashText(text));
  if (indexOfText_.full()) growIndex();
  std::size_t vacancy;
  if (const TextStore::Handle* found = indexOfText_.find(hash, matching(text), vacancy)) {
    return constantAt(*found);
  }
  // Nothing changes before the text and its entry are stored, which may fail.
  const TextStore::Handle handle = texts_.add(count_, text);
  handles_.push_back(handle);
  indexOfText_.fill(vacancy, hash, handle);
  if (count_ >= capacity_) grow();
  ++count_;
  return constantAt(handle);
}

// Slot 0 is never entered in the index, so it is never found: the first empty
// text added gets a slot of its own.
std::optional<Constant> ConstantPool::findConstant(std::string_view text) const {
  const auto hash = static_cast<uint32_t>(hashText(text));
  std::size_t vacancy;
  const TextStore::Handle* found = indexOfText_.find(hash, matching(text), vacancy);
  if (found == nullptr) return std::nullopt;
  return constantAt(*found);
}

std::string_view ConstantPool::constantText(uint32_t index) const {
  return index < count_ ? text(index) : kUndefinedText;
}

// Adds a quarter of the capacity (4, 5, 6, 7, 8, 10, 12, 15, ...).
void ConstantPool::grow() {
  capacity_ = static_cast<uint32_t>((static_cast<uint64_t>(capacity_) * 5) >> 2);
}

void ConstantPool::expectSourceBytes(uint64_t bytes) {
  const uint64_t constants =
      std::min({bytes / kSourceBytesPerConstant, kMostConstantsExpected, uint64_t{maxConstants}});
  if (constants > indexOfText_.capacity()) growIndex(constants);
}

// The constants are placed in the order of their indexes, which reads the
// records from end to end.
void ConstantPool::growIndex(std::size_t constants) {
  indexOfText_.growEmpty(constants);
  for (uint32_t index = 1; index < count_; ++index) {
    const TextStore::Handle handle = handles_[index];
    indexOfText_.place(static_cast<uint32_t>(hashText(texts_.text(handle))), handle);
  }
}

}  // namespace solvane
