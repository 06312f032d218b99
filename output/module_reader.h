// Reads a module file in place. The bytes may come from a damaged or hostile
// file: every count and length is checked against what is left before anything
// is allocated, and the texts stay in the bytes, found again from offsets, so a
// module never takes much more memory than its file. A file that breaks the
// format, or holds what no compiler writes, yields a ReadError naming the byte
// offset and the section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace solvane {

// A record of the entry-point table; its name views the module's bytes.
struct EntryPoint {
  std::string_view name;
  uint32_t address = 0;
};

// Where the records of a section of counted strings lie in the module's bytes.
// It keeps the offset of every `kStride`-th record only and steps over the few
// records after it, so that even a file of one-byte constants costs less index
// than file. Only the module parser fills it, after checking every record.
class RecordIndex {
 public:
  static constexpr std::size_t kStride = 8;

  std::size_t size() const { return count_; }
  // The text of record `index`, below size(); `end` receives the offset just
  // after the text.
  std::string_view text(std::size_t index, std::size_t* end = nullptr) const;

 private:
  friend class ModuleParser;
  friend class EntryPointTable;

  std::span<const uint8_t> bytes_;
  std::size_t count_ = 0;
  std::size_t tailSize_ = 0;  // the bytes that follow each record's text
  std::vector<std::size_t> strideOffsets_;
};

class ConstantTable {
 public:
  std::size_t size() const { return index_.size(); }
  std::string_view operator[](std::size_t index) const { return index_.text(index); }

 private:
  friend class ModuleParser;
  RecordIndex index_;
};

class EntryPointTable {
 public:
  class Iterator {
   public:
    Iterator(const EntryPointTable& table, std::size_t index) : table_(&table), index_(index) {}
    EntryPoint operator*() const { return (*table_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const Iterator& other) const = default;

   private:
    const EntryPointTable* table_;
    std::size_t index_;
  };

  std::size_t size() const { return index_.size(); }
  EntryPoint operator[](std::size_t index) const;
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, size()}; }

 private:
  friend class ModuleParser;
  RecordIndex index_;
};

// The three sections. The texts view the bytes that were read, which must
// outlive the module.
struct Module {
  std::vector<uint32_t> words;
  ConstantTable constants;
  EntryPointTable entryPoints;
};

struct ReadError {
  std::size_t offset = 0;  // where the fault was found
  std::string section;     // "code", "constants" or "entry points"
  std::string message;
};

// True and `module` filled, or false and `error` filled. Besides the format, a
// module must hold what every compiled one does: at least one code word, the
// header word first, the empty text as constant 0, and every entry point at a
// code address after the header word.
bool readModule(std::span<const uint8_t> bytes, Module& module, ReadError& error);

// The module would view bytes that are gone when the call returns.
bool readModule(std::vector<uint8_t>&& bytes, Module& module, ReadError& error) = delete;

// Checks the code-word count, the first four bytes of a module file of
// `fileSize` bytes, against that size, before the rest is read: `head` holds the
// file's first bytes, at least four when the file has them. A file that cannot
// hold as many words as it claims fails with the ReadError that readModule
// gives for the whole file, so that a reader of files refuses it without
// reading gigabytes first.
bool checkModuleHead(std::span<const uint8_t> head, uint64_t fileSize, ReadError& error);

}  // namespace solvane
