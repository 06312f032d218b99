#include "program/constant_pool.h"

#include "program/code_buffer.h"
#include "program/code_words.h"

namespace solvane {

namespace {

constexpr uint32_t kInitialCapacity = 4;
constexpr std::string_view kUndefinedText = "Undefined";

}  // namespace

// Slot 0's empty text is the store's first record, so that its handle is 0.
ConstantPool::ConstantPool() : handles_(kInitialCapacity) {
  handles_[0] = texts_.add(0, "");
}

Constant ConstantPool::addConstant(std::string_view text) {
  const auto hash = static_cast<uint32_t>(hashText(text));
  auto [slot, found] = indexOfText_.insert(hash, matching(text, hash));
  if (found) return constantAt(slot.handle);
  if (count_ >= capacity()) grow();
  const TextStore::Handle handle = texts_.add(count_, text);
  handles_[count_++] = handle;
  slot = {hash, handle};
  return constantAt(handle);
}

// Slot 0 is never entered in the index, so it is never found: the first empty
// text added gets a slot of its own.
std::optional<Constant> ConstantPool::findConstant(std::string_view text) const {
  const auto hash = static_cast<uint32_t>(hashText(text));
  const IndexSlots::Slot* found = indexOfText_.find(hash, matching(text, hash));
  if (found == nullptr) return std::nullopt;
  return constantAt(found->handle);
}

std::string_view ConstantPool::constantText(uint32_t index) const {
  return index < count_ ? text(index) : kUndefinedText;
}

// An index too large for the operand is left out, never truncated: it lies at or
// past maxConstants, so the program is refused as too large.
void ConstantPool::emitFetchConstant(const Constant& constant, CodeBuffer& code) const {
  const uint32_t index = static_cast<uint32_t>(constant.index);
  code.emit(makeWord(kFetchConstant, index < maxConstants ? index : 0));
}

// Adds a quarter of the capacity (4, 5, 6, 7, 8, 10, 12, 15, ...).
void ConstantPool::grow() {
  handles_.resize(static_cast<uint32_t>((static_cast<uint64_t>(capacity()) * 5) >> 2));
}

}  // namespace solvane
