// The machine's values: byte strings, of which the empty text is false and
// every other is true. A value made by a numeric operation keeps its number and
// writes its decimal text only when something reads the text, and a value read
// as a number keeps what the reading found, so a loop of numeric operations
// converts nothing twice. A text is shared by its copies and never changed, so
// fetching a variable copies no bytes; a bare number owns nothing at all, so
// copying one costs no more than its few fields.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace solvane::machine {

// What reading a text as a number finds. A number is the empty text (0) or an
// optional "-" and decimal digits, leading zeros allowed, within signed 32 bits.
enum class NumberKind : uint8_t { kUnread, kNumber, kNotNumber, kOutOfRange };

class Value {
 public:
  // The empty text.
  Value() = default;
  explicit Value(std::string text);
  Value(const Value& other)
      : text_(other.text_), size_(other.size_), number_(other.number_), kind_(other.kind_) {
    if (text_ != nullptr) ++text_->copies;
  }
  Value(Value&& other) noexcept
      : text_(std::exchange(other.text_, nullptr)),
        size_(other.size_),
        number_(other.number_),
        kind_(other.kind_) {}
  Value& operator=(Value other) noexcept {
    std::swap(text_, other.text_);
    size_ = other.size_;
    number_ = other.number_;
    kind_ = other.kind_;
    return *this;
  }
  ~Value() { release(); }

  // A number in canonical form: "-" for negatives, no leading zeros.
  static Value number(int32_t number) {
    Value value;
    value.assignNumber(number);
    return value;
  }
  // "1" for true, the empty text for false.
  static Value truth(bool value) { return value ? number(1) : Value(); }

  std::string_view text() const {
    if (text_ == nullptr && size_ != 0) writeText();
    return text_ != nullptr ? std::string_view(text_->bytes) : std::string_view();
  }
  // The length of the text, known without writing it.
  std::size_t size() const { return size_; }
  bool isTrue() const { return size_ != 0; }
  // Reads the text as a number once; numberValue() is valid when it is kNumber.
  NumberKind numberKind() const {
    if (kind_ == NumberKind::kUnread) readNumber();
    return kind_;
  }
  int32_t numberValue() const { return number_; }
  // The same value as a bare number when its text is its number's canonical
  // form, which copies cheaper; else the value itself.
  Value canonical() const;

  // Makes this value the number, in place.
  void assignNumber(int32_t value) {
    release();
    text_ = nullptr;
    number_ = value;
    size_ = decimalLength(value);
    kind_ = NumberKind::kNumber;
  }
  void assignTruth(bool value) {
    if (value) {
      assignNumber(1);
      return;
    }
    release();
    text_ = nullptr;
    size_ = 0;
    number_ = 0;
    kind_ = NumberKind::kNumber;
  }

  // The length of a number's canonical text, found without writing it: the
  // bit length gives the digits to within one, and a power of ten settles it.
  static uint32_t decimalLength(int32_t number) {
    static constexpr uint32_t kPowers[] = {1,      10,      100,      1000,      10000,
                                           100000, 1000000, 10000000, 100000000, 1000000000};
    const uint32_t magnitude =
        number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
    const auto bits = static_cast<uint32_t>(std::bit_width(magnitude | 1));
    uint32_t guess = (bits * 1233) >> 12;
    if (guess > 0 && magnitude < kPowers[guess]) --guess;
    const uint32_t digits = guess + 1;
    return number < 0 ? digits + 1 : digits;
  }

 private:
  // The bytes that the copies of a text share. The machine runs on one thread,
  // so the count needs no atomic operations, which a shared_ptr would pay on
  // every copy of a variable.
  struct Text {
    std::string bytes;
    uint32_t copies = 1;
  };

  void release() {
    if (text_ != nullptr && --text_->copies == 0) delete text_;
  }
  void writeText() const;
  void readNumber() const;

  // Null for the empty text and for a number whose text is not written yet.
  mutable Text* text_ = nullptr;
  std::size_t size_ = 0;
  mutable int32_t number_ = 0;
  mutable NumberKind kind_ = NumberKind::kUnread;
};

// Decimal digits of a number in canonical form.
std::string canonicalNumber(int32_t number);

}  // namespace solvane::machine
