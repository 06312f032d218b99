// A TextStore: texts laid end to end in large blocks, each known by a 32-bit
// handle, so that a hash slot of eight bytes can hold both a text's hash and the
// way to the text itself. Each text is stored after a 32-bit tag of the owner's
// choosing (the constant pool keeps a constant's index there), so that whoever
// holds a handle reads the tag and the text from one place.
//
// Invariant: a record (tag, then a CountedText) starts on a two-byte boundary,
// and its handle is its offset in two-byte units in the space of all blocks
// taken one after the other. Each block covers kBlockBytes of that space, and
// bases_[b] is where the bytes of block b begin; a record lies within one block,
// or within a run of blocks taken together for a record larger than a block, so
// its bytes are contiguous. Records are never moved, changed or freed before the
// store is destroyed, and no block reaches past spaceBytes_. The pages of
// [next_, ready_) are taken already, and next_ <= ready_ <= end_.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "program/counted_text.h"

namespace solvane {

class TextStore {
 public:
  using Handle = uint32_t;

  // Every handle counts two bytes, so the handles reach 8 GiB of records: a
  // unit of one byte would stop at 4 GiB, one of four would waste more padding.
  static constexpr unsigned kUnitShift = 1;
  static constexpr uint64_t kSpaceBytes = uint64_t{1} << (32 + kUnitShift);
  // Memory is taken a block at a time, or a run of blocks for a longer text.
  static constexpr unsigned kBlockShift = 20;
  static constexpr uint64_t kBlockBytes = uint64_t{1} << kBlockShift;

  // The space the handles may reach; lowered by tests, at most kSpaceBytes.
  explicit TextStore(uint64_t spaceBytes = kSpaceBytes) : spaceBytes_(spaceBytes) {}
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  // Stores the text behind the tag. A store whose space has run out is as full
  // as a memory that has: it throws std::bad_alloc and stays as it was.
  Handle add(uint32_t tag, std::string_view text);

  uint32_t tag(Handle handle) const {
    uint32_t tag;
    std::memcpy(&tag, record(handle), sizeof tag);
    return tag;
  }
  CountedText text(Handle handle) const { return CountedText::at(record(handle) + kTextOffset); }

 private:
  // The tag, then the length word of the CountedText and its bytes.
  static constexpr std::size_t kTextOffset = sizeof(uint32_t) + CountedText::kLengthBytes;

  const char* record(Handle handle) const {
    const uint64_t offset = static_cast<uint64_t>(handle) << kUnitShift;
    return bases_[offset >> kBlockShift] + (offset & (kBlockBytes - 1));
  }
  // Readies pages, first taking a new block (or a run of blocks for a record
  // larger than one) where the room left is too small, so that `bytes` fit at
  // next_ below ready_.
  void makeRoom(uint64_t bytes);
  void takeBlocks(uint64_t bytes);

  std::vector<std::unique_ptr<char[]>> allocations_;
  std::vector<char*> bases_;
  uint64_t next_ = 0;   // the offset at which the next record goes
  uint64_t ready_ = 0;  // the end of the pages taken ahead of next_
  uint64_t end_ = 0;    // the end of the blocks taken so far
  uint64_t spaceBytes_;
};

}  // namespace solvane
