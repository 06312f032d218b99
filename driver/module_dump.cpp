#include "driver/module_dump.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "output/listing.h"

namespace solvane {

namespace {

constexpr std::string_view kUndefinedConstant = "Undefined";

// A call line repeats its callee's name, so one huge name called from every
// word would make the dump grow with the square of the module. The name is cut
// here; its label line and the entry-point list show it whole.
constexpr std::size_t kCalleeNameWidth = 255;

// A text is escaped piece by piece, so that the dump never holds an escaped
// copy of a whole text that may be as large as the module.
constexpr std::size_t kEscapedPiece = 4096;

void put(std::FILE* out, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out);
}

void putEscaped(std::FILE* out, std::string_view text) {
  for (std::size_t at = 0; at < text.size(); at += kEscapedPiece) {
    put(out, escapeText(text.substr(at, kEscapedPiece)));
  }
}

// The entry points starting at each code address, in table order: the indexes
// of the table sorted by address by counting, so that finding the names at an
// address takes constant time and the index takes four bytes per code word and
// per entry point.
class EntryPointsByAddress {
 public:
  explicit EntryPointsByAddress(const Module& module)
      : table_(module.entryPoints),
        firstAt_(module.words.size() + 1, 0),
        order_(module.entryPoints.size()) {
    // The reader has checked that every address is below the word count.
    for (const EntryPoint entry : table_) ++firstAt_[entry.address];
    uint32_t end = 0;
    for (std::size_t address = 0; address < module.words.size(); ++address) {
      end += firstAt_[address];
      firstAt_[address] = end;
    }
    firstAt_.back() = end;
    // Placed from the last to the first, each address's end comes down to its start.
    for (std::size_t index = table_.size(); index-- > 0;) {
      order_[--firstAt_[table_[index].address]] = static_cast<uint32_t>(index);
    }
  }

  template <typename Visit>
  void forEachAt(uint32_t address, Visit visit) const {
    for (uint32_t i = firstAt_[address]; i < firstAt_[address + 1]; ++i) visit(table_[order_[i]]);
  }

  std::string_view firstNameAt(uint32_t address) const {
    if (address + 1 >= firstAt_.size() || firstAt_[address] == firstAt_[address + 1]) return {};
    return table_[order_[firstAt_[address]]].name;
  }

 private:
  const EntryPointTable& table_;
  std::vector<uint32_t> firstAt_;  // one more than the words: the end of the last
  std::vector<uint32_t> order_;
};

void printCounts(std::FILE* out, const Module& module) {
  std::fprintf(out, "code words: %zu\nconstants: %zu\nentry points: %zu\n", module.words.size(),
               module.constants.size(), module.entryPoints.size());
}

void printConstants(std::FILE* out, const Module& module) {
  std::fprintf(out, "\nconstants:\n");
  for (std::size_t index = 0; index < module.constants.size(); ++index) {
    std::fprintf(out, "  %06zx \"", index);
    putEscaped(out, module.constants[index]);
    put(out, "\"\n");
  }
}

void printEntryPoints(std::FILE* out, const Module& module) {
  std::fprintf(out, "\nentry points:\n");
  for (const EntryPoint entry : module.entryPoints) {
    std::fprintf(out, "  %06x ", static_cast<unsigned>(entry.address));
    putEscaped(out, entry.name);
    put(out, "\n");
  }
}

void printCode(std::FILE* out, const Module& module) {
  const EntryPointsByAddress entryPoints(module);
  const CodeLineTexts texts{
      [&module](uint32_t index) {
        return index < module.constants.size() ? module.constants[index] : kUndefinedConstant;
      },
      [&entryPoints](uint32_t address) {
        return escapeText(entryPoints.firstNameAt(address).substr(0, kCalleeNameWidth));
      },
      true,
  };
  std::fprintf(out, "\ncode:\n");
  for (std::size_t address = 0; address < module.words.size(); ++address) {
    entryPoints.forEachAt(static_cast<uint32_t>(address), [out](const EntryPoint& entry) {
      putEscaped(out, entry.name);
      put(out, "\n");
    });
    put(out, formatCodeLine(static_cast<uint32_t>(address), module.words[address], texts));
  }
}

}  // namespace

bool dumpModule(std::FILE* out, const Module& module) {
  printCounts(out, module);
  printConstants(out, module);
  printEntryPoints(out, module);
  printCode(out, module);
  return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace solvane
