// The index of a scope's long list: the newest entry of each interned name.
#include "program/name_index.h"

#include <gtest/gtest.h>

#include "program/name_table.h"

namespace solvane {
namespace {

struct Named {
  CountedText name;
  int serial;
};

TEST(NameIndex, KeepsTheNewestEntryOfEachName) {
  NameTable names;
  const CountedText x = names.intern("x");
  const CountedText y = names.intern("y");
  Named older{x, 1}, newer{x, 2}, oldest{x, 0}, other{y, 3};
  NameIndex<Named> index;
  EXPECT_EQ(index.find(x), nullptr);
  index.addNewest(older);
  index.addNewest(newer);
  index.addOldest(oldest);
  index.addOldest(other);
  EXPECT_EQ(index.find(x), &newer);
  EXPECT_EQ(index.find(y), &other);
  EXPECT_EQ(index.find(names.intern("z")), nullptr);
}

}  // namespace
}  // namespace solvane
