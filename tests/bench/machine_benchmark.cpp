// The machine's speed on a loop of numeric operations, machine_loop.varno, in
// code words a second. `machine_vs_lua.py` times the same loop as a whole
// `varno run` beside lua5.4.
//
//   cmake --build build --target machine_benchmark && build/machine_benchmark
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "machine/session.h"
#include "varno/load_program.h"

namespace {

void loopOfNumericOperations(benchmark::State& state) {
  solvane::varno::LoadedProgram loaded;
  std::string error;
  if (!solvane::varno::loadProgram(SOLVANE_BENCH_DIR "/machine_loop.varno", true, loaded, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const solvane::machine::StateFunctions functions;
  const std::vector<std::string> args = {std::to_string(state.range(0))};
  uint64_t words = 0;
  for (auto _ : state) {
    solvane::machine::InputLines input(std::vector<std::string>{});
    const solvane::machine::Outcome outcome = solvane::machine::runSession(
        {loaded.program, loaded.program.findFunction("loop")->address, args, {}, UINT64_MAX},
        functions, input, {}, nullptr);
    benchmark::DoNotOptimize(outcome.result);
    words += outcome.steps;
  }
  state.counters["words/s"] =
      benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
}
BENCHMARK(loopOfNumericOperations)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
