/*
 * Converts a value between its text and its number, filling in the missing side when it is first
 * asked for. The const methods write mutable fields, so reading a value can change what it holds,
 * though not what it means.
 */
#include "machine/value.h"

#include <charconv>
#include <limits>

namespace solvane::machine {

Value::Value(std::string text) : size_(text.size()) {
  if (!text.empty()) text_ = new Text{std::move(text)};
}

Value Value::canonical() const {
  // The empty text reads as 0 but must stay empty, because as the number 0 it would become "0",
  // which is true.
  if (numberKind() != NumberKind::kNumber || size_ == 0) return *this;
  // "007" has length 3 but its number 7 has length 1, so the length alone settles most mismatches
  // without writing a text.
  if (decimalLength(number_) != size_ || text() != canonicalNumber(number_)) return *this;
  return number(number_);
}

std::string canonicalNumber(int32_t number) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  return std::string(digits, end);
}

void Value::writeText() const {
  text_ = new Text{canonicalNumber(number_)};
}

// "-0" and "007" are numbers; "-", "+5", " 5" and "0x10" are not. A text of
// digits too large for 32 bits is a number out of range, however many leading
// zeros it has.
void Value::readNumber() const {
  const std::string_view text = this->text();
  if (text.empty()) {
    number_ = 0;
    kind_ = NumberKind::kNumber;
    return;
  }
  const std::string_view digits = text.substr(text.starts_with('-') ? 1 : 0);
  if (digits.empty()) {
    kind_ = NumberKind::kNotNumber;
    return;
  }
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') {
      kind_ = NumberKind::kNotNumber;
      return;
    }
    magnitude = magnitude * 10 + (digit - '0');
    // Held just past the limit so that long digit runs cannot overflow, while the loop goes on to
    // find a byte that is no digit.
    if (magnitude > kLimit) magnitude = kLimit + 1;
  }
  const int64_t signedValue = digits.size() < text.size() ? -magnitude : magnitude;
  if (signedValue < std::numeric_limits<int32_t>::min() ||
      signedValue > std::numeric_limits<int32_t>::max()) {
    kind_ = NumberKind::kOutOfRange;
    return;
  }
  number_ = static_cast<int32_t>(signedValue);
  kind_ = NumberKind::kNumber;
}

}  // namespace solvane::machine
