#include "program/constant_pool.h"

#include "program/code_buffer.h"
#include "program/code_words.h"

namespace solvane {

namespace {

constexpr uint32_t kInitialCapacity = 4;
constexpr std::string_view kUndefinedText = "Undefined";

}  // namespace

ConstantPool::ConstantPool() : entries_(kInitialCapacity) {
  for (uint32_t i = 1; i < kInitialCapacity; ++i) entries_[i].index = static_cast<int32_t>(i);
}

const Constant& ConstantPool::addConstant(std::string_view text) {
  const auto hash = static_cast<uint32_t>(hashText(text));
  auto [slot, found] = indexOfText_.insert(hash, matching(text, hash));
  if (found) return entries_[slot.index];
  if (count_ >= capacity()) grow();
  Constant& constant = entries_[count_];
  constant.text = texts_.copy(text);
  slot = {count_, hash};
  ++count_;
  return constant;
}

// Slot 0 is never entered in the index, so it is never found: the first empty
// text added gets a slot of its own.
const Constant* ConstantPool::findConstant(std::string_view text) const {
  const auto hash = static_cast<uint32_t>(hashText(text));
  const IndexSlots::Slot* slot = indexOfText_.find(hash, matching(text, hash));
  return slot == nullptr ? nullptr : &entries_[slot->index];
}

std::string_view ConstantPool::constantText(uint32_t index) const {
  return index < count_ ? std::string_view(entries_[index].text) : kUndefinedText;
}

// An index too large for the operand is left out, never truncated: it lies at or
// past maxConstants, so the program is refused as too large.
void ConstantPool::emitFetchConstant(const Constant& constant, CodeBuffer& code) const {
  const uint32_t index = static_cast<uint32_t>(constant.index);
  code.emit(makeWord(kFetchConstant, index < maxConstants ? index : 0));
}

// Adds a quarter of the capacity (4, 5, 6, 7, 8, 10, 12, 15, ...); every new slot
// knows its own position from the start.
void ConstantPool::grow() {
  const uint32_t oldCapacity = capacity();
  const uint32_t newCapacity = static_cast<uint32_t>((static_cast<uint64_t>(oldCapacity) * 5) >> 2);
  entries_.resize(newCapacity);
  for (uint32_t i = oldCapacity; i < newCapacity; ++i) entries_[i].index = static_cast<int32_t>(i);
}

}  // namespace solvane
