// What the parser tells a recorder: each declaration, resolved name, statement,
// block, label, operator, call, read, write and comment at the locations of
// its tokens, with the code addresses at which statements, labels and
// declarations begin and end; and the same code whether a recorder listens or
// not. Each test keeps the events whose first word it names, written as
// "what subject location ..." with the tokens' text where it helps.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/compilation.h"
#include "compiler/recorder.h"
#include "driver/line_reader.h"
#include "harness.h"
#include "program/symbol_table.h"

namespace solvane::test {
namespace {

// Columns count from 1 and the end column is the one after the token, so $FUNC at the start of the
// first line gives 1:1-6.
std::string at(const SourceLocation& where) {
  return std::to_string(where.line) + ":" + std::to_string(where.column) + "-" +
         std::to_string(where.endColumn);
}

// The first flag that is set gives the word, so the order of the tests matters: a definition that
// is both local and a frame variable reads as local. The variable of a parameter is not local and
// reads as variable. What has none of the flags is an entry.
std::string kindOf(const Definition& definition) {
  std::string kind = definition.isSystem          ? "system "
                     : definition.isPrototype     ? "prototype "
                     : definition.isFunction      ? "function "
                     : definition.isLocal         ? "local "
                     : definition.isFrameVariable ? "variable "
                                                  : "entry ";
  kind.append(std::string_view(definition.name));
  if (definition.isPublic) kind += " (public)";
  return kind;
}

std::string valueOf(const Value& value) {
  // Indexed by the number of the ValueKind, so the order here must follow that of the enumeration.
  static const char* const kKinds[] = {"other", "literal", "number", "numeric"};
  std::string text = kKinds[static_cast<int>(value.kind)];
  // The span runs from the start of the first token to the end of the last: "9" "0" in the
  // operator test gives 3:20..3:27, with the joined text 90.
  text += " " + std::to_string(value.span.first.line) + ":" +
          std::to_string(value.span.first.column) + ".." + std::to_string(value.span.last.line) +
          ":" + std::to_string(value.span.last.endColumn);
  if (value.kind == ValueKind::Literal || value.kind == ValueKind::Number) {
    text += " \"" + std::string(value.text) + "\"";
  }
  return text;
}

// Writes each event as one line. Definitions are described when the
// compilation has ended, as a recorder reads them, so that flags set after a
// declaration show.
class LogRecorder : public Recorder {
 public:
  LogRecorder(const std::string& source, std::set<std::string> kept) : kept_(std::move(kept)) {
    std::istringstream in(source);
    for (std::string line; std::getline(in, line);) lines_.push_back(line);
  }

