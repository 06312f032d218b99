// Compiles statements as the body of one function with four parameters, so
// tests can state the body's words alone. The parameters a, b, c and d have the
// frame offsets 3, 2, 1 and 0; the body's first word is at address 2, and its
// literals are constants from index 2 on (1 is the signature "f(4)").
#pragma once

#include <string>
#include <vector>

#include "harness.h"

namespace solvane::test {

inline constexpr uint32_t kBodyStart = 2;
inline constexpr int32_t kA = 3, kB = 2, kC = 1, kD = 0;

inline Compiled compileBody(const std::string& body) {
  return compile("$FUNC f(a, b, c, d) { " + body + " } f;");
}

// The body's words: everything between the signature word and the implicit
// return. Empty when the compilation failed.
inline std::vector<uint32_t> bodyWords(const std::string& body) {
  const Compiled result = compileBody(body);
  if (result.status != 0) return {};
  return {result.words.begin() + kBodyStart, result.words.end() - 1};
}

}  // namespace solvane::test
