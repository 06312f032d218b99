/*
 * Checks the system function table as plain data, then the two searches over it. The data tests
 * pin the row count, value ranges, row positions and type columns, so an edit to the table that
 * shifts or retypes a row shows up here. The search tests compare addresses with rows of the
 * table, so both searches must return pointers into the storage that catalogue() views. The last
 * test keeps the numbers in the table apart from those the compiler emits on its own.
 */
#include "program/catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "program/code_words.h"

namespace solvane {
namespace {

std::string nameOf(const SystemFunction& row) {
  return row.name;
}

// Names come back in table order, so a comparison with a list checks order as well as content. The
// predicate is a plain function pointer, which only a lambda without captures converts to.
std::vector<std::string> namesWhere(bool (*select)(const SystemFunction&)) {
  std::vector<std::string> names;
  for (const SystemFunction& row : catalogue()) {
    if (select(row)) names.push_back(nameOf(row));
  }
  return names;
}

TEST(Catalogue, HasDistinctNamesAndSubOps) {
  const auto rows = catalogue();
  ASSERT_EQ(rows.size(), 303u);
  ASSERT_EQ(kCatalogueSize, 303u);
  std::set<std::string> names;
  std::set<int32_t> subOps;
  std::size_t longest = 0;
  for (const SystemFunction& row : rows) {
    // The bounded scan returns the full array size when no NUL is found, so the assertion below
    // stops the test before any code reads the name as a C string.
    const std::size_t length = strnlen(row.name, sizeof row.name);
    ASSERT_LT(length, sizeof row.name) << "unterminated name";
    EXPECT_EQ(row.name[0], '$') << row.name;
    // insert() reports false in second for a value already present, which is how a duplicate name
    // or subOp is caught.
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_TRUE(subOps.insert(row.subOp).second) << row.name;
    // The range 4 to 405 has 402 values for 303 distinct subOps, so 99 numbers in it belong to no
    // row.
    EXPECT_GE(row.subOp, 4) << row.name;
    EXPECT_LE(row.subOp, 405) << row.name;
    EXPECT_GE(row.parameterCount, 0) << row.name;
    EXPECT_LE(row.parameterCount, 5) << row.name;
    longest = std::max(longest, length);
  }
  EXPECT_EQ(longest, 26u);
  // The set is ordered, so its first and last elements are the smallest and largest subOp. Both
  // ends must be in use, not merely respected as bounds.
  EXPECT_EQ(*subOps.begin(), 4);
  EXPECT_EQ(*subOps.rbegin(), 405);
}

TEST(Catalogue, RowsNamedInTheTable) {
  struct Case {
    std::size_t index;
    const char* name;
    int32_t parameterCount;
    int32_t subOp;
  };
  const Case cases[] = {
      {0, "$LISTEN", 0, 4},
      {3, "$PLUS", 2, 189},
      {12, "$SAY", 1, 7},
      {14, "$LISTENTEXT", 0, 5},
      {16, "$GREP", 2, 15},
      {20, "$NOT", 1, 23},
      {120, "$GET_CHAR_MAGICUSERLVL", 1, 116},
      {128, "$SET_CHAR_CLERICPREVLVL", 1, 117},
      {129, "$GET_CHAR_FIGHTERPREVLVL", 1, 118},
      {180, "$Myself", 0, 170},
      {185, "$Item", 0, 336},
      {186, "$Spell", 0, 371},
      {221, "$NEAREST_TO", 1, 276},
      {255, "$InvokeSpellOnTargetAs", 3, 328},
      {264, "$GET_ITEM_SA", 2, 337},
      {291, "$IsLineOfSight", 5, 390},
      {299, "$DAT_Baseclass_Level", 2, 405},
      {302, "$GET_SPELL_NAME", 1, 380},
  };
  const auto rows = catalogue();
  for (const Case& c : cases) {
    // The index is not checked here; the highest one listed, 302, needs all 303 rows.
    const SystemFunction& row = rows[c.index];
    EXPECT_STREQ(row.name, c.name) << "row " << c.index;
    EXPECT_EQ(row.parameterCount, c.parameterCount) << c.name;
    EXPECT_EQ(row.subOp, c.subOp) << c.name;
  }
}

TEST(Catalogue, ParameterCounts) {
  EXPECT_EQ(namesWhere([](const SystemFunction& row) { return row.parameterCount == 0; }).size(),
            30u);
  EXPECT_EQ(namesWhere([](const SystemFunction& row) { return row.parameterCount == 5; }),
            std::vector<std::string>{"$IsLineOfSight"});
}

TEST(Catalogue, TypeColumns) {
  EXPECT_EQ(
      namesWhere([](const SystemFunction& row) { return row.returnType == kTypeActor; }).size(),
      10u);
  EXPECT_EQ(namesWhere([](const SystemFunction& row) {
              return row.parameterTypes[0] == kTypeActor;
            }).size(),
            50u);
  EXPECT_EQ(
      namesWhere([](const SystemFunction& row) { return row.parameterTypes[2] == kTypeActor; }),
      std::vector<std::string>{"$InvokeSpellOnTargetAs"});
  EXPECT_EQ(namesWhere([](const SystemFunction& row) { return row.returnType == kTypeItem; }),
            std::vector<std::string>{"$Item"});
  EXPECT_EQ(
      namesWhere([](const SystemFunction& row) { return row.parameterTypes[0] == kTypeItem; }),
      std::vector<std::string>{"$GET_ITEM_SA"});
  EXPECT_EQ(namesWhere([](const SystemFunction& row) { return row.returnType == kTypeUnnamed; }),
            std::vector<std::string>{"$Spell"});
  // The extra parentheses keep the preprocessor from splitting the list at its commas into more
  // macro arguments.
  EXPECT_EQ(
      namesWhere([](const SystemFunction& row) { return row.parameterTypes[0] == kTypeUnnamed; }),
      (std::vector<std::string>{"$GET_SPELL_Level", "$GET_SPELL_CanBeDispelled",
                                "$GET_SPELL_NAME"}));
  // Only the first and third positions are ever typed, and only within the count.
  EXPECT_EQ(
      namesWhere([](const SystemFunction& row) {
        for (int i = 0; i < 5; ++i) {
          const bool typedPosition = i == 0 || i == 2;
          // An untyped or unused position must hold kTypeString. With a parameterCount of 2,
          // position 0 may have another type, but position 2 may not, since 2 >= 2.
          if (row.parameterTypes[i] != kTypeString && (!typedPosition || i >= row.parameterCount)) {
            return true;
          }
        }
        // Rows that break a rule are selected, so the expected list is empty and a failure prints
        // the offending names. kTypeUnnamed serves as the highest return type allowed.
        return row.returnType > kTypeUnnamed;
      }),
      std::vector<std::string>{});
  const SystemFunction* nearest = findSystemFunction("$NEAREST_TO");
  ASSERT_NE(nearest, nullptr);
  EXPECT_EQ(nearest->returnType, kTypeActor);
  EXPECT_EQ(nearest->parameterTypes[0], kTypeActor);
  const SystemFunction* invoke = findSystemFunction("$InvokeSpellOnTargetAs");
  ASSERT_NE(invoke, nullptr);
  EXPECT_EQ(invoke->parameterTypes[1], kTypeString);
}

TEST(Catalogue, SearchByNameIsExact) {
  const auto rows = catalogue();
  EXPECT_EQ(findSystemFunction("$SAY"), &rows[12]);
  // Near misses of one real name: other case, missing or misplaced prefix, one character more or
  // less, and added spaces.
  for (const char* name :
       {"$say", "$Say", "SAY", "$SAYX", "$SA", "$SAY ", "", "$", "SAY$", " $SAY"}) {
    EXPECT_EQ(findSystemFunction(name), nullptr) << name;
  }
  for (const SystemFunction& row : rows) EXPECT_EQ(findSystemFunction(row.name), &row);
}

TEST(Catalogue, SearchBySubOp) {
  const auto rows = catalogue();
  EXPECT_EQ(findSystemFunctionBySubOp(7), &rows[12]);
  EXPECT_EQ(findSystemFunctionBySubOp(23), &rows[20]);
  for (const SystemFunction& row : rows) {
    // The cast loses nothing, as no subOp in the table is negative.
    EXPECT_EQ(findSystemFunctionBySubOp(static_cast<uint32_t>(row.subOp)), &row);
  }
  // Covers numbers below the first subOp, gaps inside the range (17, 216, 334), the first number
  // past the end, and the largest 24-bit operand.
  for (uint32_t subOp : {0u, 1u, 2u, 3u, 17u, 216u, 334u, 406u, 0xFFFFFFu}) {
    EXPECT_EQ(findSystemFunctionBySubOp(subOp), nullptr) << subOp;
  }
}

// The words the compiler emits on its own must never be taken for a system
// function, by the engine or by the listing.
TEST(Catalogue, NoRowSharesASubOpWithTheCompilersOwnWords) {
  const uint32_t operators[] = {172, 173, 174, 175, 176, 13, 14,  188, 187, 179, 9,  180,
                                181, 182, 31,  183, 184, 12, 157, 11,  10,  185, 186};
  for (uint32_t subOp : operators) EXPECT_EQ(findSystemFunctionBySubOp(subOp), nullptr) << subOp;
  // These constants are whole words, so operandOf() strips the opcode first: 0x0600014E gives 334.
  for (uint32_t word : {kHeaderWord, kPopWord, kDupWord, kSwapWord, kPreCallWord, kNumericWord,
                        kNegateWord, kStringEqualWord}) {
    EXPECT_EQ(findSystemFunctionBySubOp(operandOf(word)), nullptr) << std::hex << word;
  }
  // Only the numbers must differ. The name $PLUS occurs in both tables, with subOp 12 here and 189
  // in the catalogue.
  for (const SubOpName& row : subOpNames()) {
    EXPECT_EQ(findSystemFunctionBySubOp(static_cast<uint32_t>(row.subOp)), nullptr) << row.name;
  }
  struct Shared {
    uint32_t word;
    const char* name;
  };
  // The exceptions: words the compiler has constants for that do stand for catalogue rows. Their
  // operands must match the table, such as 7 for $SAY.
  for (const Shared& s : {Shared{kListenTextWord, "$LISTENTEXT"}, Shared{kSayWord, "$SAY"},
                          Shared{kGrepWord, "$GREP"}, Shared{kNotWord, "$NOT"}}) {
    const SystemFunction* row = findSystemFunctionBySubOp(operandOf(s.word));
    ASSERT_NE(row, nullptr) << s.name;
    EXPECT_STREQ(row->name, s.name);
  }
}

}  // namespace
}  // namespace solvane