  void declaredFunction(const FunctionDeclaration& d) override {
    const std::string publicAt =
        d.publicKeyword != nullptr ? " $PUBLIC " + at(*d.publicKeyword) : "";
    // Pointers are kept for the two definitions so that the description reads their flags when it
    // runs, not now. The locations and the address are turned into text at once, since d need not
    // last beyond this call.
    const Definition* prototype = d.prototype;
    const Definition* function = &d.function;
    const std::string rest =
        publicAt + " " + at(d.funcKeyword) + " " + at(d.name) + " @" + std::to_string(d.address);
    log("declare", [=] {
      return kindOf(*function) + (prototype != nullptr ? " of " + kindOf(*prototype) : "") + rest;
    });
  }
  void declaredParameter(const Definition& function, const NameEntry& parameter, int index,
                         const SourceLocation& name, const SourceLocation* defaultValue) override {
    // The line is written out at once: it holds bare names, the index and the locations, and no
    // flag that could change later. So a public function appears here without (public), as later
    // does in the prototype test.
    std::string line = "parameter " + std::string(std::string_view(parameter.name)) + " #" +
                       std::to_string(index) + " of " +
                       std::string(std::string_view(function.name)) + " " + at(name);
    if (defaultValue != nullptr) {
      line += " = " + at(*defaultValue) + " \"" +
              std::string(std::string_view(parameter.defaultValue)) + "\"";
    }
    log("declare", [=] { return line; });
  }
  void declaredLocal(const Definition& function, const Definition& local,
                     const SourceLocation& name) override {
    // A plain [=] would copy both definitions with the flags they have now; captured by reference,
    // they are read when lines() runs. The location is copied, as it may be gone by then. The
    // events below that take a definition capture it in the same way.
    log("declare", [=, &function, &local] {
      return kindOf(local) + " of " + kindOf(function) + " " + at(name);
    });
  }
  void openedBody(const Definition& function, const SourceLocation& brace,
                  uint32_t address) override {
    log("body", [=, &function] {
      return "open " + kindOf(function) + " " + at(brace) + " @" + std::to_string(address);
    });
  }
  void enteredParameter(const Definition& function, int index,
                        const Definition& variable) override {
    log("body", [=, &function, &variable] {
      return "enter " + kindOf(function) + " #" + std::to_string(index) + " " + kindOf(variable);
    });
  }
  void closedBody(const Definition& function, const SourceLocation& endingName) override {
    log("body", [=, &function] { return "close " + kindOf(function) + " " + at(endingName); });
  }
  void endedFunction(const Definition& function, const SourceLocation& last,
                     uint32_t address) override {
    log("body", [=, &function] {
      return "end " + kindOf(function) + " " + at(last) + " @" + std::to_string(address);
    });
  }
  void resolvedName(const Definition& definition, const SourceLocation& name) override {
    log("resolve", [=, &definition] { return kindOf(definition) + " " + at(name); });
  }
  void resolvedQualifiedName(const Definition& definition, std::string_view written,
                             const SourceLocation& name) override {
    // The view is copied into a string because the lambda runs after this call, when the bytes
    // behind written may be gone.
    const std::string text(written);
    log("resolve", [=, &definition] {
      return "qualified " + text + " " + kindOf(definition) + " " + at(name);
    });
  }
  void readVariable(const Definition& variable, const SourceLocation& name) override {
    log("read", [=, &variable] { return kindOf(variable) + " " + at(name); });
  }
  void wroteVariable(const Definition& variable, const SourceLocation& name, const Value& value,
                     bool numeric) override {
    // The value is described now and only the variable later, so nothing refers to value after the
    // call. The sign tells the two assignments apart: =# for a numeric one, = for a plain one.
    const std::string rest = at(name) + (numeric ? " =# " : " = ") + valueOf(value);
    log("write", [=, &variable] { return kindOf(variable) + " " + rest; });
  }
  void beganStatement(std::string_view keyword, const SourceLocation& first,
                      uint32_t address) override {
    // An empty keyword becomes a dash, so that the location keeps its place in the line: n = a; in
    // the label test gives - 3:3-4 @3.
    const std::string line = (keyword.empty() ? std::string("-") : std::string(keyword)) + " " +
                             at(first) + " @" + std::to_string(address);
    log("statement", [=] { return line; });
  }
  void endedStatement(const SourceLocation& semicolon, uint32_t address) override {
    const std::string line = "end " + at(semicolon) + " @" + std::to_string(address);
    log("statement", [=] { return line; });
  }
  void openedBlock(const SourceLocation& brace, uint32_t address) override {
    const std::string line = "{ " + at(brace) + " @" + std::to_string(address);
    log("block", [=] { return line; });
  }
  void closedBlock(const SourceLocation& brace, uint32_t address) override {
    const std::string line = "} " + at(brace) + " @" + std::to_string(address);
    log("block", [=] { return line; });
  }
  void labelled(std::string_view keyword, const SourceLocation& where, const Value* value,
                uint32_t address) override {
    // A null value means a label without one: $DEFAULT leaves that part out, while $CASE 1 gives
    // number 5:11..5:12 "1" before the address.
    const std::string line = std::string(keyword) + " " + at(where) +
                             (value != nullptr ? " " + valueOf(*value) : "") + " @" +
                             std::to_string(address);
    log("label", [=] { return line; });
  }
  void appliedOperator(int, const SourceLocation& where, const Value* left,
                       const Value& right) override {
    // The int goes unused; the operator's text is cut from the source at where, which gives a
    // readable line. A null left means a single operand, so !a has one bracket and a < 10 has two.
    const std::string line = textAt(where) + " " + at(where) +
                             (left != nullptr ? " [" + valueOf(*left) + "]" : "") + " [" +
                             valueOf(right) + "]";
    log("operator", [=] { return line; });
  }
  void calledFunction(const Definition& function, const SourceLocation& name,
                      std::span<const Value> arguments) override {
    // The arguments are walked now, as the span only refers to them; a call without arguments adds
    // no brackets.
    std::string rest = at(name);
    for (const Value& argument : arguments) rest += " [" + valueOf(argument) + "]";
    log("call", [=, &function] { return kindOf(function) + " " + rest; });
  }
  void comment(const SourceLocation& where, std::string_view text, bool startsLine) override {
    const std::string line = at(where) + (startsLine ? " alone " : " after ") + std::string(text);
    log("comment", [=] { return line; });
  }

