// The runs of a block that the tokenizer passes over whole: up to the first
// byte of a class, such as the bytes that end a string literal's plain run (its
// closing quote, an escape, a line end and the 0 that ends the block), and over
// the spaces of a line's indentation. Literals and indentation are most of a
// script's bytes outside names, so each run is tested several bytes at once;
// tests/bench/NOTES.md tells why it is done so.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace solvane {

// The byte values from first to last, both included.
struct ByteRange {
  unsigned char first;
  unsigned char last;
};

// 16 bytes of the source; a test of them gives 0xFF for each byte that it
// holds, and 0 for the others.
using Bytes = unsigned char __attribute__((vector_size(16)));
inline constexpr std::ptrdiff_t kBytesAtOnce = sizeof(Bytes);

inline Bytes inRange(Bytes bytes, ByteRange range) {
  if (range.first == range.last) return reinterpret_cast<Bytes>(bytes == range.first);
  // A byte below `first` wraps round to above the range's width.
  const Bytes offset = bytes - range.first;
  return reinterpret_cast<Bytes>(offset <= static_cast<unsigned char>(range.last - range.first));
}

template <const auto& Ranges>
Bytes inRanges(Bytes bytes) {
  return [bytes]<std::size_t... I>(std::index_sequence<I...>) {
    return (inRange(bytes, Ranges[I]) | ...);
  }
  (std::make_index_sequence<Ranges.size()>{});
}

// The bytes from `at` up to the 0 at `end`, and 0s after them: the memory
// after a block's last byte need not be the source's.
inline Bytes loadTail(const char* at, const char* end) {
  Bytes bytes{};
  std::memcpy(&bytes, at, static_cast<std::size_t>(end - at));
  return bytes;
}

// Bit k is the top bit of byte k of `marked`, counted from the lowest. Without
// the target's own gathering of them, a multiplication moves each byte's top
// bit to its place in the highest byte of a half, and no two of them meet.
inline unsigned topBits(Bytes marked) {
#if defined(__SSE2__)
  return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(marked)));
#else
  static_assert(std::endian::native == std::endian::little);
  std::array<uint64_t, 2> halves;
  std::memcpy(halves.data(), &marked, sizeof marked);
  const auto gather = [](uint64_t half) {
    return static_cast<unsigned>(((half & 0x8080808080808080) * 0x0002040810204081) >> 56);
  };
  return gather(halves[0]) | gather(halves[1]) << 8;
#endif
}

// The first byte from `at` on that is in `Ranges`, which hold 0. The block
// ends at the 0 at `end`, and no byte after it is read.
template <const auto& Ranges>
const char* findByteIn(const char* at, const char* end) {
  for (;; at += kBytesAtOnce) {
    Bytes bytes;
    if (end - at >= kBytesAtOnce - 1) {
      std::memcpy(&bytes, at, sizeof bytes);
    } else {
      bytes = loadTail(at, end);
    }
    // One bit a byte: the lowest bit set is the first byte found.
    const unsigned found = topBits(inRanges<Ranges>(bytes));
    if (found != 0) return at + std::countr_zero(found);
  }
}

// The first byte from `at` on that is no space. A line's indentation is the
// common run of them, mostly 2 to 10 long, so 8 are tested at once where the
// block holds them. The 0 at the block's `end` may be read, as it is no space,
// but no byte after it.
inline const char* skipSpaces(const char* at, const char* end) {
  static_assert(std::endian::native == std::endian::little);
  constexpr uint64_t kSpaces = 0x2020202020202020;
  constexpr std::ptrdiff_t kStep = sizeof kSpaces;
  for (; end - at >= kStep - 1; at += kStep) {
    uint64_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    // The lowest byte that differs from a space is the first in the source.
    if (const uint64_t others = bytes ^ kSpaces) return at + std::countr_zero(others) / 8;
  }
  while (*at == ' ') ++at;
  return at;
}

}  // namespace solvane
