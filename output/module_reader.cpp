#include "output/module_reader.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "program/code_words.h"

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
constexpr std::size_t kAddressSize = 4;

// A little-endian value of `size` bytes (1, 2 or 4) at `offset`, which the caller
// has checked to be inside the bytes.
uint32_t loadValue(std::span<const uint8_t> bytes, std::size_t offset, std::size_t size) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
  }
  return value;
}

// A counted string's length prefix: one length byte below 0xFF; else 0xFF and a
// 16-bit length below 0xFFFF; else 0xFF, 0xFFFF and a 32-bit length. Moves
// `offset` past the prefix; false when the bytes end inside it.
bool readLength(std::span<const uint8_t> bytes, std::size_t& offset, uint32_t& length) {
  auto take = [&](std::size_t size) {
    if (bytes.size() - offset < size) return false;
    length = loadValue(bytes, offset, size);
    offset += size;
    return true;
  };
  if (!take(1)) return false;
  if (length == 0xFF) {
    if (!take(2)) return false;
    if (length == 0xFFFF) return take(4);
  }
  return true;
}

std::string hexWord(uint32_t word) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(word));
  return text;
}

}  // namespace

std::string_view RecordIndex::text(std::size_t index, std::size_t* end) const {
  std::size_t offset = strideOffsets_[index / kStride];
  uint32_t length = 0;
  for (std::size_t skipped = 0;; ++skipped) {
    // Every record was read whole before it was indexed.
    readLength(bytes_, offset, length);
    if (skipped == index % kStride) break;
    offset += length + tailSize_;
  }
  if (end != nullptr) *end = offset + length;
  return {reinterpret_cast<const char*>(bytes_.data() + offset), length};
}

EntryPoint EntryPointTable::operator[](std::size_t index) const {
  std::size_t end = 0;
  const std::string_view name = index_.text(index, &end);
  return {name, loadValue(index_.bytes_, end, kAddressSize)};
}

// Reads the sections in order with a cursor that never reads past the end. Every
// failed read leaves a ReadError behind and makes the parser stop.
class ModuleParser {
 public:
  ModuleParser(std::span<const uint8_t> bytes, ReadError& error)
      : bytes_(bytes), size_(bytes.size()), error_(error) {}

  // A parser that only checks the code-word count at the head of a file of
  // `fileSize` bytes, of which `head` holds the first few.
  ModuleParser(std::span<const uint8_t> head, uint64_t fileSize, ReadError& error)
      : bytes_(head), size_(fileSize), error_(error) {}

  bool parse(Module& module) {
    return readCode(module.words) && readConstants(module.constants.index_) &&
           readEntryPoints(module.entryPoints.index_, module.words.size());
  }

  bool checkCodeCount() {
    section_ = kCodeSection;
    uint32_t count = 0;
    return readCount(count, "code words", kWordSize);
  }

 private:
  uint64_t remaining() const { return size_ - offset_; }

  bool fail(std::size_t offset, std::string message) {
    error_.offset = offset;
    error_.section = std::string(section_);
    error_.message = std::move(message);
    return false;
  }

  bool readU32(uint32_t& value, std::string_view what) {
    if (remaining() < 4) return fail(offset_, "file ends inside " + std::string(what));
    value = loadValue(bytes_, offset_, 4);
    offset_ += 4;
    return true;
  }

