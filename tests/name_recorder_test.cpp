// The parser's record of names: each declaration, each resolved name with what
// it resolved to, and each body's braces and ending name, all at the locations
// of their tokens; and the same code whether a recorder listens or not.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compiler/compilation.h"
#include "compiler/name_recorder.h"
#include "driver/line_reader.h"
#include "harness.h"
#include "program/symbol_table.h"

namespace solvane::test {
namespace {

// Written as line:column-endColumn, with columns from 1 and the end one past the token: $FUNC at
// the start of a line is 1:1-6.
std::string at(const SourceLocation& where) {
  return std::to_string(where.line) + ":" + std::to_string(where.column) + "-" +
         std::to_string(where.endColumn);
}

// The first flag that holds decides, so the order of the tests matters for a definition with
// several. A parameter that is resolved comes out as "variable", and "entry" is left for a
// definition with none of the flags.
std::string kindOf(const Definition& definition) {
  std::string kind = definition.isSystem          ? "system "
                     : definition.isPrototype     ? "prototype "
                     : definition.isFunction      ? "function "
                     : definition.isLocal         ? "local "
                     : definition.isFrameVariable ? "variable "
                                                  : "entry ";
  kind.append(std::string_view(definition.name));
  return kind;
}

// Writes each event as one line. Kinds are read when the compilation has ended,
// as a recorder reads them, so that flags set after a declaration show.
class LogRecorder : public NameRecorder {
 public:
  // Keeps two places, the $FUNC token and the name. After $PUBLIC the first is still that of
  // $FUNC, as 2:9-14 shows below. The prototype is null unless the function completes one.
  void declaredFunction(const Definition& function, const Definition* prototype,
                        const SourceLocation& start, const SourceLocation& name) override {
    events_.push_back({"declare", &function, prototype, at(start) + " " + at(name)});
  }
  // A parameter comes as a NameEntry, not a Definition, so kindOf cannot describe it later; its
  // text is made now and the definition stays null. Its function is kept as a pointer, and its
  // kind is read at the end.
  void declaredParameter(const Definition& function, const NameEntry& parameter,
                         const SourceLocation& name) override {
    std::string kind = "parameter ";
    kind.append(std::string_view(parameter.name));
    events_.push_back({"declare", nullptr, &function, at(name), kind});
  }
  void declaredLocal(const Definition& function, const Definition& local,
                     const SourceLocation& name) override {
    events_.push_back({"declare", &local, &function, at(name)});
  }
  void resolvedName(const Definition& definition, const SourceLocation& name) override {
    events_.push_back({"resolve", &definition, nullptr, at(name)});
  }
  // The names in the scope are copied during the call, so the line shows what the body starts
  // with. For outer that is a and b, without the n declared inside it. An empty scope adds nothing
  // after the brace's place.
  void openedBody(const Definition& function, const Dictionary& scope,
                  const SourceLocation& brace) override {
    std::string variables;
    for (const Definition* each = scope.definitions().head; each != nullptr; each = each->next) {
      variables.append(" ").append(std::string_view(each->name));
    }
    events_.push_back({"open", &function, nullptr, at(brace) + variables});
  }
  // The place is that of the name after the closing brace, not of the brace.
  void closedBody(const Definition& function, const SourceLocation& endingName) override {
    events_.push_back({"close", &function, nullptr, at(endingName)});
  }

  // Follows the stored definition pointers, so it has to run while the compilation that owns the
  // definitions is still alive.
  std::vector<std::string> lines() const {
    std::vector<std::string> lines;
    for (const Event& event : events_) {
      std::string line =
          event.what + " " +
          (event.definition != nullptr ? kindOf(*event.definition) : event.parameter);
      if (event.other != nullptr) line += " (" + kindOf(*event.other) + ")";
      lines.push_back(line + " " + event.where);
    }
    return lines;
  }

