// One compilation of bytes in memory: nothing for a source that compiles, the
// structured error for one that does not, the same module words as the
// compiler's own harness, and sources read whole from files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "compiler/compilation.h"
#include "diagnostic_printer.h"
#include "harness.h"
#include "varno/compile_source.h"

namespace solvane::test {
namespace {

TEST(CompileSource, ASourceThatCompilesHasNoErrorAndLeavesItsCode) {
  Compilation compilation;
  const std::string source = "$PUBLIC $FUNC greet(who) { $SAY(who + 7); } greet;\n";
  EXPECT_EQ(varno::compileSource(compilation, source), std::nullopt);
  const Compiled expected = compile(source);
  // The code buffer is a bare pointer with a count, so its words are copied into a vector to
  // compare them by value with what the harness gets for the same source.
  EXPECT_EQ(std::vector<uint32_t>(compilation.code.words,
                                  compilation.code.words + compilation.code.count),
            expected.words);
}

TEST(CompileSource, AFailureYieldsItsErrorAndTheTextsGoToTheSink) {
  Compilation compilation;
  std::vector<std::string> printed;
  const std::optional<Diagnostic> error =
      varno::compileSource(compilation, "$FUNC f() {\n  $VAR me;\n  me = $Myself();\n} f;\n",
                           [&printed](const char* line) {
                             // Copies each line into a string of its own, so the later check does
                             // not depend on how long the pointer stays valid.
                             printed.emplace_back(line);
                             return 0;
                           });
  EXPECT_EQ(error, (Diagnostic{"Expected a function that returns a string value",
                               {3, 8, 15},
                               {"Called from compileExpression", "Called from CompileVarAssignment",
                                "Called from compileStatement", "Called from compileBlock",
                                "Called from compileFunctionDecl"}}));
  EXPECT_EQ(printed.front(), "Expected a function that returns a string value");
}

TEST(CompileSource, EachCompilationNeedsFreshObjects) {
  // "#PUBLIC" stays in force in the objects that read it.
  Compilation first;
  ASSERT_EQ(varno::compileSource(first, "#PUBLIC\n$FUNC a() { } a;\n"), std::nullopt);
  Compilation second;
  ASSERT_EQ(varno::compileSource(second, "$FUNC b() { } b;\n"), std::nullopt);
  // If public mode leaked from the first compilation into the second, b would be public here.
  EXPECT_TRUE(second.compiler.root->findDefinition("b")->isPublic == 0);
}

TEST(ReadSource, ReadsAWholeFileAndNamesWhyOneCannotBeRead) {
  char path[] = "/tmp/varno-read-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // 70000 bytes is more than 64 KiB, so a reader that stopped after one block of that size would
  // return a short text.
  const std::string text(70000, 'x');
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  std::string bytes;
  std::string error;
  EXPECT_TRUE(varno::readSource(path, bytes, error));
  EXPECT_EQ(bytes, text);
  // Once the file is removed, the same path serves as the missing file of the next check.
  std::remove(path);

  EXPECT_FALSE(varno::readSource(path, bytes, error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(varno::readSource("/tmp", bytes, error));
  EXPECT_EQ(error, "Is a directory");
}

}  // namespace
}  // namespace solvane::test
