// The manual pages against the programs' own help: for every program and every
// command that `varno --help` lists, the SYNOPSIS of its page names the same
// options as the usage lines of its --help, and the page mentions every option
// that the help's option list gives. The commands are read from `varno --help`,
// so a command added later is covered as soon as it is listed.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace solvane {
namespace {

using Options = std::set<std::string>;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The text of roff source without its font and character escapes.
std::string withoutEscapes(const std::string& roff) {
  std::string text;
  for (std::size_t at = 0; at < roff.size(); ++at) {
    if (roff[at] != '\\' || at + 1 == roff.size()) {
      text += roff[at];
      continue;
    }
    const char escape = roff[++at];
    if (escape == 'f') {
      ++at;  // \fB, \fI, \fR, \fP: a font change
    } else if (escape == '(') {
      at += 2;  // \(xx: a special character, none of which is part of an option
    } else if (escape != '&') {
      text += escape;  // \- and "\ " are their character
    }
  }
  return text;
}

// The words of the arguments of a roff macro line, double quotes grouping.
std::vector<std::string> macroArguments(const std::string& rest) {
  std::vector<std::string> arguments;
  std::string current;
  bool quoted = false, any = false;
  for (const char c : rest) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) arguments.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) arguments.push_back(current);
  return arguments;
}

// One line of a synopsis as it prints: .B and .I join their arguments with
// spaces, the alternating-font macros (.RB, .IR, ...) without.
std::string renderedLine(const std::string& line) {
  if (!line.starts_with(".")) return withoutEscapes(line);
  const std::size_t space = line.find(' ');
  const std::string macro = line.substr(1, space == std::string::npos ? space : space - 1);
  const std::vector<std::string> arguments =
      macroArguments(space == std::string::npos ? "" : line.substr(space + 1));
  const std::string separator = macro.size() == 2 ? "" : " ";
  std::string text;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    text += (i == 0 ? "" : separator) + arguments[i];
  }
  return withoutEscapes(text);
}

// The entries of a page's SYNOPSIS section, one per line break.
std::vector<std::string> synopsisOf(const std::string& page) {
  std::vector<std::string> entries(1);
  bool inside = false;
  for (const std::string& line : linesOf(page)) {
    if (line.starts_with(".SH")) {
      if (inside) break;
      inside = line == ".SH SYNOPSIS";
    } else if (inside && line == ".br") {
      entries.emplace_back();
    } else if (inside) {
      entries.back() += renderedLine(line) + " ";
    }
  }
  return entries;
}

// The options that a usage line names: "[--format=text|json|sarif]" names
// --format, "[--json | --markdown]" both.
Options optionsOf(const std::string& usage) {
  Options options;
  for (const std::string& word : wordsOf(usage)) {
    std::istringstream alternatives(word);
    for (std::string piece; std::getline(alternatives, piece, '|');) {
      while (!piece.empty() && (piece.front() == '[' || piece.front() == '(')) piece.erase(0, 1);
      if (piece.size() < 2 || piece[0] != '-') continue;
      options.insert(piece.substr(0, piece.find_first_of("=])")));
    }
  }
  return options;
}

// What a usage line is the usage of: the program, and the command when its
// second word is one.
std::string keyOf(const std::string& usage, const std::set<std::string>& commands) {
  const std::vector<std::string> words = wordsOf(usage);
  if (words.empty()) return "";
  if (words.size() > 1 && commands.count(words[1])) return words[0] + " " + words[1];
  return words[0];
}

struct Help {
  std::vector<std::string> usages;  // each usage line with its continuations
  Options listed;                   // the options of the "Options:" list
};

