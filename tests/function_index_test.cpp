// The FunctionIndex of a scope tree: user functions by the address of their
// first word, one per address, the first of the scope walk where several claim
// one, and nothing for the addresses that no function starts at. Which entries
// count as user functions the listing's tests show.
#include "output/function_index.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "hand_program.h"

namespace solvane {
namespace {

class FunctionIndexTest : public HandAssembledProgram {
 protected:
  // Every entry as (address, name), in the index's order.
  static std::vector<std::pair<uint32_t, std::string>> entriesOf(const FunctionIndex& index) {
    std::vector<std::pair<uint32_t, std::string>> entries;
    for (const FunctionIndex::Entry& entry : index.entries()) {
      entries.emplace_back(addressOf(entry), std::string(nameOf(entry)));
    }
    return entries;
  }
};

TEST_F(FunctionIndexTest, EntriesRunByAddressWhateverTheOrderOfDeclaration) {
  // The walk meets them newest first and scope by scope: 40, 30, 10, then 20.
  Dictionary& a = function(root(), "a", 10);
  function(a, "inner", 20);
  function(root(), "b", 30);
  function(root(), "c", 40);

  const FunctionIndex index(root());
  EXPECT_EQ(entriesOf(index), (std::vector<std::pair<uint32_t, std::string>>{
                                  {10, "a"}, {20, "inner"}, {30, "b"}, {40, "c"}}));
  EXPECT_EQ(index.nameAt(20), "inner");
  EXPECT_EQ(index.nameAt(40), "c");
  for (uint32_t address : {0u, 9u, 11u, 35u, 41u, 0xFFFFFFu}) {
    EXPECT_EQ(index.nameAt(address), "") << address;
  }
}

TEST_F(FunctionIndexTest, OfFunctionsAtOneAddressTheWalksFirstStays) {
  // The newest of a scope comes first, and a scope before its children.
  function(root(), "older", 5);
  Dictionary& newer = function(root(), "newer", 5);
  function(newer, "child", 5);
  function(newer, "alone", 6);

  const FunctionIndex index(root());
  EXPECT_EQ(entriesOf(index),
            (std::vector<std::pair<uint32_t, std::string>>{{5, "newer"}, {6, "alone"}}));
  EXPECT_EQ(index.nameAt(5), "newer");
}

TEST_F(FunctionIndexTest, EmptyTreeHasNoEntries) {
  const FunctionIndex index(root());
  EXPECT_TRUE(index.entries().empty());
  EXPECT_EQ(index.nameAt(0), "");
}

}  // namespace
}  // namespace solvane
