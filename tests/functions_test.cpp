// `varno functions` run as a whole process: the catalogue as a table, as JSON
// and as the reference page that docs/system-functions.md must equal.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "program/catalogue.h"

namespace solvane::test {
namespace {

// Runs the varno program as a child process and compares its exit status, standard output and
// standard error with what is expected. Some expectations are written out by hand; others are
// built from catalogue(), called inside the test program, so those check how rows are printed and
// not the data in them. Small helpers cut printed text back into lines and cells, and others turn
// a catalogue row into the same form. Rows are compared by position, so their order counts as well
// as their content. The tests share no state, since every call starts a fresh process.
ProcessResult varno(const std::vector<std::string>& args) {
  return runProcess(SOLVANE_VARNO_PATH, args);
}

// getline drops each line break and yields no extra line for a final one, so "a\nb\n" gives two
// lines and the row counts below need no correction. Empty text gives no lines at all.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The cells of a line of the text table, which are apart by two spaces or more.
std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = line.find_first_not_of(' ');
  while (start != std::string::npos) {
    // Two spaces end a cell, while a single one belongs to it, so "Parameter types" and "Item,
    // String" each stay whole.
    std::size_t gap = line.find("  ", start);
    // With no further gap the length is npos, which substr takes as the rest of the line.
    cells.push_back(line.substr(start, gap == std::string::npos ? gap : gap - start));
    // Trailing spaces leave nothing to find, so start becomes npos and no empty last cell is
    // added. An empty cell in mid-line would vanish into the gap around it, and the cells after it
    // would move one place left.
    start = gap == std::string::npos ? gap : line.find_first_not_of(' ', gap);
  }
  return cells;
}

// How the reference names each type code: 3 has no name in the catalogue.
const char* const kTypeNames[] = {"String", "Actor", "Item", "Spell"};

// Reads only the first parameterCount codes of the row. Each code is used directly as an index
// into kTypeNames, so it has to lie between 0 and 3.
std::vector<std::string> parameterTypesOf(const SystemFunction& row) {
  std::vector<std::string> types;
  for (int32_t i = 0; i < row.parameterCount; ++i)
    types.push_back(kTypeNames[row.parameterTypes[i]]);
  return types;
}

// The separator goes before every type but the first: Item and String give "Item, String". No
// types give "-", which keeps the column visible to cellsOf.
std::string joined(const std::vector<std::string>& types) {
  std::string text;
  for (const std::string& type : types) text += (text.empty() ? "" : ", ") + type;
  return text.empty() ? "-" : text;
}

// Rows with every kind of type, the widest, and names given with and without $.
TEST(VarnoFunctions, TableShowsTheNamedFunctionsInTheOrderGiven) {
  struct Row {
    const char* argument;
    std::vector<std::string> cells;  // name, parameters, parameter types, returns, sub-op
  };
  // These cells are literals and do not come from catalogue(), so a changed row in the catalogue
  // fails here even when the table prints it faithfully.
  const std::vector<Row> rows = {
      {"$SAY", {"$SAY", "1", "String", "String", "7"}},
      {"LISTEN", {"$LISTEN", "0", "-", "String", "4"}},
      {"$Myself", {"$Myself", "0", "-", "Actor", "170"}},
      {"Gender", {"$Gender", "1", "Actor", "String", "171"}},
      {"$Item", {"$Item", "0", "-", "Item", "336"}},
      {"$GET_ITEM_SA", {"$GET_ITEM_SA", "2", "Item, String", "String", "337"}},
      {"$Spell", {"$Spell", "0", "-", "Spell", "371"}},
      {"GET_SPELL_NAME", {"$GET_SPELL_NAME", "1", "Spell", "String", "380"}},
      {"$InvokeSpellOnTargetAs",
       {"$InvokeSpellOnTargetAs", "3", "Actor, String, Actor", "String", "328"}},
      {"$IsLineOfSight",
       {"$IsLineOfSight", "5", "String, String, String, String, String", "String", "390"}},
      {"$SET_CHAR_CLERICPREVLVL", {"$SET_CHAR_CLERICPREVLVL", "1", "String", "String", "117"}},
  };
  std::vector<std::string> args = {"functions"};
  for (const Row& row : rows) args.push_back(row.argument);
  const ProcessResult result = varno(args);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> lines = linesOf(result.out);
  // One line more than the rows, for the titles. This must be an ASSERT, because the checks below
  // index lines up to rows.size().
  ASSERT_EQ(lines.size(), rows.size() + 1) << result.out;
  EXPECT_EQ(cellsOf(lines[0]), (std::vector<std::string>{"Name", "Parameters", "Parameter types",
                                                         "Returns", "Sub-op"}));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(cellsOf(lines[i + 1]), rows[i].cells) << lines[i + 1];
  }
}

