// The map from a compiled source's code words to the statements, labels and
// declarations they were emitted for, which `varno run` reports faults at.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scratch_folder.h"
#include "varno/load_program.h"

namespace solvane::varno {
namespace {

using Place = std::pair<int32_t, int64_t>;  // line, column

class StatementMapTest : public test::ScratchFolder {
 protected:
  std::vector<std::optional<Place>> placesOf(const std::string& source) {
    LoadedProgram loaded;
    std::string error;
    EXPECT_TRUE(loadProgram(write("s.varno", source), true, loaded, error)) << error;
    std::vector<std::optional<Place>> places;
    for (uint32_t address = 0; address < loaded.program.words.size(); ++address) {
      const auto at = loaded.statements->locate(address);
      places.push_back(at ? std::optional(Place{at->line, at->column}) : std::nullopt);
    }
    return places;
  }
};

TEST_F(StatementMapTest, EveryWordMapsToItsStatementOrDeclaration) {
  // The code, as the listing shows it:
  //   1 signature, 2 AllocateLocals (the $VAR statement's), 3 Jump over inner,
  //   4 inner's signature, 5-7 its $RETURN, 8 its implicit return,
  //   9-c the assignment, d-e the $IF's test, f-11 the $SAY, 12 the implicit return.
  const auto places = placesOf(
      "$FUNC outer(a) {\n"
      "  $VAR v;\n"
      "  $FUNC inner() {\n"
      "    $RETURN \"i\";\n"
      "  } inner;\n"
      "  v = a +# 1;\n"
      "  $IF (v) {\n"
      "    $SAY(v);\n"
      "  };\n"
      "} outer;\n");
  const Place outer{1, 1}, local{2, 3}, inner{3, 3}, innerReturn{4, 5}, assignment{6, 3},
      test{7, 3}, say{8, 5};
  const std::vector<std::optional<Place>> expected = {
      std::nullopt, outer, local,      inner,      inner,      innerReturn, innerReturn,
      innerReturn,  inner, assignment, assignment, assignment, assignment,  test,
      test,         say,   say,        say,        outer};
  EXPECT_EQ(places, expected);
}

TEST_F(StatementMapTest, LabelsHoldTheirTestsAndPublicDeclarationsStartAtTheirKeyword) {
  // 1 signature, 2 the switch value, 3-6 the $CASE's test, 7-9 the $SAY, a the
  // implicit return.
  const auto places = placesOf(
      "$PUBLIC $FUNC main() {\n"
      "  $SWITCH (\"a\") {\n"
      "    $CASE \"b\":\n"
      "      $SAY(\"no\");\n"
      "  } $ENDSWITCH;\n"
      "} main;\n");
  const Place main{1, 1}, switched{2, 3}, label{3, 5}, say{4, 7};
  ASSERT_EQ(places.size(), 11u);
  EXPECT_EQ(places[1], main);
  EXPECT_EQ(places[2], switched);
  for (const uint32_t address : {3u, 4u, 5u, 6u}) EXPECT_EQ(places[address], label) << address;
  for (const uint32_t address : {7u, 8u, 9u}) EXPECT_EQ(places[address], say) << address;
  EXPECT_EQ(places[10], main);
}

}  // namespace
}  // namespace solvane::varno
