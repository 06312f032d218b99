// Fuzz target: runs arbitrary bytes on the machine as `varno run` runs them,
// read as a module, or, when the mode byte asks, compiled as a VARNO source.
// The input's front holds a world file, the input lines and the argument lines,
// each a string as the data provider spells one (ended by a backslash and
// another byte, a backslash doubled); the rest is the module or the source but
// for its last three bytes: the last chooses the mode, the two before it the
// function. A module's entry point or any address of its
// code is run, a source's every function; each run has a low step limit, a
// world file that the parser refuses is run without, and the events are
// written in both forms. Any crash, sanitizer report, hang, leak or run that
// ends neither with a return nor with a fault is a fault of the machine.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "machine/host.h"
#include "machine/machine.h"
#include "machine/session.h"
#include "machine/transcript.h"
#include "machine/world_file.h"
#include "varno/load_program.h"

namespace {

constexpr uint64_t kMaxSteps = 10'000;
constexpr std::size_t kMaxWorld = 4096;
constexpr std::size_t kMaxInput = 4096;
constexpr uint64_t kMaxArguments = 16;
constexpr std::size_t kMaxSourceFunctions = 8;

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "machine_fuzzer: %s\n", what);
  std::abort();
}

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> result;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    result.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return result;
}

void runOne(const solvane::machine::Program& program, uint32_t address,
            const std::string& worldText, const std::vector<std::string>& inputLines,
            const std::vector<std::string>& argumentLines, bool json) {
  // As many arguments as the signature counts: the argument lines, then empty texts.
  std::vector<std::string> args;
  if (const auto count = solvane::machine::parameterCount(program, address)) {
    if (*count > kMaxArguments) return;
    args.resize(*count);
    for (uint64_t index = 0; index < *count && index < argumentLines.size(); ++index) {
      args[index] = argumentLines[index];
    }
  }
  const solvane::machine::StateFunctions functions;
  solvane::machine::World world;
  solvane::machine::WorldError worldError;
  if (!solvane::machine::parseWorld(worldText, functions, world, worldError)) world = {};
  solvane::machine::InputLines input(inputLines);
  std::size_t written = 0;
  const auto count = [&written](std::string_view text) { written += text.size(); };
  solvane::machine::EventWriter events(
      json ? solvane::machine::EventFormat::kJson : solvane::machine::EventFormat::kTranscript,
      count);
  const solvane::machine::Outcome outcome =
      solvane::machine::runSession({program, address, args, std::move(world), kMaxSteps}, functions,
                                   input, {count, count}, &events);
  check(outcome.returned != !outcome.fault.empty(), "a run ends with neither or both");
  check(outcome.steps <= kMaxSteps, "a run passes its step limit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider choices(data, size);
  const uint8_t mode = choices.ConsumeIntegral<uint8_t>();
  const uint16_t which = choices.ConsumeIntegral<uint16_t>();
  const std::string worldText = choices.ConsumeRandomLengthString(kMaxWorld);
  const std::vector<std::string> inputLines = lines(choices.ConsumeRandomLengthString(kMaxInput));
  const std::vector<std::string> argumentLines =
      lines(choices.ConsumeRandomLengthString(kMaxInput));
  const std::string bytes = choices.ConsumeRemainingBytesAsString();
  const bool isSource = (mode & 1) != 0;
  const bool json = (mode & 2) != 0;

  solvane::varno::LoadedProgram loaded;
  std::string error;
  if (!solvane::varno::loadProgramBytes("fuzz", bytes, isSource, loaded, error)) {
    check(!error.empty(), "a program is refused without a reason");
    return 0;
  }
  const solvane::machine::Program& program = loaded.program;
  if (isSource) {
    for (std::size_t index = 0; index < program.functions.size() && index < kMaxSourceFunctions;
         ++index) {
      const uint32_t address = program.functions[index].address;
      runOne(program, address, worldText, inputLines, argumentLines, json);
      if (loaded.statements) loaded.statements->locate(address);
    }
    return 0;
  }
  // An entry point, or, past the entry table, any address of the code and one past it.
  const std::size_t entries = program.functions.size();
  uint32_t address = 0;
  if (which % (entries + 1) < entries) {
    address = program.functions[which % (entries + 1)].address;
  } else {
    address = static_cast<uint32_t>(which % (program.words.size() + 1));
  }
  runOne(program, address, worldText, inputLines, argumentLines, json);
  return 0;
}
