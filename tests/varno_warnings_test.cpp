// The warnings of `varno check` and `varno build`, and `varno keys`, run as
// whole processes as a shell or a CI job runs them: the lines and their order,
// the flags, the exit statuses, the machine-readable forms, and the outputs
// that a build fails to write.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "process.h"
#include "scratch_folder.h"

namespace solvane::test {
namespace {

// Starts the real program for each scenario and compares its exit status and the text of its two
// output streams with literal expectations. The tests first write small sources with write(),
// whose returned path goes both into the arguments and into the expected lines. Those lines are
// put together as path, then kUnused or kCompare, then the flag in brackets, so a change to a
// message's wording or to kWarned's layout must be carried into these constants. Findings of a
// check are expected on standard output, those of a build on standard error.
ProcessResult varno(const std::vector<std::string>& args) {
  return runProcess(SOLVANE_VARNO_PATH, args);
}

// A file that cannot be opened gives the same empty string as an empty one, so a caller that must
// tell the two apart has to open the file itself. Binary mode keeps the bytes free of newline
// translation.
std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two warnings, out of the order in which they are found: the unused local is
// found at the end of its function.
const char* const kWarned =
    "$PUBLIC $FUNC f(hp) {\n"
    "  $VAR n;\n"
    "  $IF (hp < 10) {};\n"
    "} f;\n";
// Starts at the colon after the path and stops before the bracketed flag, since both vary by test.
// Column 8 is the 'n' in "  $VAR n;", counted from 1.
const std::string kUnused =
    ":2:8: warning: the local 'n' is never read; remove its $VAR, or use it";
const std::string kCompare =
    ":3:11: warning: '<' compares texts, not numbers: as texts, \"9\" is greater than \"10\"; "
    "write '<#' to compare numbers";

using VarnoWarnings = ScratchFolder;

TEST_F(VarnoWarnings, CheckPrintsEachFilesErrorOrElseItsWarningsInOrder) {
  const std::string warned = write("warned.varno", kWarned);
  // An error hides every warning of its file.
  const std::string broken =
      write("broken.varno", "$PUBLIC $FUNC g() {\n  $VAR n;\n  nothing();\n} g;\n");
  // The broken file also has an unused 'n' at 2:8, yet only its error line is expected. The error
  // alone brings the status to 1.
  const ProcessResult result = varno({"check", warned, broken});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, warned + kUnused + " [-Wunused-variable]\n" + warned + kCompare +
                            " [-Wstring-compare]\n" + broken +
                            ":3:3: error: Undefined name 'nothing' at start of statement\n");