TEST(VarnoFunctions, TableListsTheWholeCatalogueInItsOrder) {
  const ProcessResult result = varno({"functions"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = linesOf(result.out);
  const auto rows = catalogue();
  ASSERT_EQ(lines.size(), rows.size() + 1);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Numbers are compared as text, in the column order of the title line: name, parameter count,
    // parameter types, return type, sub-op.
    const std::vector<std::string> expected = {
        rows[i].name, std::to_string(rows[i].parameterCount), joined(parameterTypesOf(rows[i])),
        kTypeNames[rows[i].returnType], std::to_string(rows[i].subOp)};
    EXPECT_EQ(cellsOf(lines[i + 1]), expected) << lines[i + 1];
  }
}

TEST(VarnoFunctions, JsonHoldsEveryRow) {
  const ProcessResult result = varno({"functions", "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  // Output that is not valid JSON makes parse throw, which gtest reports as a failure of this
  // test.
  const nlohmann::json functions = nlohmann::json::parse(result.out);
  const auto rows = catalogue();
  ASSERT_TRUE(functions.is_array());
  ASSERT_EQ(functions.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Each inner pair starts with a string, so the library builds an object. Objects compare by
    // key whatever the order of the keys, but a missing or additional key fails. A function
    // without parameters must give an empty array, not the "-" of the table.
    const nlohmann::json expected = {
        {"name", rows[i].name},
        {"parameterCount", rows[i].parameterCount},
        {"parameterTypes", parameterTypesOf(rows[i])},
        {"returnType", kTypeNames[rows[i].returnType]},
        {"subOp", rows[i].subOp},
    };
    EXPECT_EQ(functions[i], expected) << i;
  }
}

TEST(VarnoFunctions, JsonOfNamedFunctions) {
  // "Spell" has to select $Spell alone, although $InvokeSpellOnTargetAs contains the word too; the
  // second element is there because it is named itself.
  const ProcessResult result = varno({"functions", "--json", "Spell", "$InvokeSpellOnTargetAs"});
  ASSERT_EQ(result.status, 0) << result.err;
  const nlohmann::json expected = nlohmann::json::parse(R"([
    {"name": "$Spell", "parameterCount": 0, "parameterTypes": [],
     "returnType": "Spell", "subOp": 371},
    {"name": "$InvokeSpellOnTargetAs", "parameterCount": 3,
     "parameterTypes": ["Actor", "String", "Actor"], "returnType": "String", "subOp": 328}
  ])");
  EXPECT_EQ(nlohmann::json::parse(result.out), expected);
}

// The first column of each row of a table after its title line.
std::vector<std::string> namesListed(const std::string& table) {
  std::vector<std::string> names;
  const std::vector<std::string> lines = linesOf(table);
  // Starts at 1 to skip the title line. The name ends at the first space, so this relies on names
  // without spaces and on rows that are not indented.
  for (std::size_t i = 1; i < lines.size(); ++i)
    names.push_back(lines[i].substr(0, lines[i].find(' ')));
  return names;
}

TEST(VarnoFunctions, ANameListsItsFunctionOrEveryNameThatContainsIt) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      // An exact name is the one function, though others contain it.
      {{"$SAY"}, {"$SAY"}},
      {{"Myself"}, {"$Myself"}},
      // Otherwise every name that contains it, case ignored, in catalogue order.
      {{"$say"}, {"$SAY"}},
      {{"myself"}, {"$Myself"}},
      {{"Party_D"}, {"$GET_PARTY_DAYS", "$SET_PARTY_DAYS"}},
      // A function that two NAMEs stand for is listed once.
      {{"party_days", "$SET_PARTY_DAYS"}, {"$GET_PARTY_DAYS", "$SET_PARTY_DAYS"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"functions"};
    args.insert(args.end(), c.names.begin(), c.names.end());
    const ProcessResult result = varno(args);
    EXPECT_EQ(result.status, 0) << c.names[0];
    EXPECT_EQ(namesListed(result.out), c.listed) << c.names[0];
  }
  // So broad a name is pinned only at two points, the first match and one with the word at its end
  // in mixed case, so other matches may come and go without breaking the test.
  const ProcessResult party = varno({"functions", "party"});
  const std::vector<std::string> listed = namesListed(party.out);
  EXPECT_EQ(listed.front(), "$PARTYSIZE");
  EXPECT_NE(std::find(listed.begin(), listed.end(), "$InParty"), listed.end());
}

TEST(VarnoFunctions, UnknownNamesFailWithoutListingAnything) {
  struct Case {
    std::vector<std::string> names;
    std::string err;
  };
  // Begins with the quote that closes the name, so each case supplies the text up to the name
  // itself. For the empty name the two parts join as "is named '' or has it in its name".
  const std::string searched = "' or has it in its name (case ignored)";
  // One unknown name is enough to suppress the rows of the known ones beside it, as with $SAY and
  // $LISTEN. Every unknown name gets its own error line, and a suggestion follows only where a
  // similar name exists.
  const Case cases[] = {
      {{"$Mysef"},
       "varno: error: no system function is named '$Mysef" + searched +
           "; did you mean '$Myself'?\n"},
      {{"$SAY", "$QQQQ", "$LISTEN"},
       "varno: error: no system function is named '$QQQQ" + searched + "\n"},
      {{"$QQQQ", "ZZZZ"},
       "varno: error: no system function is named '$QQQQ" + searched +
           "\nvarno: error: no system function is named 'ZZZZ" + searched + "\n"},
      // No letters: they would be in every name.
      {{""}, "varno: error: no system function is named '" + searched + "\n"},
      {{"$"}, "varno: error: no system function is named '$" + searched + "\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"functions"};
    args.insert(args.end(), c.names.begin(), c.names.end());
    const ProcessResult result = varno(args);
    EXPECT_EQ(result.status, 1) << c.err;
    EXPECT_EQ(result.out, "") << c.err;
    EXPECT_EQ(result.err, c.err);
  }
}

// The page names each type's producers and lists every row in catalogue order.
std::vector<std::string> pageRows(const std::string& page, const std::string& start) {
  std::vector<std::string> rows;
  for (const std::string& line : linesOf(page)) {
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    if (line.rfind(start, 0) == 0) rows.push_back(line);
  }
  return rows;
}

TEST(VarnoFunctions, ReferencePageMatchesTheCatalogue) {
  const ProcessResult result = varno({"functions", "--markdown"});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto rows = catalogue();
  // The backtick and $ pick out the function rows; the rows of producers start with a type name
  // instead.
  const std::vector<std::string> functionRows = pageRows(result.out, "| `$");
  ASSERT_EQ(functionRows.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string expected =
        std::string("| `") + rows[i].name + "` | " + std::to_string(rows[i].parameterCount) +
        " | " + joined(parameterTypesOf(rows[i])) + " | " + kTypeNames[rows[i].returnType] + " | " +
        std::to_string(rows[i].subOp) + " |";
    EXPECT_EQ(functionRows[i], expected);
  }
  EXPECT_EQ(pageRows(result.out, "| Item |"), std::vector<std::string>{"| Item | `$Item` |"});
  EXPECT_EQ(pageRows(result.out, "| Spell |"), std::vector<std::string>{"| Spell | `$Spell` |"});
  const std::vector<std::string> actor = pageRows(result.out, "| Actor |");
  ASSERT_EQ(actor.size(), 1u);
  std::size_t actorCount = 0;
  for (const SystemFunction& row : rows) {
    if (row.returnType != kTypeActor) continue;
    ++actorCount;
    // The backticks on both sides keep a name from being found inside a longer one. The order of
    // the producers within the row is not checked.
    EXPECT_NE(actor[0].find(std::string("`") + row.name + "`"), std::string::npos) << row.name;
  }
  // Shows that the loop did check something. A new function that returns an Actor needs this
  // number raised.
  EXPECT_EQ(actorCount, 10u);
}

TEST(VarnoFunctions, ReferencePageInTheRepositoryIsUpToDate) {
  const ProcessResult result = varno({"functions", "--markdown"});
  ASSERT_EQ(result.status, 0) << result.err;
  // Binary mode keeps the bytes as they are, since the comparison below is exact down to the line
  // breaks.
  std::ifstream page(std::string(SOLVANE_SOURCE_DIR) + "/docs/system-functions.md",
                     std::ios::binary);
  ASSERT_TRUE(page) << "docs/system-functions.md is missing";
  const std::string committed{std::istreambuf_iterator<char>(page),
                              std::istreambuf_iterator<char>()};
  // Comparing inside EXPECT_TRUE keeps a failure down to the message, where EXPECT_EQ would print
  // the pages as well.
  EXPECT_TRUE(committed == result.out)
      << "docs/system-functions.md differs from the catalogue; regenerate it with\n"
         "  build/varno functions --markdown > docs/system-functions.md";
}

TEST(VarnoFunctions, HelpVersionAndUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string outStart;
    std::string err;
  };
  const std::string version = std::string("varno ") + SOLVANE_VERSION + "\n";
  // Usage errors end with status 2, unlike the status 1 of a name that is not found, and point to
  // the help of the command that was reached: 'varno functions --help' after functions, 'varno
  // --help' before any command is recognised.
  const Case cases[] = {
      {{"functions", "--help"}, 0, "Usage: varno functions [NAME...] [--json | --markdown]\n", ""},
      {{"functions", "$SAY", "--help"}, 0, "Usage: varno functions", ""},
      {{"functions", "--version"}, 0, version, ""},
      {{"functions", "--json", "--markdown"},
       2,
       "",
       "varno: error: --json and --markdown exclude each other\n"
       "Try 'varno functions --help'.\n"},
      {{"functions", "--markdown", "$SAY"},
       2,
       "",
       "varno: error: --markdown prints the whole catalogue\nTry 'varno functions --help'.\n"},
      {{"functions", "--names"},
       2,
       "",
       "varno: error: unknown option '--names'\nTry 'varno functions --help'.\n"},
      {{"functions", "-j"},
       2,
       "",
       "varno: error: unknown option '-j'\nTry 'varno functions --help'.\n"},
      {{"--help"}, 0, "Usage: varno COMMAND [ARGUMENTS...]\n", ""},
      {{"--version"}, 0, version, ""},
      {{}, 2, "", "varno: error: no command given\nTry 'varno --help'.\n"},
      {{"function"}, 2, "", "varno: error: unknown command 'function'\nTry 'varno --help'.\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult result = varno(c.args);
    const std::string call = testing::PrintToString(c.args);
    EXPECT_EQ(result.status, c.status) << call;
    EXPECT_EQ(result.out.substr(0, c.outStart.size()), c.outStart) << call;
    // An empty prefix matches any output, so the cases that expect none need this check of their
    // own.
    if (c.outStart.empty()) {
      EXPECT_EQ(result.out, "") << call;
    }
    EXPECT_EQ(result.err, c.err) << call;
  }
}

TEST(VarnoFunctions, HelpListsTheFunctionsCommand) {
  const ProcessResult result = varno({"--help"});
  ASSERT_EQ(result.status, 0);
  // The line break and indent before the word and the space after it tie the match to an entry in
  // the command list, not to a mention elsewhere in the help.
  EXPECT_NE(result.out.find("\n  functions "), std::string::npos) << result.out;
}

// A listing cut short, by a full disk or a closed pipe, is a failure.
TEST(VarnoFunctions, OutputThatCannotBeWrittenFails) {
  // The shell takes the argument after the script as $0, so the path needs no quoting inside the
  // script, and exec makes the status that of varno itself. On Linux every write to /dev/full
  // fails as if the disk were full. Output may be buffered until the end, so the failure may only
  // show when it is flushed.
  const ProcessResult result =
      runProcess("/bin/sh", {"-c", "exec \"$0\" functions >/dev/full", SOLVANE_VARNO_PATH});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "varno: error: cannot write the output\n");
}

}  // namespace
}  // namespace solvane::test
