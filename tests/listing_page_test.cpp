// docs/listing.md against the tables it explains: every row of its tables of
// opcodes and sub-ops names what the listing shows for them, and every name
// that the opcode and sub-op tables hold has a row, so that the page cannot
// fall behind the listing.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "output/mnemonics.h"
#include "program/code_words.h"

namespace solvane {
namespace {

// A table row's cells; "\|" is a bar inside a cell.
std::vector<std::string> cellsOf(std::string row) {
  std::vector<std::string> cells;
  std::string cell;
  for (std::size_t at = 1; at < row.size(); ++at) {
    if (row[at] == '\\' && at + 1 < row.size() && row[at + 1] == '|') {
      cell += row[++at];
    } else if (row[at] == '|') {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell += row[at];
    }
  }
  return cells;
}

// The texts between backquotes in a cell.
std::vector<std::string> quotedIn(const std::string& cell) {
  std::vector<std::string> names;
  for (std::size_t open = cell.find('`'); open != std::string::npos;) {
    const std::size_t close = cell.find('`', open + 1);
    names.push_back(cell.substr(open + 1, close - open - 1));
    open = cell.find('`', close + 1);
  }
  return names;
}

// The hexadecimal numbers of a cell such as "00d, 0bc".
std::vector<uint32_t> numbersIn(const std::string& cell) {
  std::vector<uint32_t> numbers;
  std::istringstream in(cell);
  std::string part;
  while (std::getline(in, part, ',')) numbers.push_back(std::stoul(part, nullptr, 16));
  return numbers;
}

struct PageRows {
  std::vector<std::vector<std::string>> opcodes;
  std::vector<std::vector<std::string>> subOps;
};

// The rows of the two tables, told apart by their first header cells.
PageRows readPage() {
  std::ifstream page(SOLVANE_SOURCE_DIR "/docs/listing.md");
  EXPECT_TRUE(page) << "docs/listing.md cannot be read";
  PageRows rows;
  std::vector<std::vector<std::string>>* table = nullptr;
  for (std::string line; std::getline(page, line);) {
    if (!line.starts_with("|")) {
      table = nullptr;
    } else if (line.starts_with("| Opcode |")) {
      table = &rows.opcodes;
    } else if (line.starts_with("| Sub-op |")) {
      table = &rows.subOps;
    } else if (table != nullptr && !line.starts_with("|---")) {
      table->push_back(cellsOf(line));
    }
  }
  return rows;
}

TEST(ListingPageTest, NamesEveryOpcodeAsTheListingShowsIt) {
  std::set<std::string> explained;
  for (const std::vector<std::string>& row : readPage().opcodes) {
    ASSERT_GE(row.size(), 2u);
    const std::vector<std::string> names = quotedIn(row[1]);
    if (names.empty()) continue;  // the Operate row, named by its sub-op
    ASSERT_EQ(names.size(), 1u) << row[1];
    explained.insert(names[0]);
    if (row[0].find("any other") != std::string::npos) continue;
    EXPECT_EQ(opcodeMnemonic(numbersIn(row[0]).at(0)), names[0]) << row[0];
  }
  for (uint32_t opcode = 0; opcode < 256; ++opcode) {
    if (opcode == kOperate) continue;
    EXPECT_TRUE(explained.count(std::string(opcodeMnemonic(opcode)))) << opcodeMnemonic(opcode);
  }
}

TEST(ListingPageTest, NamesEverySubOpOfTheTablesAsTheListingShowsIt) {
  std::set<std::string> explained;
  for (const std::vector<std::string>& row : readPage().subOps) {
    ASSERT_GE(row.size(), 2u);
    const std::vector<uint32_t> subOps = numbersIn(row[0]);
    const std::vector<std::string> names = quotedIn(row[1]);
    ASSERT_EQ(subOps.size(), names.size()) << row[0] << " | " << row[1];
    for (std::size_t i = 0; i < subOps.size(); ++i) {
      EXPECT_EQ(operateName(subOps[i]), names[i]) << row[0];
      explained.insert(names[i]);
    }
  }
  for (const SubOpName& row : subOpNames()) {
    EXPECT_TRUE(explained.count(row.name)) << row.name << " has no row on the page";
  }
}

}  // namespace
}  // namespace solvane
