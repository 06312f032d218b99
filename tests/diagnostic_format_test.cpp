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

const varno::SourceDiagnostic kChained{
    "scripts/shop.varno",
    {"Not enough parameters",
     {3, 9, 10},
     {"Called from compileFunctionCall", "%Called from compileSwitchStatement"}}};

TEST(TextForm, IsOneLineAndTheNotesFollowWithTheChain) {
  EXPECT_EQ(varno::formatText(kChained, false),
            "scripts/shop.varno:3:9: error: Not enough parameters\n");
  EXPECT_EQ(varno::formatText(kChained, true),
            "scripts/shop.varno:3:9: error: Not enough parameters\n"
            "scripts/shop.varno:3:9: note: Called from compileFunctionCall\n"
            "scripts/shop.varno:3:9: note: %Called from compileSwitchStatement\n");
}

TEST(TextForm, WritesControlCharactersAsEscapes) {
  const varno::SourceDiagnostic error{"a.varno",
                                      {"Statement starts badly: 'a\nb\t\x01\x7f'", {1, 2, 3}, {}}};
  EXPECT_EQ(varno::formatText(error, false),
            "a.varno:1:2: error: Statement starts badly: 'a\\nb\\t\\x01\\x7F'\n");
}

// A file may be named with any byte but '/' and NUL; its line stays one line.
TEST(TextForm, WritesControlCharactersOfTheFileNameAsEscapes) {
  const varno::SourceDiagnostic error{"new\nline\t\x1b[1m.varno",
                                      {"Not enough parameters", {1, 2, 3}, {}}};
  EXPECT_EQ(varno::formatText(error, false),
            "new\\nline\\t\\x1B[1m.varno:1:2: error: Not enough parameters\n");
}

TEST(JsonForm, IsOneObjectOnOneLine) {
  const std::string line = varno::formatJsonLine(kChained);
  ASSERT_EQ(line.find('\n'), line.size() - 1);
  const json object = json::parse(line);
  EXPECT_EQ(object,
            (json{{"file", "scripts/shop.varno"},
                  {"line", 3},
                  {"column", 9},
                  {"endColumn", 10},
                  {"severity", "error"},
                  {"message", "Not enough parameters"},
                  {"notes",
                   {"Called from compileFunctionCall", "%Called from compileSwitchStatement"}}}));
}

TEST(JsonForm, ReplacesBytesThatAreNoUtf8) {
  const varno::SourceDiagnostic error{"a.varno", {"Undefined name '\xE9t\xE9' at start", {}, {}}};
  EXPECT_EQ(json::parse(varno::formatJsonLine(error))["message"],
            "Undefined name '\xEF\xBF\xBDt\xEF\xBF\xBD' at start");
}

TEST(SarifForm, HoldsTheRunTheResultsAndTheirRegions) {
  const varno::SourceDiagnostic absolute{"/srv/game/my scripts/a.varno",
                                         {"Expected ending block name - a", {7, 3, 8}, {}}};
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
  EXPECT_EQ(first["relatedLocations"][1]["message"]["text"], "%Called from compileSwitchStatement");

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
  bool chain;
  std::string problem;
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
  EXPECT_EQ(problem, c.problem);
  if (c.taken && c.problem.empty()) {
    EXPECT_EQ(index, args.size() - 1);
  }
}

using varno::ReportFormat;

INSTANTIATE_TEST_SUITE_P(
    Arguments, ReportOptions,
    testing::Values(OptionCase{{"--chain"}, true, ReportFormat::kText, true, ""},
                    OptionCase{{"--format=json"}, true, ReportFormat::kJson, false, ""},
                    OptionCase{{"--format", "sarif"}, true, ReportFormat::kSarif, false, ""},
                    OptionCase{{"--format=text"}, true, ReportFormat::kText, false, ""},
                    OptionCase{{"--format=xml"},
                               true,
                               ReportFormat::kText,
                               false,
                               "unknown format 'xml': use text, json or sarif"},
                    OptionCase{{"--format"},
                               true,
                               ReportFormat::kText,
                               false,
                               "--format needs a value: text, json or sarif"},
                    OptionCase{{"--formats=json"}, false, ReportFormat::kText, false, ""},
                    OptionCase{{"--listing"}, false, ReportFormat::kText, false, ""}));

}  // namespace
}  // namespace solvane::test
