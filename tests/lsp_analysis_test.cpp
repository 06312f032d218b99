// A compilation that does not end, by a fatal exit of the compiler or by an
// exception, ends as an error of its own: the server goes on, with the fatal
// exit hook it had, and answers from the last text that compiled.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "lsp/analysis.h"
#include "lsp/features.h"
#include "platform/platform.h"
#include "program/code_buffer.h"
#include "varno/compile_source.h"

namespace solvane::lsp {
namespace {

std::optional<Diagnostic> compileNormally(Compilation& compilation, std::string_view text) {
  return varno::compileSource(compilation, text);
}

void exitHookOfTheTest(int, platform::ExitKind) {}

struct FaultCase {
  const char* name;
  CompileFunction compile;
  std::string_view message;
};

TEST(Analysis, ACompilationThatDoesNotEndIsAnErrorAndTheServerGoesOn) {
  const std::vector<FaultCase> cases = {
      {"a fatal exit",
       [](Compilation&, std::string_view) -> std::optional<Diagnostic> { platform::fatalExit(1); },
       kCompilerStopped},
      {"code memory that runs out",
       [](Compilation&, std::string_view) -> std::optional<Diagnostic> {
         CodeBuffer code([](void*, std::size_t) -> void* { return nullptr; });
         code.emit(0);
         return std::nullopt;
       },
       kOutOfMemory},
      {"memory that runs out",
       [](Compilation&, std::string_view) -> std::optional<Diagnostic> { throw std::bad_alloc(); },
       kOutOfMemory},
      // The sink hears each report from deep inside the parser.
      {"an exception in the middle of the parser",
       [](Compilation& compilation, std::string_view text) {
         return varno::compileSource(compilation, text, [](const char*) -> int {
           throw std::runtime_error("the sink fails");
         });
       },
       kCompilerStopped},
  };
  const std::string text = "$FUNC f(a) {\n  $IF (a) { $WHILE (a) { nothing(); }; };\n} f;\n";
  for (const FaultCase& c : cases) {
    platform::setFatalExitHook(exitHookOfTheTest);
    const Analysis analysis(text, c.compile);
    ASSERT_TRUE(analysis.error().has_value()) << c.name;
    EXPECT_EQ(analysis.error()->message, c.message) << c.name;
    EXPECT_EQ(analysis.errorSpan(), (Span{0, 0})) << c.name;
    EXPECT_TRUE(analysis.index().entities.empty()) << c.name;
    EXPECT_EQ(platform::setFatalExitHook(nullptr), exitHookOfTheTest) << c.name;
  }
}

// "#PUBLIC" stays in force in the objects that read it: a text must not inherit
// it from the one before.
TEST(Analysis, EachTextIsCompiledWithObjectsOfItsOwn) {
  Document document("#PUBLIC\n$FUNC f() { $SAY(\"a\"); } f;\n", 1, compileNormally);
  EXPECT_EQ(hover(document, {1, 6})["contents"]["value"],
            "```varno\n$PUBLIC $FUNC f()\n```\n"
            "Function, public: an entry point of the module, declared at line 2.");
  document.update("$FUNC f() {} f;\n", 2, compileNormally);
  EXPECT_EQ(hover(document, {0, 6})["contents"]["value"],
            "```varno\n$FUNC f()\n```\nFunction, not public, declared at line 1.");
}

TEST(Analysis, AfterAFaultTheLastTextThatCompiledAnswers) {
  const std::string text = "$PUBLIC $FUNC greet(who) {\n  $SAY(who);\n} greet;\n";
  Document document(text, 1, compileNormally);
  document.update(text + "\n", 2, [](Compilation&, std::string_view) -> std::optional<Diagnostic> {
    platform::fatalExit(1);
  });
  EXPECT_EQ(diagnostics(document, "u")["diagnostics"][0]["message"], kCompilerStopped);
  EXPECT_EQ(hover(document, {1, 8})["contents"]["value"],
            "```varno\nwho\n```\nParameter 1 of `greet`, declared at line 1.");
  EXPECT_EQ(definition(document, {1, 8}, "u")["range"]["start"],
            (nlohmann::json{{"line", 0}, {"character", 20}}));

  document.update(text, 3, compileNormally);
  EXPECT_TRUE(document.current().compiled());
  EXPECT_EQ(document.lastCompiled(), nullptr);
}

}  // namespace
}  // namespace solvane::lsp
