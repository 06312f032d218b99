// The keyword index: each keyword found at its row by one probe, however the
// keywords collide in its table, and every other name found as none.
#include "lexer/keyword_index.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace solvane {
namespace {

struct Row {
  std::string_view keyword;
  int payload;
};

constexpr Row kStatements[] = {{"$VAR", 0},   {"$FUNC", 1},     {"$PUBLIC", 2}, {"$BREAK", 3},
                               {"$WHILE", 4}, {"$CONTINUE", 5}, {"$SWITCH", 6}, {"$RETURN", 7},
                               {"$IF", 8},    {"$RESPOND", 9}};

// Built at compile time, as the parser's table is.
constexpr KeywordIndex kIndex{kStatements, &Row::keyword};

TEST(KeywordIndex, FindsEachKeywordAtItsRow) {
  for (const Row& row : kStatements)
    EXPECT_EQ(kIndex.find(row.keyword), row.payload) << row.keyword;
  static_assert(kIndex.find("$WHILE") == 4);
}

TEST(KeywordIndex, FindsNoOtherName) {
  for (const std::string_view name :
       {"", "$", "$V", "$VA", "$VARS", "VAR", "$var", "$Var", "$IF ", "$IFF", "$RESPONSE", "$SAY",
        "$WHILF", "xVAR", "$RETURM", "while", "true", "$ELSE", "$CASE"}) {
    EXPECT_EQ(kIndex.find(name), KeywordIndex::kNone) << '"' << name << '"';
  }
}

// Keywords of one length with one last byte all want the same slot; those of
// the last slots wrap round to the first.
TEST(KeywordIndex, KeywordsThatCollideAreAllFound) {
  std::vector<Row> rows;
  const std::vector<std::string_view> keywords = {"aX", "bX", "cX", "dX",        "eX",       "fX",
                                                  "x",  "y",  "z",  "~~~~~~~~~", "!~~~~~~~~"};
  for (int row = 0; row < static_cast<int>(keywords.size()); ++row) {
    rows.push_back({keywords[row], row});
  }
  const KeywordIndex index(rows, &Row::keyword);
  for (const Row& row : rows) EXPECT_EQ(index.find(row.keyword), row.payload) << row.keyword;
  for (const std::string_view name : {"gX", "Xa", "aY", "X", "w", "#~~~~~~~~", "~~~~~~~~"}) {
    EXPECT_EQ(index.find(name), KeywordIndex::kNone) << name;
  }
}

TEST(KeywordIndex, AFullTableStillEndsEverySearch) {
  static constexpr std::string_view kNames[KeywordIndex::kMaxKeywords] = {
      "a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "b0",
      "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "c0", "c1",
      "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "d0", "d1"};
  std::vector<Row> rows;
  for (int row = 0; row < static_cast<int>(KeywordIndex::kMaxKeywords); ++row) {
    rows.push_back({kNames[row], row});
  }
  const KeywordIndex index(rows, &Row::keyword);
  for (const Row& row : rows) EXPECT_EQ(index.find(row.keyword), row.payload);
  EXPECT_EQ(index.find("d2"), KeywordIndex::kNone);
  EXPECT_EQ(index.find("e0"), KeywordIndex::kNone);
}

}  // namespace
}  // namespace solvane
