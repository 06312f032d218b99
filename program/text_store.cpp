#include "program/text_store.h"

#include <algorithm>
#include <limits>
#include <new>

#include "platform/platform.h"

namespace solvane {

namespace {

constexpr uint64_t roundUp(uint64_t bytes, uint64_t unit) {
  return (bytes + unit - 1) / unit * unit;
}

}  // namespace

TextStore::Handle TextStore::add(uint32_t tag, std::string_view text) {
  const uint64_t bytes =
      roundUp(sizeof tag + CountedText::storedSize(text.size()), uint64_t{1} << kUnitShift);
  if (bytes > ready_ - next_) makeRoom(bytes);
  char* place = bases_[next_ >> kBlockShift] + (next_ & (kBlockBytes - 1));
  std::memcpy(place, &tag, sizeof tag);
  CountedText::store(place + sizeof tag, text);
  const auto handle = static_cast<Handle>(next_ >> kUnitShift);
  next_ += bytes;
  return handle;
}

void TextStore::makeRoom(uint64_t bytes) {
  if (bytes > end_ - next_) takeBlocks(bytes);
  ready_ = std::min(end_, next_ + std::max<uint64_t>(bytes, platform::kFreshPagesAhead));
  // A store that holds less than a stretch serves a small source, whose few
  // pages come at their first writes for less than readying a stretch costs.
  if (next_ < platform::kFreshPagesAhead) return;
  const uint64_t offset = next_ & (kBlockBytes - 1);
  platform::takeFreshPages(bases_[next_ >> kBlockShift] + offset, ready_ - next_);
}

// The room left in the last block is given up, as a record never straddles two
// allocations; the pages of it that no record reached cost no memory.
void TextStore::takeBlocks(uint64_t bytes) {
  const uint64_t blocks = roundUp(bytes, kBlockBytes) >> kBlockShift;
  if (blocks > (spaceBytes_ - end_) >> kBlockShift ||
      blocks > std::numeric_limits<std::size_t>::max() >> kBlockShift) {
    throw std::bad_alloc();
  }
  // Both vectors get their room before the allocation, so nothing after the new can throw: a
  // failure leaves next_ and end_ unchanged and no block without an owner.
  bases_.reserve(bases_.size() + blocks);
  allocations_.reserve(allocations_.size() + 1);
  allocations_.emplace_back(new char[blocks << kBlockShift]);
  char* const start = allocations_.back().get();
  // Each block of a run gets its own base, as later small records may start in the run's last
  // block.
  for (uint64_t block = 0; block < blocks; ++block)
    bases_.push_back(start + (block << kBlockShift));
  next_ = end_;
  end_ += blocks << kBlockShift;
}

}  // namespace solvane