 private:
  struct Event {
    std::string what;
    // Borrowed from the compilation; null for a parameter, whose text is then in the last field.
    const Definition* definition;
    const Definition* other;  // a variable's function, or the prototype a function completes
    // Already text: one place, two for a function's declaration, or a place and the names in scope
    // for an opened body.
    std::string where;
    std::string parameter = {};  // a parameter's kind and name, for an event without a definition
  };
  std::vector<Event> events_;
};

// Holds copies only, so it stays valid after the compilation has gone.
struct Recorded {
  int status;
  std::vector<uint32_t> words;
  std::vector<std::string> events;
};

Recorded compileRecorded(const std::string& source) {
  Compilation tools;
  LogRecorder recorder;
  // Set before the parser starts, or the first declarations would be missed.
  tools.parser.recorder = &recorder;
  SourceLineReader reader(source);
  // The first callback ignores its argument and hands out the next source line. The second drops
  // the text it is given and returns 0, so tests judge a compilation by its status.
  const int status = tools.parser.compileProgram([&reader](int) { return reader.readSourceLine(); },
                                                 [](const char*) { return 0; }, 0);
  // Words and lines are both copied here, before the tools are destroyed on return.
  return {status, {tools.code.words, tools.code.words + tools.code.count}, recorder.lines()};
}

// inner uses a, which belongs to outer, so a name found in an enclosing function is covered too.
// The qualified outer@inner is a single token, 7:8-19, and gives one event, for inner. Keywords
// such as $VAR and $RETURN give none.
TEST(NameRecorder, TellsEveryDeclarationResolutionAndBodyAtItsToken) {
  const std::string source =
      "$FUNC outer(a, b = \"x\") {\n"
      "  $VAR n;\n"
      "  $FUNC inner() {\n"
      "    $RETURN a;\n"
      "  } inner;\n"
      "  n = inner() + b;\n"
      "  $SAY(outer@inner());\n"
      "} outer;\n";
  const Recorded recorded = compileRecorded(source);
  ASSERT_EQ(recorded.status, 0);
  EXPECT_EQ(recorded.events, (std::vector<std::string>{
                                 "declare function outer 1:1-6 1:7-12",
                                 "declare parameter a (function outer) 1:13-14",
                                 "declare parameter b (function outer) 1:16-17",
                                 "open function outer 1:25-26 a b",
                                 "declare local n (function outer) 2:8-9",
                                 "declare function inner 3:3-8 3:9-14",
                                 "open function inner 3:17-18",
                                 "resolve variable a 4:13-14",
                                 "close function inner 5:5-10",
                                 "resolve local n 6:3-4",
                                 "resolve function inner 6:7-12",
                                 "resolve variable b 6:17-18",
                                 "resolve system $SAY 7:3-7",
                                 "resolve function inner 7:8-19",
                                 "close function outer 8:3-8",
                             }));
}

// The call is recorded against the prototype, and still reads "prototype later" at the end
// although the function has been defined by then: the definition is a separate object that points
// back to it. The prototype has parameters but no body, hence no open or close. In the nested call
// $Gender is reported before its argument $Myself.
TEST(NameRecorder, LinksADefinitionToItsPrototypeAndTellsTypedArguments) {
  const std::string source =
      "$FUNC later(x);\n"
      "$PUBLIC $FUNC now() {\n"
      "  later($Gender($Myself()));\n"
      "} now;\n"
      "$FUNC later(x) {} later;\n";
  const Recorded recorded = compileRecorded(source);
  ASSERT_EQ(recorded.status, 0);
  EXPECT_EQ(recorded.events, (std::vector<std::string>{
                                 "declare prototype later 1:1-6 1:7-12",
                                 "declare parameter x (prototype later) 1:13-14",
                                 "declare function now 2:9-14 2:15-18",
                                 "open function now 2:21-22",
                                 "resolve prototype later 3:3-8",
                                 "resolve system $Gender 3:9-16",
                                 "resolve system $Myself 3:17-24",
                                 "close function now 4:3-6",
                                 "declare function later (prototype later) 5:1-6 5:7-12",
                                 "declare parameter x (function later) 5:13-14",
                                 "open function later 5:16-17 x",
                                 "close function later 5:19-24",
                             }));
}

// Events up to the failure are kept. The unknown name gives no resolve event, and f is opened but
// never closed, so a reader of the record cannot count on pairs after a failed compilation.
TEST(NameRecorder, StopsWhereTheCompilationFails) {
  const Recorded recorded = compileRecorded("$FUNC f(p) {\n  $SAY(p);\n  nothing();\n} f;\n");
  EXPECT_NE(recorded.status, 0);
  EXPECT_EQ(recorded.events, (std::vector<std::string>{
                                 "declare function f 1:1-6 1:7-8",
                                 "declare parameter p (function f) 1:9-10",
                                 "open function f 1:12-13 p",
                                 "resolve system $SAY 2:3-7",
                                 "resolve variable p 2:8-9",
                             }));
}

TEST(NameRecorder, LeavesTheCodeOfEveryExampleAsItIs) {
  for (const char* name : {"tavern", "quest", "combat", "library"}) {
    std::ifstream in(std::string(SOLVANE_SOURCE_DIR) + "/examples/" + name + ".varno");
    const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that cannot be opened reads as an empty text, so a missing example is caught here
    // rather than compared as an empty program.
    ASSERT_FALSE(source.empty()) << name;
    const Recorded recorded = compileRecorded(source);
    const Compiled plain = compile(source);
    EXPECT_EQ(recorded.status, plain.status) << name;
    EXPECT_EQ(recorded.words, plain.words) << name;
    // Without events the equal code would prove nothing, as the recorder might not have been
    // called.
    EXPECT_FALSE(recorded.events.empty()) << name;
  }
}

}  // namespace
}  // namespace solvane::test