  // Runs the descriptions in the order the events came in. They read Definition objects through
  // references and pointers, so this must be called after the compilation has ended but before
  // those definitions are destroyed.
  std::vector<std::string> lines() const {
    std::vector<std::string> lines;
    for (const auto& [what, describe] : events_) lines.push_back(what + " " + describe());
    return lines;
  }

 private:
  void log(const std::string& what, std::function<std::string()> describe) {
    // An event whose word is not in kept_ is dropped here, which lets a test list just the events
    // it is about; a dropped description never runs.
    if (kept_.count(what) != 0) events_.emplace_back(what, std::move(describe));
  }
  std::string textAt(const SourceLocation& where) const {
    // Lines and columns count from 1, strings from 0: the operator at 4:11-13 is taken from
    // lines_[3] as 2 characters from position 10. The token has to lie within one line.
    const std::string& line = lines_[static_cast<std::size_t>(where.line - 1)];
    return line.substr(static_cast<std::size_t>(where.column - 1),
                       static_cast<std::size_t>(where.endColumn - where.column));
  }

  std::set<std::string> kept_;
  std::vector<std::string> lines_;
  std::vector<std::pair<std::string, std::function<std::string()>>> events_;
};

struct Recorded {
  int status;
  std::vector<uint32_t> words;
  std::vector<std::string> events;
};

Recorded compileRecorded(const std::string& source, std::set<std::string> kept) {
  Compilation tools;
  LogRecorder recorder(source, std::move(kept));
  tools.parser.setRecorder(&recorder);
  SourceLineReader reader(source);
  const int status = tools.parser.compileProgram([&reader](int) { return reader.readSourceLine(); },
                                                 [](const char*) { return 0; }, 0);
  // The words are copied and lines() runs before tools is destroyed, while the definitions that
  // the descriptions refer to still exist. Nothing in the result points back into the compilation.
  return {status, {tools.code.words, tools.code.words + tools.code.count}, recorder.lines()};
}

using Lines = std::vector<std::string>;

// A parameter is declared with its index from 0, then entered as a variable once the body opens.
// inner is declared at word 3 but opens at 4, as the Jump over its code lies between. Names are
// told in the order of their tokens, and outer@inner is told twice: as a resolved name over its
// whole length, 7:8-19, and again with the qualified text.
TEST(Recorder, TellsEveryDeclarationResolutionAndBodyAtItsToken) {
  const std::string source =
      "$FUNC outer(a, b = \"x\") {\n"
      "  $VAR n;\n"
      "  $FUNC inner() {\n"
      "    $RETURN a;\n"
      "  } inner;\n"
      "  n = inner() + b;\n"
      "  $SAY(outer@inner());\n"
      "} outer;\n";
  const Recorded recorded = compileRecorded(source, {"declare", "resolve", "body"});
  ASSERT_EQ(recorded.status, 0);
  EXPECT_EQ(recorded.events, (Lines{
                                 "declare function outer 1:1-6 1:7-12 @1",
                                 "declare parameter a #0 of outer 1:13-14",
                                 "declare parameter b #1 of outer 1:16-17 = 1:20-23 \"x\"",
                                 "body open function outer 1:25-26 @1",
                                 "body enter function outer #0 variable a",
                                 "body enter function outer #1 variable b",
                                 "declare local n of function outer 2:8-9",
                                 "declare function inner 3:3-8 3:9-14 @3",
                                 "body open function inner 3:17-18 @4",
                                 "resolve variable a 4:13-14",
                                 "body close function inner 5:5-10",
                                 "body end function inner 5:10-11 @9",
                                 "resolve local n 6:3-4",
                                 "resolve function inner 6:7-12",
                                 "resolve variable b 6:17-18",
                                 "resolve system $SAY 7:3-7",
                                 "resolve function inner 7:8-19",
                                 "resolve qualified outer@inner function inner 7:8-19",
                                 "body close function outer 8:3-8",
                                 "body end function outer 8:8-9 @19",
                             }));
}

TEST(Recorder, LinksADefinitionToItsPrototypeAndTellsWhereItsPublicKeywordStands) {
  const std::string source =
      "$FUNC later(x);\n"
      "$PUBLIC $FUNC now() {\n"
      "  later($Gender($Myself()));\n"
      "} now;\n"
      "$PUBLIC  $FUNC later(x) {} later;\n";
  const Recorded recorded = compileRecorded(source, {"declare", "resolve", "body"});
  ASSERT_EQ(recorded.status, 0);
  EXPECT_EQ(recorded.events,
            (Lines{
                "declare prototype later 1:1-6 1:7-12 @1",
                "declare parameter x #0 of later 1:13-14",
                "body end prototype later 1:15-16 @1",
                "declare function now (public) $PUBLIC 2:1-8 2:9-14 2:15-18 @1",
                "body open function now (public) 2:21-22 @1",
                "resolve prototype later 3:3-8",
                "resolve system $Gender 3:9-16",
                "resolve system $Myself 3:17-24",
                "body close function now (public) 4:3-6",
                "body end function now (public) 4:6-7 @8",
                "declare function later (public) of prototype later $PUBLIC 5:1-8 5:10-15 "
                "5:16-21 @8",
                "declare parameter x #0 of later 5:22-23",
                "body open function later (public) 5:25-26 @8",
                "body enter function later (public) #0 variable x",
                "body close function later (public) 5:28-33",
                "body end function later (public) 5:33-34 @10",
            }));
}

// Words: 0 the header; f's signature at 1, its AllocateLocals at 2; "n = a" is
// 3-4; the switch value 5; the $CASE label's Dup, constant, StringEqual and
// JumpFalse 6-9; the $BREAK's Jump 10; the $DEFAULT label has no word; n = "x"
// is 11-12; the implicit return 13.
TEST(Recorder, TellsStatementsBlocksAndLabelsWithTheirAddresses) {
  const std::string source =
      "$FUNC f(a) {\n"
      "  $VAR n;\n"
      "  n = a;\n"
      "  $SWITCH (n) {\n"
      "    $CASE 1: $BREAK;\n"
      "    $DEFAULT: n = \"x\";\n"
      "  } $ENDSWITCH;\n"
      "} f;\n";
  const Recorded recorded = compileRecorded(source, {"statement", "block", "label", "body"});
  ASSERT_EQ(recorded.status, 0);
  // An end event gives the address after the last word of its statement: n = a; runs from 3 to 5.
  // The body opens at the signature, word 1, and the block of the same brace at 2, behind it.
  // $DEFAULT and its statement share address 11, and the $SWITCH ends only at the semicolon after
  // $ENDSWITCH, still at 13.
  EXPECT_EQ(recorded.events, (Lines{
                                 "body open function f 1:12-13 @1",
                                 "body enter function f #0 variable a",
                                 "block { 1:12-13 @2",
                                 "statement $VAR 2:3-7 @2",
                                 "statement end 2:9-10 @3",
                                 "statement - 3:3-4 @3",
                                 "statement end 3:8-9 @5",
                                 "statement $SWITCH 4:3-10 @5",
                                 "block { 4:15-16 @6",
                                 "label $CASE 5:5-10 number 5:11..5:12 \"1\" @6",
                                 "statement $BREAK 5:14-20 @10",
                                 "statement end 5:20-21 @11",
                                 "label $DEFAULT 6:5-13 @11",
                                 "statement - 6:15-16 @11",
                                 "statement end 6:22-23 @13",
                                 "block } 7:3-4 @13",
                                 "statement end 7:15-16 @13",
                                 "block } 8:1-2 @13",
                                 "body close function f 8:3-4",
                                 "body end function f 8:4-5 @14",
                             }));
}

// A nested function's Jump over its code belongs to the statement that declares
// it: the statement begins before the Jump, the declaration too, and its body
// after it.
TEST(Recorder, PutsANestedFunctionsJumpInsideItsStatement) {
  const std::string source = "$FUNC f() {\n  $FUNC g() {} g;\n} f;\n";
  const Recorded recorded = compileRecorded(source, {"statement", "declare", "body"});
  ASSERT_EQ(recorded.status, 0);
  // Word by word: f's signature is 1, the Jump 2, g's signature 3 and its implicit return 4, so g
  // and its statement both end at 5. f's own return is word 5, and f ends at 6. Neither function
  // has locals, so neither has an AllocateLocals.
  EXPECT_EQ(recorded.events, (Lines{
                                 "declare function f 1:1-6 1:7-8 @1",
                                 "body open function f 1:11-12 @1",
                                 "statement $FUNC 2:3-8 @2",
                                 "declare function g 2:3-8 2:9-10 @2",
                                 "body open function g 2:13-14 @3",
                                 "body close function g 2:16-17",
                                 "body end function g 2:17-18 @5",
                                 "statement end 2:17-18 @5",
                                 "body close function f 3:3-4",
                                 "body end function f 3:4-5 @6",
                             }));
}

// An operator is told once its right operand is complete, so -# comes before the == whose operand
// it is. An expression in parentheses keeps them in its span, 3:8..3:16, and stays numeric. The
// number 0x10 is told by its decimal text 16, and true counts as other, not as a literal.
TEST(Recorder, TellsOperatorsWithTheKindsAndSpansOfTheirOperands) {
  const std::string source =
      "$FUNC f(a) {\n"
      "  $IF (a < 10) {};\n"
      "  $IF ((a +# 1) >= \"9\" \"0\") {};\n"
      "  $IF (!a == -# 0x10) {};\n"
      "  $IF (a < true) {};\n"
      "} f;\n";
  const Recorded recorded = compileRecorded(source, {"operator"});
  ASSERT_EQ(recorded.status, 0);
  EXPECT_EQ(recorded.events, (Lines{
                                 "operator < 2:10-11 [other 2:8..2:9] [number 2:12..2:14 \"10\"]",
                                 "operator +# 3:11-13 [other 3:9..3:10] [number 3:14..3:15 \"1\"]",
                                 "operator >= 3:17-19 [numeric 3:8..3:16] "
                                 "[literal 3:20..3:27 \"90\"]",
                                 "operator ! 4:8-9 [other 4:9..4:10]",
                                 "operator -# 4:14-16 [number 4:17..4:21 \"16\"]",
                                 "operator == 4:11-13 [other 4:8..4:10] [numeric 4:14..4:21]",
                                 "operator < 5:10-11 [other 5:8..5:9] [other 5:12..5:16]",
                             }));
}

// Events do not follow the order of the tokens: in n = g(a, ...) the read of a comes first, then
// the call, and the write to n last, though n stands first. Assigned with =#, "5" is still told as
// a literal with its text, while the result of +# is numeric and that of g is other.
TEST(Recorder, TellsReadsWritesAndCallsWithTheirArguments) {
  const std::string source =
      "$FUNC g(x, y) { $RETURN x; } g;\n"
      "$FUNC f(a) {\n"
      "  $VAR n;\n"
      "  n =# \"5\";\n"
      "  n = g(a, \"k\" +# 2);\n"
      "  $SET_GLOBAL_ASL(\"quest\", n);\n"
      "} f;\n";
  const Recorded recorded = compileRecorded(source, {"read", "write", "call"});
  ASSERT_EQ(recorded.status, 0);
  EXPECT_EQ(recorded.events, (Lines{
                                 "read variable x 1:25-26",
                                 "write local n 4:3-4 =# literal 4:8..4:11 \"5\"",
                                 "read variable a 5:9-10",
                                 "call function g 5:7-8 [other 5:9..5:10] [numeric 5:12..5:20]",
                                 "write local n 5:3-4 = other 5:7..5:21",
                                 "read local n 6:28-29",
                                 "call system $SET_GLOBAL_ASL 6:3-18 "
                                 "[literal 6:19..6:26 \"quest\"] [other 6:28..6:29]",
                             }));
}

TEST(Recorder, TellsCommentsWithTheirText) {
  const std::string source =
      "// head\n"
      "$FUNC f() { // varno-ignore unreachable\n"
      "   // indented\n"
      "} f; //";
  const Recorded recorded = compileRecorded(source, {"comment"});
  ASSERT_EQ(recorded.status, 0);
  EXPECT_EQ(recorded.events, (Lines{
                                 "comment 1:1-8 alone // head",
                                 "comment 2:13-40 after // varno-ignore unreachable",
                                 "comment 3:4-15 alone // indented",
                                 "comment 4:6-8 after //",
                             }));
}

TEST(Recorder, StopsWhereTheCompilationFails) {
  const Recorded recorded =
      compileRecorded("$FUNC f(p) {\n  $SAY(p);\n  nothing();\n} f;\n", {"declare", "resolve"});
  EXPECT_NE(recorded.status, 0);
  EXPECT_EQ(recorded.events, (Lines{
                                 "declare function f 1:1-6 1:7-8 @1",
                                 "declare parameter p #0 of f 1:9-10",
                                 "resolve system $SAY 2:3-7",
                                 "resolve variable p 2:8-9",
                             }));
}

TEST(Recorder, LeavesTheCodeOfEveryExampleAsItIs) {
  const std::set<std::string> everything = {"declare", "resolve",  "body",      "read",
                                            "write",   "call",     "statement", "block",
                                            "label",   "operator", "comment"};
  for (const char* name : {"tavern", "quest", "combat", "library"}) {
    std::ifstream in(std::string(SOLVANE_SOURCE_DIR) + "/examples/" + name + ".varno");
    const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that could not be opened reads as empty, and two empty programs could agree without
    // testing anything.
    ASSERT_FALSE(source.empty()) << name;
    const Recorded recorded = compileRecorded(source, everything);
    const Compiled plain = compile(source);
    EXPECT_EQ(recorded.status, plain.status) << name;
    EXPECT_EQ(recorded.words, plain.words) << name;
    // Equal words would prove little if the recorder had not been listening, so some events must
    // have come in.
    EXPECT_FALSE(recorded.events.empty()) << name;
  }
}

}  // namespace
}  // namespace solvane::test
