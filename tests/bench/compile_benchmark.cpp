// Compile-time benchmarks over generated sources of growing size. The time per
// byte should stay flat as the sources grow: the compiler is linear in the size
// of its input, whatever shape the input takes.
//
//   cmake --build build --target compile_benchmark && build/compile_benchmark
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "compiler/compilation.h"
#include "driver/line_reader.h"
#include "output/listing.h"

namespace {

// A script of `functions` public functions of the kind designers write: locals,
// a loop with replies, a switch, system calls and arithmetic, and many distinct
// string constants.
std::string dialogueScript(int functions) {
  std::string source;
  for (int i = 0; i < functions; ++i) {
    const std::string n = std::to_string(i);
    source += "$PUBLIC $FUNC talk" + n + "(who, mood) {\n";
    source += "  $VAR heard; $VAR count;\n";
    source += "  count =# $GET_PARTY_ASL(\"visits" + n + "\") +# 1;\n";
    source += "  $SET_PARTY_ASL(\"visits" + n + "\", count);\n";
    source += "  $WHILE (count <# 100 && mood != \"angry\") {\n";
    source += "    heard = $LISTEN();\n";
    source += "    $RESPOND(\"hello|hi\", \"Greetings, \" + who + \" (" + n + ")\");\n";
    source += "    $SWITCH (heard) {\n";
    source += "      $CASE \"bye\": $BREAK;\n";
    source += "      $GCASE \"quest" + n + "\": $SAY($GET_CHAR_NAME(who) + \" asks\");\n";
    source += "      $DEFAULT: count =# count *# 2 -# 1;\n";
    source += "    } $ENDSWITCH;\n";
    source +=
        "    $IF ($Gender($Myself()) == \"female\") { $SAY(\"Milady.\"); } "
        "$ELSE { $SAY(\"Sir.\"); };\n";
    source += "  };\n";
    source += "  $RETURN count;\n";
    source += "} talk" + n + ";\n";
  }
  return source;
}

// One function with a long run of statements in one scope.
std::string longFunction(int statements) {
  std::string source = "$FUNC long(a) {\n";
  for (int i = 0; i < statements; ++i) {
    source += "  a = a + \"" + std::to_string(i) + "\";\n";
  }
  return source + "} long;\n";
}

void compileOnce(benchmark::State& state, const std::string& text, bool withListing) {
  for (auto _ : state) {
    solvane::Compilation tools;
    // The reader's blocks, as the driver hands them to the compiler.
    solvane::SourceLineReader reader(text);
    const int status = tools.parser.compileProgram(reader, [](const char*) { return 0; }, 0);
    if (status != 0) state.SkipWithError("the generated source did not compile");
    if (withListing) {
      static std::FILE* sink = std::fopen("/dev/null", "w");
      solvane::writeListing(sink, tools.code, tools.pool, *tools.compiler.root);
    }
    benchmark::DoNotOptimize(tools.code.count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(static_cast<int64_t>(text.size()));
}

void BM_DialogueScripts(benchmark::State& state) {
  compileOnce(state, dialogueScript(static_cast<int>(state.range(0))), false);
}
BENCHMARK(BM_DialogueScripts)->RangeMultiplier(10)->Range(10, 10000)->Complexity();

void BM_DialogueScriptsWithListing(benchmark::State& state) {
  compileOnce(state, dialogueScript(static_cast<int>(state.range(0))), true);
}
BENCHMARK(BM_DialogueScriptsWithListing)->RangeMultiplier(10)->Range(10, 10000)->Complexity();

void BM_LongFunction(benchmark::State& state) {
  compileOnce(state, longFunction(static_cast<int>(state.range(0))), false);
}
BENCHMARK(BM_LongFunction)->RangeMultiplier(10)->Range(100, 100000)->Complexity();

}  // namespace

BENCHMARK_MAIN();