// The usage lines that open a help text (after "Usage:", up to the first empty
// line; a line that starts with the program's name starts a new one) and the
// options that its "Options:" list describes.
Help helpOf(const std::string& text, const std::string& program) {
  Help help;
  bool usage = false, options = false;
  for (std::string line : linesOf(text)) {
    if (line.starts_with("Usage:")) {
      usage = true;
      line.erase(0, 6);
      if (wordsOf(line).empty()) continue;  // the usage lines follow
    } else if (line.starts_with("Options:")) {
      options = true;
      continue;
    }
    if (line.empty()) {
      usage = options = false;
    } else if (usage) {
      const std::vector<std::string> words = wordsOf(line);
      if (words.empty()) continue;
      if (words[0] == program || help.usages.empty()) {
        help.usages.push_back(line);
      } else {
        help.usages.back() += " " + line;
      }
    } else if (options && line.starts_with("  -")) {
      const std::string option = wordsOf(line)[0];
      help.listed.insert(option.substr(0, option.find_first_of("=[,")));
    }
  }
  return help;
}

std::string readPage(const std::string& name) {
  std::ifstream in(std::string(SOLVANE_SOURCE_DIR) + "/docs/man/" + name);
  EXPECT_TRUE(in) << name << " cannot be read";
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Checks a page against the help texts of its program and commands.
void expectPageMatches(const std::string& pageName, const std::string& program,
                       const std::vector<std::string>& helpTexts,
                       const std::set<std::string>& commands) {
  SCOPED_TRACE(pageName);
  const std::string page = readPage(pageName);
  std::map<std::string, Options> fromHelp, fromPage;
  std::string rendered;
  for (const std::string& line : linesOf(page)) rendered += renderedLine(line) + "\n";
  for (const std::string& text : helpTexts) {
    const Help help = helpOf(text, program);
    EXPECT_FALSE(help.usages.empty()) << "no usage line in:\n" << text;
    for (const std::string& usage : help.usages) {
      const Options options = optionsOf(usage);
      fromHelp[keyOf(usage, commands)].insert(options.begin(), options.end());
    }
    for (const std::string& option : help.listed) {
      EXPECT_NE(rendered.find(option), std::string::npos)
          << option << " of '" << help.usages.front() << "' is not on the page";
    }
  }
  for (const std::string& entry : synopsisOf(page)) {
    const Options options = optionsOf(entry);
    fromPage[keyOf(entry, commands)].insert(options.begin(), options.end());
  }
  EXPECT_EQ(fromPage, fromHelp);
}

TEST(ManPageTest, VarnoAndEachOfItsCommands) {
  const test::ProcessResult main = test::runProcess(SOLVANE_VARNO_PATH, {"--help"});
  ASSERT_EQ(main.status, 0);
  // The command list: the lines after "Commands:" up to an empty line.
  std::set<std::string> commands;
  bool listing = false;
  for (const std::string& line : linesOf(main.out)) {
    if (line == "Commands:") {
      listing = true;
    } else if (line.empty()) {
      listing = false;
    } else if (listing) {
      commands.insert(wordsOf(line)[0]);
    }
  }
  ASSERT_FALSE(commands.empty()) << main.out;

  std::vector<std::string> helpTexts = {main.out};
  for (const std::string& command : commands) {
    const test::ProcessResult help = test::runProcess(SOLVANE_VARNO_PATH, {command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    helpTexts.push_back(help.out);
  }
  expectPageMatches("varno.1", "varno", helpTexts, commands);
}

TEST(ManPageTest, SolvaneDump) {
  const test::ProcessResult help = test::runProcess(SOLVANE_DUMP_PATH, {"--help"});
  ASSERT_EQ(help.status, 0);
  expectPageMatches("SolvaneDump.1", "SolvaneDump", {help.out}, {});
}

TEST(ManPageTest, SolvaneCompile) {
  // The compiler's usage text is what it prints when its arguments are wrong.
  const test::ProcessResult usage = test::runProcess(SOLVANE_COMPILE_PATH, {});
  ASSERT_EQ(usage.status, 1);
  expectPageMatches("SolvaneCompile.1", "SolvaneCompile", {usage.err}, {});
}

}  // namespace
}  // namespace solvane
