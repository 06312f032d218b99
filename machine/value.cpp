#include "machine/value.h"

#include <charconv>
#include <limits>

namespace solvane::machine {

namespace {

uint32_t decimalLength(int32_t number) {
  int64_t magnitude = number;
  uint32_t length = 1;
  if (magnitude < 0) {
    magnitude = -magnitude;
    ++length;
  }
  while (magnitude >= 10) {
    magnitude /= 10;
    ++length;
  }
  return length;
}

// What std::string holds without allocating.
constexpr std::size_t kShortText = 15;

}  // namespace

Value::Value(std::string text) : size_(text.size()) {
  if (text.size() <= kShortText)
    text_ = std::move(text);
  else
    shared_ = std::make_shared<const std::string>(std::move(text));
}

Value Value::number(int32_t number) {
  Value value;
  value.number_ = number;
  value.size_ = decimalLength(number);
  value.hasText_ = false;
  value.kind_ = NumberKind::kNumber;
  return value;
}

std::string canonicalNumber(int32_t number) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  return std::string(digits, end);
}

void Value::writeText() const {
  text_ = canonicalNumber(number_);
  hasText_ = true;
}

// "-0" and "007" are numbers; "-", "+5", " 5" and "0x10" are not. A text of
// digits too large for 32 bits is a number out of range, however many leading
// zeros it has.
void Value::readNumber() const {
  const std::string_view text = this->text();
  const std::string_view digits = text.substr(text.starts_with('-') ? 1 : 0);
  if (text.empty()) {
    number_ = 0;
    kind_ = NumberKind::kNumber;
    return;
  }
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
