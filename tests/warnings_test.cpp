// The warnings of sources that compile: for each warning a table of small
// sources with the places where it must fire (line:column of its token), the
// cases where it must not, and the flags and comments that turn warnings on,
// off and into errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "compiler/compilation.h"
#include "driver/line_reader.h"
#include "program/symbol_table.h"
#include "warnings/closed_variables.h"
#include "warnings/file_warnings.h"
#include "warnings/finder.h"

namespace solvane::warnings {
namespace {

FileWarnings findWarnings(const std::string& source, const WarningSettings& settings) {
  Compilation tools;
  WarningFinder finder(settings);
  tools.parser.setRecorder(&finder);
  SourceLineReader reader(source);
  const int status = tools.parser.compileProgram([&reader](int) { return reader.readSourceLine(); },
                                                 [](const char*) { return 0; }, 0);
  EXPECT_EQ(status, 0) << source;
  return finder.finish("test.varno");
}

WarningSettings settingsOf(std::initializer_list<std::string_view> flags) {
  WarningSettings settings;
  for (const std::string_view flag : flags) {
    bool taken = false;
    EXPECT_FALSE(settings.take(flag, taken)) << flag;
    EXPECT_TRUE(taken) << flag;
  }
  return settings;
}

std::string at(const SourceLocation& location) {
  return std::to_string(location.line) + ":" + std::to_string(location.column);
}

// The places of the warnings named `name` that the source gets with -Wall.
std::vector<std::string> placesOf(std::string_view name, const std::string& source) {
  std::vector<std::string> places;
  for (const Warning& warning : findWarnings(source, settingsOf({"-Wall"})).warnings) {
    if (nameOf(warning.kind) == name) places.push_back(at(warning.location));
  }
  return places;
}

struct Case {
  std::string_view warning;
  std::string source;
  std::vector<std::string> places;
};

using Places = std::vector<std::string>;

const Case kCases[] = {
    // string-compare: a number token, decimal or hexadecimal, or a numeric result.
    {"string-compare", "$PUBLIC $FUNC f(a) {\n  $IF (a < 10) {};\n} f;\n", {"2:10"}},
    {"string-compare", "$PUBLIC $FUNC f(a) {\n  $IF (a >= 0x1F) {};\n} f;\n", {"2:10"}},
    {"string-compare", "$PUBLIC $FUNC f(a) {\n  $IF ((a +# 1) > a) {};\n} f;\n", {"2:17"}},
    {"string-compare", "$PUBLIC $FUNC f(a) {\n  $IF (10 <= a) {};\n} f;\n", {"2:11"}},
    {"string-compare", "$PUBLIC $FUNC f(a) {\n  $IF (-# 5 > a) {};\n} f;\n", {"2:13"}},
    {"string-compare",
     "$PUBLIC $FUNC f(a, b) {\n"
     "  $IF (a < \"10\") {};\n"
     "  $IF (a <# 10) {};\n"
     "  $IF (a == 10) {};\n"
     "  $IF (a < b) {};\n"
     "} f;\n",
     {}},
    // switch-in-loop: not for a loop of the function around a nested one.
    {"switch-in-loop",
     "$PUBLIC $FUNC f(a) {\n"
     "  $WHILE (a) {\n"
     "    $SWITCH (a) { $CASE 1: $BREAK; } $ENDSWITCH;\n"
     "  };\n"
     "  $SWITCH (a) { $CASE 1: } $ENDSWITCH;\n"
     "} f;\n",
     {"3:5"}},
    {"switch-in-loop",
     "$PUBLIC $FUNC f(a) {\n"
     "  $WHILE (a) {\n"
     "    $FUNC g(b) { $SWITCH (b) { $CASE 1: } $ENDSWITCH; } g;\n"
     "    a = g(a);\n"
     "  };\n"
     "} f;\n",
     {}},
    // fallthrough: at the label run into; not after $BREAK, $RETURN, $CONTINUE,
    // an $IF/$ELSE that leaves in both blocks, or an empty body.
    {"fallthrough",
     "$PUBLIC $FUNC f(a) {\n"
     "  $SWITCH (a) {\n"
     "    $CASE 1: $SAY(\"one\");\n"
     "    $CASE 2: $SAY(\"two\"); $BREAK;\n"
     "    $CASE 3: $RETURN;\n"
     "    $CASE 4: $IF (a) { $BREAK; } $ELSE { $RETURN; };\n"
     "    $CASE 5:\n"
     "    $CASE 6: $IF (a) { $BREAK; };\n"
     "    $DEFAULT: $SAY(\"other\");\n"
     "  } $ENDSWITCH;\n"
     "} f;\n",
     {"4:5", "9:5"}},
    {"fallthrough",
     "$PUBLIC $FUNC f(a) {\n"
     "  $WHILE (a) {\n"
     "    $SWITCH (a) { $CASE 1: $CONTINUE; $DEFAULT: } $ENDSWITCH;\n"
     "  };\n"
     "} f;\n",
     {}},
    // unreachable: the first statement after the jump, a nested $FUNC passed over.
    {"unreachable",
     "$PUBLIC $FUNC f(a) {\n"
     "  $WHILE (a) {\n"
     "    $BREAK;\n"
     "    a = \"\";\n"
     "    a = \"x\";\n"
     "  };\n"
     "  $RETURN a;\n"
     "  $FUNC g() {} g;\n"
     "  $SAY(g());\n"
     "} f;\n",
     {"4:5", "9:3"}},
    {"unreachable",
     "$PUBLIC $FUNC f(a) {\n"
     "  $SWITCH (a) { $CASE 1: $RETURN; $CASE 2: $SAY(\"x\"); } $ENDSWITCH;\n"
     "  $IF (a) { $RETURN; $SAY(a); };\n"
     "} f;\n",
     {"3:22"}},
    // unused-variable: a read as a call's argument is a read; one in a nested
    // function is not.
    {"unused-variable",
     "$PUBLIC $FUNC f() {\n"
     "  $VAR used;\n"
     "  $VAR unused;\n"
     "  $VAR argument;\n"
     "  used = \"1\";\n"
     "  unused = used;\n"
     "  argument = \"2\";\n"
     "  $SAY(argument);\n"
     "} f;\n",
     {"3:8"}},
    {"unused-variable",
     "$PUBLIC $FUNC f() {\n"
     "  $VAR n;\n"
     "  n = \"1\";\n"
     "  $FUNC g() { $RETURN n; } g;\n"
     "  $SAY(g());\n"
     "} f;\n",
     {"2:8"}},
    // uninitialized: the first read that no assignment ends before and that no
    // assignment of an enclosing loop reaches.
    {"uninitialized",
     "$PUBLIC $FUNC f() {\n"
     "  $VAR a;\n"
     "  $VAR b;\n"
     "  $VAR c;\n"
     "  $SAY(a);\n"
     "  $SAY(a);\n"
     "  b = \"1\";\n"
     "  $SAY(b);\n"
     "  $WHILE (c == \"\") {\n"
     "    $SAY(c);\n"
     "    c = \"x\";\n"
     "  };\n"
     "  a = \"\";\n"
     "} f;\n",
     {"5:8"}},
    {"uninitialized",
     "$PUBLIC $FUNC f() {\n  $VAR n;\n  n = n +# \"1\";\n  $SAY(n);\n} f;\n",
     {"3:7"}},
    {"uninitialized",
     "$PUBLIC $FUNC f(a) {\n"
     "  $VAR c;\n"
     "  $WHILE (a) { $SAY(c); };\n"
     "  $WHILE (a) { c = \"1\"; };\n"
     "} f;\n",
     {"3:21"}},
    // unused-function: a call through a prototype names its definition, and
    // "outer@inner" names both.
    {"unused-function",
     "$FUNC helper() {} helper;\n"
     "$FUNC later();\n"
     "$FUNC outer() { $FUNC inner() {} inner; } outer;\n"
     "$PUBLIC $FUNC main() { later(); outer@inner(); } main;\n"
     "$FUNC later() {} later;\n"
     "$FUNC lonely();\n"
     "$PUBLIC $FUNC shown();\n"
     "$FUNC shown() {} shown;\n",
     {"1:7", "6:7"}},
    // unused-default: every default.
    {"unused-default",
     "$PUBLIC $FUNC f(a, b = \"x\", c = \"\") {\n  $SAY(a + b + c);\n} f;\n",
     {"1:20", "1:29"}},
    // numeric-text: the empty text, and an optional "-" with digits, are numbers.
    {"numeric-text",
     "$PUBLIC $FUNC f(a) {\n"
     "  $VAR n;\n"
     "  n = a +# \"one\";\n"
     "  n = a +# \"12\";\n"
     "  n = a -# \"-3\" *# \"\";\n"
     "  n =# \"x\";\n"
     "  n =# \"7\";\n"
     "  n = \"abc\" + a;\n"
     "  $IF (a <# \"ten\") {};\n"
     "  $SAY(n);\n"
     "} f;\n",
     {"3:12", "6:8", "9:13"}},
    // duplicate-case: 7, "7" and 0x7 are one text; $GCASE neither warns nor counts.
    {"duplicate-case",
     "$PUBLIC $FUNC f(a) {\n"
     "  $SWITCH (a) {\n"
     "    $CASE 7: $BREAK;\n"
     "    $CASE \"7\": $BREAK;\n"
     "    $GCASE \"8\": $BREAK;\n"
     "    $CASE 0x7: $BREAK;\n"
     "    $CASE \"8\": $BREAK;\n"
     "  } $ENDSWITCH;\n"
     "  $SWITCH (a) { $CASE 7: $BREAK; } $ENDSWITCH;\n"
     "} f;\n",
     {"4:11", "6:11"}},
    // outer-variable: each read or assignment of the outer function's variables.
    {"outer-variable",
     "$PUBLIC $FUNC f(p) {\n"
     "  $VAR n;\n"
     "  n = p;\n"
     "  $FUNC g(q) {\n"
     "    $SAY(p);\n"
     "    n = q;\n"
     "    $RETURN q;\n"
     "  } g;\n"
     "  $SAY(g(n));\n"
     "} f;\n",
     {"5:10", "6:5"}},
    // outer-variable: a qualified name reaches the variables of a function that
    // has ended, of its own or of the function around it.
    {"outer-variable",
     "$FUNC g(x) {\n"
     "  $VAR y;\n"
     "  $FUNC h() { $RETURN \"\"; } h;\n"
     "  y = x;\n"
     "  $RETURN y;\n"
     "} g;\n"
     "$PUBLIC $FUNC f() {\n"
     "  $SAY(g@x + g@h@y);\n"
     "  $SAY(g(\"\"));\n"
     "} f;\n",
     {"8:8", "8:14"}},
    // unused-parameter (with -Wall): a parameter passed on is read.
    {"unused-parameter",
     "$PUBLIC $FUNC f(used, unused, passed) {\n"
     "  $SAY(used);\n"
     "  $FUNC g(x) { $RETURN x; } g;\n"
     "  $SAY(g(passed));\n"
     "} f;\n",
     {"1:23"}},
};

TEST(Warnings, EachFiresAtItsTokenAndNowhereElse) {
  for (const Case& c : kCases) {
    EXPECT_EQ(placesOf(c.warning, c.source), c.places) << c.warning << "\n" << c.source;
  }
}

TEST(Warnings, TheExamplesGiveNone) {
  for (const char* name : {"tavern", "quest", "combat", "library"}) {
    std::ifstream in(std::string(SOLVANE_SOURCE_DIR) + "/examples/" + name + ".varno");
    const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(source.empty()) << name;
    for (const Warning& warning : findWarnings(source, WarningSettings()).warnings) {
      ADD_FAILURE() << name << ":" << at(warning.location) << ": " << warning.message << " ["
                    << nameOf(warning.kind) << "]";
    }
  }
}

// Each warning's page shows a wrong example that earns that warning alone and a
// right one that earns none.
TEST(Warnings, ThePageGivesEachAWrongAndARightExample) {
  // As varno check -Wall finds them in a run of one file.
  const auto checked = [](const std::string& source) {
    const WarningSettings settings = settingsOf({"-Wall"});
    std::vector<FileWarnings> files;
    files.push_back(findWarnings(source, settings));
    addUnsetKeys(files, settings);
    return std::move(files[0].warnings);
  };
  std::ifstream in(std::string(SOLVANE_SOURCE_DIR) + "/docs/warnings.md");
  const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto example = [&page](std::size_t from, std::string_view label) {
    const std::string opening = std::string(label) + ":\n```\n";
    const std::size_t begin = page.find(opening, from) + opening.size();
    return page.substr(begin, page.find("```", begin) - begin);
  };
  std::size_t sections = 0;
  for (std::size_t at = page.find("\n### "); at != std::string::npos;
       at = page.find("\n### ", at + 1)) {
    ++sections;
    const std::size_t nameStart = at + 5;
    const std::string name = page.substr(nameStart, page.find('\n', nameStart) - nameStart);
    std::vector<std::string> wrong;
    for (const Warning& warning : checked(example(at, "Wrong"))) {
      wrong.push_back(std::string(nameOf(warning.kind)));
    }
    EXPECT_EQ(wrong, std::vector<std::string>{name});
    EXPECT_TRUE(checked(example(at, "Right")).empty()) << name;
  }
  EXPECT_EQ(sections, kWarnings.size());
}

// A key read in one file is set in another; a key of another store is another.
TEST(Warnings, UnsetKeyLooksAtEveryFileOfTheRun) {
  const std::string reader =
      "$PUBLIC $FUNC f() {\n"
      "  $SAY($GET_GLOBAL_ASL(\"millQuest\"));\n"
      "  $SAY($GET_GLOBAL_ASL(\"milQuest\"));\n"
      "  $SAY($GET_PARTY_ASL(\"milQuest\"));\n"
      "  $SAY($GET_GLOBAL_ASL(\"milQuest\" + \"x\"));\n"
      "} f;\n";
  const std::string setter = "$PUBLIC $FUNC g() {\n  $SET_GLOBAL_ASL(\"milQuest\", \"1\");\n} g;\n";
  const WarningSettings settings = settingsOf({"-Wunset-key"});
  std::vector<FileWarnings> files;
  files.push_back(findWarnings(reader, settings));
  files.push_back(findWarnings(setter, settings));
  addUnsetKeys(files, settings);
  Places places;
  for (const Warning& warning : files[0].warnings) places.push_back(at(warning.location));
  EXPECT_EQ(places, (Places{"2:24", "4:23"}));
  EXPECT_TRUE(files[1].warnings.empty());

  std::vector<FileWarnings> alone;
  alone.push_back(findWarnings(reader, WarningSettings()));
  addUnsetKeys(alone, WarningSettings());
  EXPECT_TRUE(alone[0].warnings.empty()) << "unset-key is only on with -Wall or -Wunset-key";
}

TEST(Warnings, FlagsTurnWarningsOnOffAndIntoErrors) {
  EXPECT_TRUE(WarningSettings().enabled(WarningKind::UnusedVariable));
  EXPECT_FALSE(WarningSettings().enabled(WarningKind::UnusedParameter));
  EXPECT_TRUE(settingsOf({"-Wall"}).enabled(WarningKind::UnusedParameter));
  EXPECT_TRUE(settingsOf({"-Wunused-parameter"}).enabled(WarningKind::UnusedParameter));
  EXPECT_FALSE(
      settingsOf({"-Wall", "-Wno-unused-parameter"}).enabled(WarningKind::UnusedParameter));
  EXPECT_TRUE(settingsOf({"-Wno-unused-parameter", "-Wall"}).enabled(WarningKind::UnusedParameter));
  EXPECT_FALSE(settingsOf({"-Wall", "-w"}).enabled(WarningKind::Fallthrough));
  EXPECT_FALSE(settingsOf({"-w"}).anyEnabled());

  const WarningSettings one = settingsOf({"-Werror=unset-key"});
  EXPECT_TRUE(one.enabled(WarningKind::UnsetKey));
  EXPECT_TRUE(one.isError(WarningKind::UnsetKey));
  EXPECT_FALSE(one.isError(WarningKind::Fallthrough));
  const WarningSettings all = settingsOf({"-Werror", "-Wno-fallthrough"});
  EXPECT_TRUE(all.isError(WarningKind::Unreachable));
  EXPECT_FALSE(all.isError(WarningKind::Fallthrough)) << "a warning that is off fails nothing";
  EXPECT_FALSE(all.isError(WarningKind::UnusedParameter));

  WarningSettings settings;
  bool taken = false;
  EXPECT_EQ(settings.take("-Wno-such", taken), "unknown warning 'such' in '-Wno-such'");
  EXPECT_TRUE(taken);
  EXPECT_FALSE(settings.take("--json", taken));
  EXPECT_FALSE(taken);
}

TEST(Warnings, AWarningOffIsNotReported) {
  const std::string source = "$PUBLIC $FUNC f(a) {\n  $VAR n;\n  $IF (a < 10) {};\n} f;\n";
  EXPECT_EQ(findWarnings(source, WarningSettings()).warnings.size(), 2u);
  const FileWarnings found = findWarnings(source, settingsOf({"-Wno-string-compare"}));
  ASSERT_EQ(found.warnings.size(), 1u);
  EXPECT_EQ(found.warnings[0].kind, WarningKind::UnusedVariable);
  EXPECT_TRUE(findWarnings(source, settingsOf({"-w"})).warnings.empty());
}

// A comment at the end of the line, or alone on the line before, silences the
// warnings that it names there and nowhere else.
TEST(Warnings, AnIgnoreCommentSilencesItsNamesOnItsLineOrTheNext) {
  const std::string source =
      "$PUBLIC $FUNC f(a) {\n"
      "  $IF (a < 10) {}; // varno-ignore string-compare\n"
      "  // varno-ignore string-compare\n"
      "  $IF (a > 10) {};\n"
      "  $IF (a >= 10) {}; // varno-ignore unused-variable\n"
      "  // varno-ignore numeric-text, string-compare\n"
      "  $SAY(a);\n"
      "  $IF (a <= 10) {};\n"
      "  $IF (a < 1) {}; //varno-ignore fallthrough,string-compare\n"
      "} f;\n";
  EXPECT_EQ(placesOf("string-compare", source), (Places{"5:10", "8:10"}));
}

TEST(Warnings, FixesReplaceTheOperatorRemoveTheStatementAndAddTheBreak) {
  const std::string source =
      "$PUBLIC $FUNC f(a) {\n"
      "  $SWITCH (a) {\n"
      "    $CASE 1: $SAY(a);\n"
      "    $DEFAULT: $IF (a < 2) {};\n"
      "  } $ENDSWITCH;\n"
      "  $RETURN;\n"
      "  $SAY(\n"
      "    a);\n"
      "} f;\n";
  std::vector<std::string> fixes;
  for (const Warning& warning : findWarnings(source, WarningSettings()).warnings) {
    ASSERT_TRUE(warning.fix) << warning.message;
    fixes.push_back(std::string(nameOf(warning.kind)) + " " + at(warning.fix->first) + "-" +
                    std::to_string(warning.fix->last.line) + ":" +
                    std::to_string(warning.fix->last.endColumn) +
                    (warning.fix->insert ? " insert " : " replace ") + warning.fix->text);
  }
  EXPECT_EQ(fixes, (std::vector<std::string>{"fallthrough 4:5-4:13 insert $BREAK; ",
                                             "string-compare 4:22-4:23 replace <#",
                                             "unreachable 7:3-8:8 replace "}));
}

// The variable of an ended function that a qualified name reads is named with
// the function that declares it, also where the qualifier names a function
// nested in it.
TEST(Warnings, AnOuterVariableNamesItsFunction) {
  const FileWarnings found = findWarnings(
      "$FUNC g(x) {\n"
      "  $FUNC h() { $RETURN \"\"; } h;\n"
      "  $RETURN h();\n"
      "} g;\n"
      "$PUBLIC $FUNC f() { $SAY(g@h@x + g(\"\")); } f;\n",
      {});
  ASSERT_EQ(found.warnings.size(), 1u);
  EXPECT_EQ(found.warnings[0].message,
            "'x' belongs to 'g', whose frame is not this function's: here its offset names a "
            "slot of this function's own frame; pass the value as a parameter instead");
}

// The ended functions' variables are found whether they were asked for after
// each function, once at the end, or between; a variable told again is found
// with its later function.
TEST(ClosedVariables, EachIsFoundWithItsLatestFunction) {
  constexpr int kCount = 5000;
  const auto pool = std::make_unique<Definition[]>(kCount);
  std::vector<int> order(kCount);
  for (int i = 0; i < kCount; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(11));
  for (const int askEvery : {1, 7, 1000, kCount}) {
    ClosedVariables closed;
    std::vector<int> latest(kCount, ClosedVariables::kNone);
    const auto add = [&](int i, int function) {
      closed.add(&pool[i], function);
      latest[i] = function;
    };
    for (int n = 0; n < kCount; ++n) {
      add(order[n], order[n]);
      // Every tenth is told again later, with another function.
      if (n >= 100 && n % 10 == 0) add(order[n - 100], -order[n - 100] - 2);
      if (n % askEvery == 0) {
        for (const int asked : {order[n], order[n / 2], order[n / 3]}) {
          ASSERT_EQ(closed.find(&pool[asked]), latest[asked]) << askEvery << " " << n;
        }
      }
    }
    for (int i = 0; i < kCount; ++i) {
      ASSERT_EQ(closed.find(&pool[i]), latest[i]) << askEvery << " " << i;
    }
    const Definition stranger;
    EXPECT_EQ(closed.find(&stranger), ClosedVariables::kNone);
  }
}

// Warnings found out of the text's order go into line and column order, those
// at one place in the order found: here one stays where it is and the others
// move round one cycle.
TEST(Warnings, SortingKeepsTheOrderOfThoseAtOnePlace) {
  const auto warning = [](int32_t line, int64_t column, std::string tag) {
    return Warning{WarningKind::Unreachable, {line, column, column + 1}, std::move(tag), {}};
  };
  std::vector<Warning> warnings = {warning(3, 1, "d"), warning(1, 5, "b"), warning(1, 2, "a"),
                                   warning(3, 1, "e"), warning(2, 9, "c"), warning(4, 1, "f"),
                                   warning(1, 5, "b2")};
  sortWarnings(warnings);
  std::string order;
  for (const Warning& sorted : warnings) order += sorted.message + " ";
  EXPECT_EQ(order, "a b b2 c d e f ");
}

}  // namespace
}  // namespace solvane::warnings
