// The machine's values: byte strings, of which the empty text is false and
// every other is true. A value made by a numeric operation keeps its number and
// writes its decimal text only when something reads the text, and a value read
// as a number keeps what the reading found, so a loop of numeric operations
// converts nothing twice. A long text is shared by its copies, never changed,
// so that fetching a variable costs no copy of its bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace solvane::machine {

// What reading a text as a number finds. A number is the empty text (0) or an
// optional "-" and decimal digits, leading zeros allowed, within signed 32 bits.
enum class NumberKind : uint8_t { kUnread, kNumber, kNotNumber, kOutOfRange };

class Value {
 public:
  Value() = default;
  explicit Value(std::string text);
  // A number in canonical form: "-" for negatives, no leading zeros.
  static Value number(int32_t number);
  // "1" for true, the empty text for false.
  static Value truth(bool value) { return value ? Value(std::string(1, '1')) : Value(); }

  std::string_view text() const {
    if (shared_) return *shared_;
    if (!hasText_) writeText();
    return text_;
  }
  // The length of the text, known without writing it.
  std::size_t size() const { return size_; }
  bool isTrue() const { return size_ != 0; }
  // Reads the text as a number once; `number()` is valid when it is kNumber.
  NumberKind numberKind() const {
    if (kind_ == NumberKind::kUnread) readNumber();
    return kind_;
  }
  int32_t numberValue() const { return number_; }

 private:
  void writeText() const;
  void readNumber() const;

  mutable std::string text_;  // a short text, which needs no memory of its own
  std::shared_ptr<const std::string> shared_;
  mutable int32_t number_ = 0;
  std::size_t size_ = 0;
  mutable bool hasText_ = true;
  mutable NumberKind kind_ = NumberKind::kUnread;
};

// Decimal digits of a number in canonical form.
std::string canonicalNumber(int32_t number);

}  // namespace solvane::machine