  const ProcessResult alone = varno({"check", warned});
  EXPECT_EQ(alone.status, 0) << "warnings alone do not fail the run";
}

TEST_F(VarnoWarnings, FlagsChooseTheWarningsAndTheOnesThatFail) {
  const std::string warned = write("warned.varno", kWarned);
  struct FlagCase {
    std::vector<std::string> flags;
    int status;
    std::string out;
  };
  // Raising a warning changes two parts of its line: "warning" becomes "error", and the tag
  // becomes -Werror=name, even when the flag was a bare -Werror. For string-compare the expected
  // text keeps kCompare only from ", not numbers" on and puts a new beginning before it. With -w
  // nothing is left for -Werror to raise, so the status stays 0.
  const std::vector<FlagCase> cases = {
      {{"-w"}, 0, ""},
      {{"-Wno-unused-variable"}, 0, warned + kCompare + " [-Wstring-compare]\n"},
      {{"-Werror=string-compare"},
       1,
       warned + kUnused + " [-Wunused-variable]\n" + warned + ":3:11: error: '<' compares texts" +
           kCompare.substr(kCompare.find(", not numbers")) + " [-Werror=string-compare]\n"},
      {{"-Werror", "-Wno-string-compare"},
       1,
       warned + ":2:8: error: the local 'n' is never read; remove its $VAR, or use it "
                "[-Werror=unused-variable]\n"},
      {{"-Werror", "-w"}, 0, ""},
  };
  for (const FlagCase& c : cases) {
    std::vector<std::string> args = {"check"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    args.push_back(warned);
    const ProcessResult result = varno(args);
    // The first flag labels a failure, so every case needs at least one.
    EXPECT_EQ(result.status, c.status) << c.flags[0];
    EXPECT_EQ(result.out, c.out) << c.flags[0];
  }
  // A bad flag gives status 2, apart from the 1 of a run whose findings fail it, and its message
  // goes to standard error.
  const ProcessResult unknown = varno({"check", "-Wspelling", warned});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown warning 'spelling'"), std::string::npos) << unknown.err;
}

TEST_F(VarnoWarnings, JsonAndSarifCarryTheSeverityAndTheRule) {
  const std::string warned = write("warned.varno", kWarned);
  const ProcessResult json = varno({"check", "--format=json", warned});
  // The output holds one object per line, so only the text before the first newline is parsed; two
  // objects together would not be one valid document.
  const nlohmann::json first = nlohmann::json::parse(json.out.substr(0, json.out.find('\n')));
  EXPECT_EQ(first["severity"], "warning");
  EXPECT_EQ(first["rule"], "unused-variable");
  EXPECT_EQ(first["line"], 2);
  EXPECT_EQ(first["column"], 8);

  const ProcessResult sarif = varno({"check", "--format=sarif", "-Werror=string-compare", warned});
  const nlohmann::json run = nlohmann::json::parse(sarif.out)["runs"][0];
  // Stops the test on a wrong count, because the indexing below needs both results to exist.
  ASSERT_EQ(run["results"].size(), 2u);
  for (const nlohmann::json& result : run["results"]) {
    // ruleIndex is a position in the driver's rule array, so the rule found there must have the
    // same id as the result.
    const nlohmann::json& rule = run["tool"]["driver"]["rules"][result["ruleIndex"].get<int>()];
    EXPECT_EQ(rule["id"], result["ruleId"]);
  }
  EXPECT_EQ(run["results"][0]["ruleId"], "unused-variable");
  EXPECT_EQ(run["results"][0]["level"], "warning");
  EXPECT_EQ(run["results"][1]["ruleId"], "string-compare");
  EXPECT_EQ(run["results"][1]["level"], "error");
}

// unset-key looks at every file of a check; a build sees one and never reports it.
TEST_F(VarnoWarnings, UnsetKeyIsFoundAcrossTheFilesOfACheck) {
  // The two keys differ by one letter, and only "milQuest" is set by the other file. Column 54 is
  // the opening quote of "millQuest".
  const std::string reader = write("reader.varno",
                                   "$PUBLIC $FUNC r() {\n  $SAY($GET_GLOBAL_ASL(\"milQuest\") + "
                                   "$GET_GLOBAL_ASL(\"millQuest\"));\n"
                                   "} r;\n");
  const std::string setter =
      write("setter.varno", "$PUBLIC $FUNC s() {\n  $SET_GLOBAL_ASL(\"milQuest\", \"1\");\n} s;\n");
  const ProcessResult both = varno({"check", "-Wall", reader, setter});
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(both.out, reader +
                          ":2:54: warning: the state key \"millQuest\" of the GLOBAL store is read "
                          "here, but no file of the run sets it; check its spelling, or set it "
                          "with $SET_GLOBAL_ASL [-Wunset-key]\n");
  // Taken alone, this file sets neither key, so the empty error stream shows that the build leaves
  // both unreported even with -Wall.
  const ProcessResult build = varno({"build", "-Wall", reader, "-o", at("reader.mod")});
  EXPECT_EQ(build.status, 0);
  EXPECT_EQ(build.err, "");
}

TEST_F(VarnoWarnings, BuildPrintsWarningsAndWritesNothingWhenOneIsAnError) {
  const std::string warned = write("warned.varno", kWarned);
  // An earlier output must be in place so that the failing build below has something it could
  // overwrite.
  write("old.mod", "old module");
  const ProcessResult built = varno({"build", warned, "-o", at("new.mod")});
  EXPECT_EQ(built.status, 0);
  EXPECT_EQ(built.out, "");
  EXPECT_EQ(built.err, warned + kUnused + " [-Wunused-variable]\n" + warned + kCompare +
                           " [-Wstring-compare]\n");
  EXPECT_FALSE(contentsOf(at("new.mod")).empty());

  const ProcessResult failed =
      varno({"build", "-Werror", warned, "-o", at("old.mod"), "--listing", at("old.lst")});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("[-Werror=unused-variable]"), std::string::npos) << failed.err;
  EXPECT_EQ(contentsOf(at("old.mod")), "old module");
  // Tests that the listing was not created at all; contentsOf() would return the same for an empty
  // listing.
  EXPECT_FALSE(std::ifstream(at("old.lst")).good());
}

TEST_F(VarnoWarnings, KeysListsEveryUseOfEveryKey) {
  const std::string quest = write("quest.varno",
                                  "$PUBLIC $FUNC q() {\n"
                                  "  $SET_PARTY_ASL(\"rats\", \"0\");\n"
                                  "  $IF ($GET_PARTY_ASL(\"rats\") == \"3\") {\n"
                                  "    $DELETE_PARTY_ASL(\"rats\");\n"
                                  "  };\n"
                                  "  $SAY($GET_GLOBAL_ASL(\"mill\"));\n"
                                  "} q;\n");
  const ProcessResult table = varno({"keys", quest});
  EXPECT_EQ(table.status, 0);
  // The GLOBAL key comes first although its use is last in the source, while the uses of "rats"
  // keep source order. The "!" stands on "mill", which is read but never set, and takes the place
  // of a padding space.
  EXPECT_EQ(table.out, "GLOBAL  \"mill\"!  read    " + quest + ":6:24\n" +
                           "PARTY   \"rats\"   set     " + quest + ":2:18\n" +
                           "PARTY   \"rats\"   read    " + quest + ":3:23\n" +
                           "PARTY   \"rats\"   delete  " + quest + ":4:23\n");
  // The four uses fold into one entry per key, each with a list per kind of use. A kind without
  // uses is still present as an empty array.
  const nlohmann::json json = nlohmann::json::parse(varno({"keys", "--json", quest}).out);
  ASSERT_EQ(json.size(), 2u);
  EXPECT_EQ(json[1]["store"], "PARTY");
  EXPECT_EQ(json[1]["key"], "rats");
  EXPECT_EQ(json[1]["delete"][0]["line"], 4);
  EXPECT_EQ(json[0]["set"], nlohmann::json::array());
}

}  // namespace
}  // namespace solvane::test