  // A counted string, left in the bytes; `length` receives its length. Faults are
  // reported at the start of the string's length prefix. The record's name is
  // put together only for a message, as a section may hold millions of records.
  bool readCountedString(uint32_t& length, std::string_view record, uint32_t index) {
    const std::size_t start = offset_;
    auto what = [&] { return std::string(record) + " " + std::to_string(index); };
    if (remaining() == 0) return fail(start, "file ends before " + what());
    if (!readLength(bytes_, offset_, length)) {
      return fail(start, "file ends inside the length of " + what());
    }
    if (length > remaining()) {
      return fail(start, what() + " claims " + std::to_string(length) + " bytes but only " +
                             std::to_string(remaining()) + " remain");
    }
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

  // The index over the `count` records that start here; the first record of
  // every stride is noted as it is read.
  void startIndex(RecordIndex& index, uint32_t count, std::size_t tailSize) {
    index.bytes_ = bytes_;
    index.count_ = count;
    index.tailSize_ = tailSize;
    index.strideOffsets_.reserve((count + RecordIndex::kStride - 1) / RecordIndex::kStride);
  }

  void noteRecord(RecordIndex& index, uint32_t record, std::size_t start) {
    if (record % RecordIndex::kStride == 0) index.strideOffsets_.push_back(start);
  }

  bool readCode(std::vector<uint32_t>& words) {
    section_ = kCodeSection;
    uint32_t count = 0;
    if (!readCount(count, "code words", kWordSize)) return false;
    if (count == 0) return fail(0, "the module has no code words, not even the header word");
    words.resize(count);
    for (uint32_t& word : words) readU32(word, "a code word");
    if (words[0] != kHeaderWord) {
      return fail(
          4, "word 0 is " + hexWord(words[0]) + ", not the header word " + hexWord(kHeaderWord));
    }
    return true;
  }

  bool readConstants(RecordIndex& constants) {
    section_ = kConstantSection;
    const std::size_t countOffset = offset_;
    uint32_t count = 0;
    if (!readCount(count, "constants", kMinimumStringSize)) return false;
    if (count == 0)
      return fail(countOffset, "the module has no constants, not even the empty text");
    startIndex(constants, count, 0);
    for (uint32_t i = 0; i < count; ++i) {
      const std::size_t start = offset_;
      uint32_t length = 0;
      if (!readCountedString(length, "constant", i)) return false;
      if (i == 0 && length != 0) {
        return fail(start, "constant 0 is " + std::to_string(length) +
                               " bytes long, but it is always the empty text");
      }
      noteRecord(constants, i, start);
    }
    return true;
  }

  bool readEntryPoints(RecordIndex& entryPoints, std::size_t codeWords) {
    section_ = kEntryPointSection;
    uint32_t count = 0;
    if (!readCount(count, "entry points", kMinimumEntryPointSize)) return false;
    startIndex(entryPoints, count, kAddressSize);
    for (uint32_t i = 0; i < count; ++i) {
      const std::size_t start = offset_;
      uint32_t length = 0;
      if (!readCountedString(length, "the name of entry point", i)) return false;
      const std::size_t addressOffset = offset_;
      auto what = [i] { return "entry point " + std::to_string(i); };
      if (remaining() < kAddressSize) {
        return fail(addressOffset, "file ends inside the address of " + what());
      }
      const uint32_t address = loadValue(bytes_, addressOffset, kAddressSize);
      offset_ += kAddressSize;
      if (address == 0) {
        return fail(addressOffset, what() + " is at address 0, which holds the header word");
      }
      if (address >= codeWords) {
        return fail(addressOffset, what() + " is at address " + std::to_string(address) +
                                       ", beyond the " + std::to_string(codeWords) + " code words");
      }
      noteRecord(entryPoints, i, start);
    }
    if (remaining() > 0) {
      return fail(offset_,
                  std::to_string(remaining()) + " bytes left over after the last entry point");
    }
    return true;
  }

  std::span<const uint8_t> bytes_;
  // The size of the whole module: the bytes' size, except for a check of the head.
  uint64_t size_;
  ReadError& error_;
  std::size_t offset_ = 0;
  std::string_view section_;
};

bool readModule(std::span<const uint8_t> bytes, Module& module, ReadError& error) {
  module = Module{};
  return ModuleParser(bytes, error).parse(module);
}

bool checkModuleHead(std::span<const uint8_t> head, uint64_t fileSize, ReadError& error) {
  if (head.size() < std::min<uint64_t>(fileSize, 4)) {
    error = {0, std::string(kCodeSection), "the head given holds less than the code-word count"};
    return false;
  }
  return ModuleParser(head.first(std::min<std::size_t>(head.size(), 4)), fileSize, error)
      .checkCodeCount();
}

}  // namespace solvane
