// The forms of a reported error: gcc's line with its notes, a JSON object per
// line, and a SARIF log; and the options that choose them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "varno/diagnostic_format.h"

namespace solvane::test {
namespace {

using nlohmann::json;

using varno::ReportChain;

const varno::SourceDiagnostic kChained{
    "scripts/shop.varno",
    {"Not enough parameters",
     {3, 9, 10},
     {{{3, 3, 7}, "in the arguments of `$SAY`"}, {{1, 7, 11}, "in function `shop`"}},
     {"Called from compileFunctionCall", "%Called from compileSwitchStatement"}}};

TEST(TextForm, IsOneLineAndTheNotesFollowWithTheChain) {
  EXPECT_EQ(varno::formatText(kChained, ReportChain::kNone),
            "scripts/shop.varno:3:9: error: Not enough parameters\n");
  EXPECT_EQ(varno::formatText(kChained, ReportChain::kConstructs),
            "scripts/shop.varno:3:9: error: Not enough parameters\n"
            "scripts/shop.varno:3:3: note: in the arguments of `$SAY`\n"
            "scripts/shop.varno:1:7: note: in function `shop`\n");
  EXPECT_EQ(varno::formatText(kChained, ReportChain::kCompiler),
            "scripts/shop.varno:3:9: error: Not enough parameters\n"
            "scripts/shop.varno:3:9: note: Called from compileFunctionCall\n"
            "scripts/shop.varno:3:9: note: %Called from compileSwitchStatement\n");
}

TEST(TextForm, WritesControlCharactersAsEscapes) {
  const varno::SourceDiagnostic error{
      "a.varno", {"Statement starts badly: 'a\nb\t\x01\x7f'", {1, 2, 3}, {}, {}}};
  EXPECT_EQ(varno::formatText(error, ReportChain::kNone),
            "a.varno:1:2: error: Statement starts badly: 'a\\nb\\t\\x01\\x7F'\n");
}

// A file may be named with any byte but '/' and NUL; its line stays one line,
// an error's and a warning's alike.
TEST(TextForm, WritesControlCharactersOfTheFileNameAsEscapes) {
  const std::string file = "new\nline\t\x1b[1m.varno";
  const varno::SourceDiagnostic error{file, {"Not enough parameters", {1, 2, 3}, {}, {}}};
  EXPECT_EQ(varno::formatText(error, ReportChain::kNone),
            "new\\nline\\t\\x1B[1m.varno:1:2: error: Not enough parameters\n");
  const warnings::Warning warning{warnings::WarningKind::UnusedVariable, {2, 8, 9}, "never read", {}};
  EXPECT_EQ(varno::formatText({file, warning, false}),
            "new\\nline\\t\\x1B[1m.varno:2:8: warning: never read [-Wunused-variable]\n");
}

TEST(JsonForm, IsOneObjectOnOneLine) {
  const std::string line = varno::formatJsonLine(kChained);
  ASSERT_EQ(line.find('\n'), line.size() - 1);
  const json object = json::parse(line);
  EXPECT_EQ(object, (json{{"file", "scripts/shop.varno"},
                          {"line", 3},
                          {"column", 9},
                          {"endColumn", 10},
                          {"severity", "error"},
                          {"message", "Not enough parameters"},
                          {"notes",
                           {{{"line", 3}, {"column", 3}, {"message", "in the arguments of `$SAY`"}},
                            {{"line", 1}, {"column", 7}, {"message", "in function `shop`"}}}}}));
}

TEST(JsonForm, ReplacesBytesThatAreNoUtf8) {
  const varno::SourceDiagnostic error{"a.varno",
                                      {"Undefined name '\xE9t\xE9' at start", {}, {}, {}}};
  EXPECT_EQ(json::parse(varno::formatJsonLine(error))["message"],
            "Undefined name '\xEF\xBF\xBDt\xEF\xBF\xBD' at start");
}

TEST(SarifForm, HoldsTheRunTheResultsAndTheirRegions) {
  const varno::SourceDiagnostic absolute{"/srv/game/my scripts/a.varno",
                                         {"Expected ending block name - a", {7, 3, 8}, {}, {}}};
  const std::vector<varno::SourceDiagnostic> errors = {kChained, absolute};
  const json log = json::parse(varno::formatSarif(errors));
  EXPECT_EQ(log["version"], "2.1.0");
  EXPECT_TRUE(log["$schema"].get<std::string>().ends_with("sarif-2.1.0.json"));
  ASSERT_EQ(log["runs"].size(), 1u);
  const json& run = log["runs"][0];
  EXPECT_EQ(run["tool"]["driver"]["name"], "varno");
  EXPECT_EQ(run["tool"]["driver"]["version"], SOLVANE_VERSION);
  ASSERT_EQ(run["results"].size(), 2u);

  const json& first = run["results"][0];
  EXPECT_EQ(first["ruleId"], run["tool"]["driver"]["rules"][0]["id"]);
  EXPECT_EQ(first["level"], "error");
  EXPECT_EQ(first["message"]["text"], "Not enough parameters");
  const json& location = first["locations"][0]["physicalLocation"];
  EXPECT_EQ(location["artifactLocation"]["uri"], "scripts/shop.varno");
  EXPECT_EQ(location["region"], (json{{"startLine", 3}, {"startColumn", 9}, {"endColumn", 10}}));
  ASSERT_EQ(first["relatedLocations"].size(), 2u);
  const json& note = first["relatedLocations"][1];
  EXPECT_EQ(note["message"]["text"], "in function `shop`");
  EXPECT_EQ(note["physicalLocation"]["region"],
            (json{{"startLine", 1}, {"startColumn", 7}, {"endColumn", 11}}));

  const json& second = run["results"][1];
  EXPECT_EQ(second["locations"][0]["physicalLocation"]["artifactLocation"]["uri"],
            "file:///srv/game/my%20scripts/a.varno");
  EXPECT_FALSE(second.contains("relatedLocations"));
}

TEST(SarifForm, OfNoErrorsHasAnEmptyRun) {
  const json log = json::parse(varno::formatSarif({}));
  EXPECT_EQ(log["runs"][0]["results"], json::array());
  EXPECT_FALSE(log["runs"][0].contains("invocations"));
}

// A source that could not be read has no result; its run did not succeed, and
// says why in a notification of the invocation.
TEST(SarifForm, ReportsSourcesThatCouldNotBeReadAsNotifications) {
  const std::vector<varno::UnreadableSource> unreadable = {
      {"gone.varno", "No such file or directory"}, {"/srv/locked.varno", "Permission denied"}};
  const std::vector<varno::SourceDiagnostic> errors = {kChained};
  const json log = json::parse(varno::formatSarif(errors, {}, unreadable));
  const json& run = log["runs"][0];
  EXPECT_EQ(run["results"].size(), 1u);
  ASSERT_EQ(run["invocations"].size(), 1u);
  const json& invocation = run["invocations"][0];
  EXPECT_EQ(invocation["executionSuccessful"], false);
  const json& notifications = invocation["toolExecutionNotifications"];
  ASSERT_EQ(notifications.size(), 2u);
  EXPECT_EQ(notifications[0]["level"], "error");
  EXPECT_EQ(notifications[0]["message"]["text"],
            "cannot read 'gone.varno': No such file or directory");
  EXPECT_EQ(notifications[0]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"],
            "gone.varno");
  EXPECT_EQ(notifications[1]["message"]["text"],
            "cannot read '/srv/locked.varno': Permission denied");
  EXPECT_EQ(notifications[1]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"],
            "file:///srv/locked.varno");
}

struct OptionCase {
  std::vector<std::string> args;
  bool taken;
  varno::ReportFormat format;
  ReportChain chain;
  std::string problem;
  int maxErrors = 20;
};

class ReportOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(ReportOptions, AreTakenWithTheirValues) {
  const OptionCase& c = GetParam();
  std::vector<std::string> storage = c.args;
  std::vector<char*> args;
  for (std::string& arg : storage) args.push_back(arg.data());
  std::size_t index = 0;
  varno::ReportOptions options;
  std::string problem;
  EXPECT_EQ(varno::takeReportOption(args, index, options, problem), c.taken);
  EXPECT_EQ(options.format, c.format);
  EXPECT_EQ(options.chain, c.chain);
  EXPECT_EQ(options.maxErrors, c.maxErrors);
  EXPECT_EQ(problem, c.problem);
  if (c.taken && c.problem.empty()) {
    EXPECT_EQ(index, args.size() - 1);
  }
}

using varno::ReportFormat;

INSTANTIATE_TEST_SUITE_P(
    Arguments, ReportOptions,
    testing::Values(
        OptionCase{{"--chain"}, true, ReportFormat::kText, ReportChain::kConstructs, ""},
        OptionCase{{"--chain=compiler"}, true, ReportFormat::kText, ReportChain::kCompiler, ""},
        OptionCase{{"--chain=all"}, false, ReportFormat::kText, ReportChain::kNone, ""},
        OptionCase{{"--format=json"}, true, ReportFormat::kJson, ReportChain::kNone, ""},
        OptionCase{{"--format", "sarif"}, true, ReportFormat::kSarif, ReportChain::kNone, ""},
        OptionCase{{"--format=text"}, true, ReportFormat::kText, ReportChain::kNone, ""},
        OptionCase{{"--format=xml"},
                   true,
                   ReportFormat::kText,
                   ReportChain::kNone,
                   "unknown format 'xml': use text, json or sarif"},
        OptionCase{{"--format"},
                   true,
                   ReportFormat::kText,
                   ReportChain::kNone,
                   "--format needs a value: text, json or sarif"},
        OptionCase{{"--formats=json"}, false, ReportFormat::kText, ReportChain::kNone, ""},
        OptionCase{{"--listing"}, false, ReportFormat::kText, ReportChain::kNone, ""},
        OptionCase{{"--max-errors", "3"}, true, ReportFormat::kText, ReportChain::kNone, "", 3},
        OptionCase{{"--max-errors=0"}, true, ReportFormat::kText, ReportChain::kNone, "", 0},
        OptionCase{{"--max-errors=-1"},
                   true,
                   ReportFormat::kText,
                   ReportChain::kNone,
                   "--max-errors needs a count: 0 or more",
                   -1},
        OptionCase{{"--max-errors=2x"},
                   true,
                   ReportFormat::kText,
                   ReportChain::kNone,
                   "--max-errors needs a count: 0 or more",
                   2},
        OptionCase{{"--max-errors"},
                   true,
                   ReportFormat::kText,
                   ReportChain::kNone,
                   "--max-errors needs a count: 0 or more"}));

}  // namespace
}  // namespace solvane::test
