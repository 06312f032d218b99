// A SegmentedArray: a sequence that grows at its end in blocks of a fixed
// power-of-two size, so that an element is found by a shift and a mask, and a
// growth neither moves nor copies what is stored.
//
// Invariant: element i lives at blocks_[i >> kBlockShift][i & kBlockMask] for
// every i below size(); every block but the last is full, and no element moves
// before the array is destroyed.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace solvane {

template <typename T>
class SegmentedArray {
 public:
  static constexpr unsigned kBlockShift = 12;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockShift;

  const T& operator[](std::size_t index) const {
    return blocks_[index >> kBlockShift][index & kBlockMask];
  }
  // The block is taken before anything changes, so an allocation that fails
  // leaves the array as it was.
  void push_back(const T& value) {
    if ((size_ & kBlockMask) == 0) {
      blocks_.reserve(blocks_.size() + 1);
      blocks_.push_back(std::make_unique_for_overwrite<T[]>(kBlockSize));
    }
    blocks_.back()[size_ & kBlockMask] = value;
    ++size_;
  }
  std::size_t size() const { return size_; }

 private:
  static constexpr std::size_t kBlockMask = kBlockSize - 1;

  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace solvane
