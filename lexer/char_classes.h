// The classes of the source's bytes, as one table, since the tokenizer classes
// every byte of the source.
#pragma once

#include <array>
#include <cstdint>

namespace solvane {

enum CharClass : uint8_t { kSpace = 1, kNameStart = 2, kNameChar = 4 };

constexpr std::array<uint8_t, 256> makeCharClasses() {
  std::array<uint8_t, 256> classes{};
  // Tab, carriage return, 16, 18 and space; not 11 or 12. A newline is white
  // space too, but it is counted.
  for (const int c : {9, 13, 16, 18, 32}) classes[c] = kSpace;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = kNameStart | kNameChar;
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = kNameStart | kNameChar;
  classes['$'] = classes['_'] = kNameStart | kNameChar;
  for (int c = '0'; c <= '9'; ++c) classes[c] = kNameChar;
  classes['@'] = kNameChar;
  return classes;
}

inline constexpr std::array<uint8_t, 256> kClasses = makeCharClasses();

inline bool isSpace(unsigned char c) {
  return kClasses[c] & kSpace;
}
inline bool isNameStart(unsigned char c) {
  return kClasses[c] & kNameStart;
}
inline bool isNameChar(unsigned char c) {
  return kClasses[c] & kNameChar;
}

}  // namespace solvane
