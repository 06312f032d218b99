#include "output/module_reader.h"

#include <string_view>
#include <utility>

namespace solvane {

namespace {

constexpr std::string_view kCodeSection = "code";
constexpr std::string_view kConstantSection = "constants";
constexpr std::string_view kEntryPointSection = "entry points";

// The smallest number of bytes one element of each section can take: a code word;
// a counted string (its one-byte prefix); an entry point (a one-byte prefix and its
// address). A count is checked against them before anything is allocated.
constexpr uint64_t kWordSize = 4;
constexpr uint64_t kMinimumStringSize = 1;
constexpr uint64_t kMinimumEntryPointSize = 1 + 4;

// A cursor over the module bytes that never reads past the end. Every failed read
// leaves a ReadError behind and makes the reader stop.
class Cursor {
 public:
  Cursor(std::span<const uint8_t> bytes, ReadError& error) : bytes_(bytes), error_(error) {}

  std::size_t offset() const { return offset_; }
  std::size_t remaining() const { return bytes_.size() - offset_; }
  void setSection(std::string_view section) { section_ = section; }

  bool fail(std::size_t offset, std::string message) {
    error_.offset = offset;
    error_.section = std::string(section_);
    error_.message = std::move(message);
    return false;
  }

  // Reads a little-endian value of `size` bytes (1, 2 or 4); false, with nothing
  // read, when fewer bytes remain.
  bool readValue(std::size_t size, uint32_t& value) {
    if (remaining() < size) return false;
    value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      value |= static_cast<uint32_t>(bytes_[offset_ + i]) << (8 * i);
    }
    offset_ += size;
    return true;
  }

  bool readU32(uint32_t& value, std::string_view what) {
    if (!readValue(4, value)) return fail(offset_, "file ends inside " + std::string(what));
    return true;
  }

  // A counted string: one length byte below 0xFF; else 0xFF and a 16-bit length
  // below 0xFFFF; else 0xFF, 0xFFFF and a 32-bit length. Then the bytes of the text.
  // Faults are reported at the start of the string's length prefix.
  bool readCountedString(std::string& text, const std::string& what) {
    const std::size_t start = offset_;
    if (remaining() == 0) return fail(start, "file ends before " + what);
    uint32_t length = 0;
    bool complete = readValue(1, length);
    if (complete && length == 0xFF) {
      complete = readValue(2, length);
      if (complete && length == 0xFFFF) complete = readValue(4, length);
    }
    if (!complete) return fail(start, "file ends inside the length of " + what);
    if (length > remaining()) {
      return fail(start, what + " claims " + std::to_string(length) + " bytes but only " +
                             std::to_string(remaining()) + " remain");
    }
    text.assign(reinterpret_cast<const char*>(bytes_.data() + offset_), length);
    offset_ += length;
    return true;
  }

  // Reads a section's element count and checks that the rest of the file could
  // hold that many elements of at least `elementSize` bytes each.
  bool readCount(uint32_t& count, std::string_view elements, uint64_t elementSize) {
    const std::size_t start = offset_;
    if (!readU32(count, "the count of " + std::string(elements))) return false;
    if (count * elementSize > remaining()) {
      return fail(start, "the count of " + std::string(elements) + " is " + std::to_string(count) +
                             ", which needs at least " + std::to_string(count * elementSize) +
                             " bytes, but only " + std::to_string(remaining()) + " remain");
    }
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  ReadError& error_;
  std::size_t offset_ = 0;
  std::string_view section_;
};

bool readCode(Cursor& cursor, std::vector<uint32_t>& words) {
  cursor.setSection(kCodeSection);
  uint32_t count = 0;
  if (!cursor.readCount(count, "code words", kWordSize)) return false;
  words.resize(count);
  // The count has been checked against the remaining bytes, so every word is there.
  for (uint32_t& word : words) cursor.readValue(4, word);
  return true;
}

bool readConstants(Cursor& cursor, std::vector<std::string>& constants) {
  cursor.setSection(kConstantSection);
  uint32_t count = 0;
  if (!cursor.readCount(count, "constants", kMinimumStringSize)) return false;
  constants.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (!cursor.readCountedString(constants[i], "constant " + std::to_string(i))) return false;
  }
  return true;
}

bool readEntryPoints(Cursor& cursor, std::vector<EntryPoint>& entryPoints) {
  cursor.setSection(kEntryPointSection);
  uint32_t count = 0;
  if (!cursor.readCount(count, "entry points", kMinimumEntryPointSize)) return false;
  entryPoints.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const std::string what = "entry point " + std::to_string(i);
    if (!cursor.readCountedString(entryPoints[i].name, "the name of " + what)) return false;
    if (!cursor.readU32(entryPoints[i].address, "the address of " + what)) return false;
  }
  if (cursor.remaining() > 0) {
    return cursor.fail(cursor.offset(), std::to_string(cursor.remaining()) +
                                            " bytes left over after the last entry point");
  }
  return true;
}

}  // namespace

bool readModule(std::span<const uint8_t> bytes, Module& module, ReadError& error) {
  module = Module{};
  Cursor cursor(bytes, error);
  return readCode(cursor, module.words) && readConstants(cursor, module.constants) &&
         readEntryPoints(cursor, module.entryPoints);
}

}  // namespace solvane
