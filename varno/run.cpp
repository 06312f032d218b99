// varno run: runs one function of a script or a module on the machine, with a
// host that stands in for the engine: what `$SAY` says is printed, `$LISTEN`
// reads the input, and a world file gives the other functions' answers and the
// state the run starts with.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/session.h"
#include "machine/world_file.h"
#include "varno/commands.h"
#include "varno/compile_source.h"
#include "varno/load_program.h"

namespace solvane::varno {

namespace {

// The name under which parseArguments and runRun report their usage errors.
constexpr std::string_view kRunCommand = "run";
constexpr std::string_view kPrompt = "> ";

constexpr char kRunHelp[] =
    "Usage: varno run FILE FUNCTION [ARG...] [--world WORLD] [--input INPUT]\n"
    "                 [--max-steps N] [--trace | --format=json]\n"
    "\n"
    "Runs FUNCTION of FILE with the ARGs on a machine that stands in for the game.\n"
    "A FILE ending in .varno is compiled first, and FUNCTION may be any of its\n"
    "functions; any other FILE is read as a module, and FUNCTION is one of its\n"
    "entry points. A function inside another is named 'outer@inner'.\n"
    "\n"
    "Each $SAY text is printed as a line, $DEBUG texts go to standard error, and\n"
    "each $LISTEN reads a line of the input (prompted for on standard error at a\n"
    "terminal). Every other system function answers as the world file says, or\n"
    "with the empty text; the setters, getters, deleters and $IF_ tests of the\n"
    "game state keep their values. A fault stops the run with\n"
    "'FILE:LINE:COL: fault: MESSAGE' at the statement of a script, or\n"
    "'FILE: fault: MESSAGE at address A' in a module, on standard error.\n"
    "\n"
    "The world file, in JSON:\n"
    "  {\"answers\": {\"$Myself\": \"Bob\", \"$RANDOM\": [\"3\", \"5\"]},\n"
    "   \"state\": [[\"$GET_PARTY_ASL\", \"millQuest\", \"accepted\"]]}\n"
    "A text answers every call of its function, a list the calls in order and then\n"
    "the empty text; each state entry is a getter, its keys and the value.\n"
    "\n"
    "Options:\n"
    "  --world WORLD    the answers and the starting state\n"
    "  --input INPUT    the lines that $LISTEN reads, instead of standard input\n"
    "  --max-steps N    stop with a fault after N code words (default 10000000)\n"
    "  --trace          print the transcript instead: a line per system call,\n"
    "                   NAME(\"arg\", ...) = \"result\", then 'return \"TEXT\"' or\n"
    "                   'fault: MESSAGE at address A', then a line per state entry\n"
    "  --format=json    print one JSON object per line instead: each call, the end\n"
    "                   and the final state\n"
    "  --help           print this help and exit\n"
    "  --version        print the version and exit\n"
    "  --               the arguments that follow are ARGs, even if they begin '--'\n"
    "\n"
    "Exit status: 0 after a return, 1 after a fault or when FILE does not compile\n"
    "or cannot be read, 2 on a usage error (an unknown FUNCTION, a wrong number of\n"
    "ARGs, a malformed world file).\n";

// kText prints what $SAY says through printLine. kTrace and kJson instead have runRun build an
// EventWriter, which then supplies the lines on standard output.
enum class Form { kText, kTrace, kJson };

// What parseArguments has gathered for runRun. The views point into the argument strings, so a
// request must not outlive them. An option that was not given keeps the initializer shown here,
// and an empty world or input means the option was absent.
struct RunRequest {
  std::vector<std::string_view> operands;  // FILE, FUNCTION, ARG...
  std::optional<std::string_view> world;
  std::optional<std::string_view> input;
  uint64_t maxSteps = machine::kDefaultMaxSteps;
  Form form = Form::kText;
};

// Reads the options wherever they stand; every other argument is an operand, as
// is every argument after "--", so that an ARG such as "-5" needs no quoting.
std::optional<int> parseArguments(std::span<char*> args, RunRequest& request) {
  bool operandsOnly = false;
  for (std::size_t index = 0; index < args.size(); ++index) {
    const std::string_view arg = args[index];
    // After "--" this test takes everything, a second "--" included. With `run a.varno f --
    // --trace` the operands are a.varno, f and --trace, and the form stays kText.
    if (operandsOnly || !arg.starts_with("--")) {
      request.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      operandsOnly = true;
    } else if (arg == "--help") {
      std::fputs(kRunHelp, stdout);
      // Returning here skips the operand checks at the end, so --help works without FILE or
      // FUNCTION. It also leaves the later arguments unread, while a wrong option before it has
      // already ended the command.
      return finishOutput();
    } else if (arg == "--version") {
      return printVersion();
    } else if (arg == "--trace") {
      request.form = Form::kTrace;
    } else if (arg == "--format=json" || arg == "--format=text") {
      // --trace and --format write the same field, so the last one given decides: `--trace
      // --format=text` is a plain run again.
      request.form = arg == "--format=json" ? Form::kJson : Form::kText;
    } else if (const auto world = optionValue(args, index, "--world")) {
      if (world->empty()) return usageError(kRunCommand, "--world needs the world file");
      request.world = world;
    } else if (const auto input = optionValue(args, index, "--input")) {
      if (input->empty()) return usageError(kRunCommand, "--input needs the input file");
      request.input = input;
    } else if (const auto steps = optionValue(args, index, "--max-steps")) {
      const auto [end, error] =
          std::from_chars(steps->data(), steps->data() + steps->size(), request.maxSteps);
      // from_chars stops at the first character that does not fit, so "10k" would give 10 with
      // `end` at the k; comparing `end` with the end of the text refuses it. A "-5" matches
      // nothing for an unsigned type, and a number too large for maxSteps sets `error`, so both
      // are refused as well.
      if (steps->empty() || error != std::errc() || end != steps->data() + steps->size()) {
        return usageError(kRunCommand, "--max-steps needs a whole number of steps");
      }
    } else {
      return usageError(kRunCommand, "unknown option '" + std::string(arg) + "'");
    }
  }
  // The count is checked after the loop because options may stand before or between the operands.
  // runRun relies on it when it indexes FILE and FUNCTION.
  if (request.operands.empty()) return usageError(kRunCommand, "no file given");
  if (request.operands.size() == 1) return usageError(kRunCommand, "no function given");
  // An empty result means that the command goes on; a value is the exit status to end with at
  // once.
  return std::nullopt;
}

// Returns the exit status for an unreadable file, so a caller can report and leave in one
// statement. The views carry their length into the format as an int precision, since they need not
// end in a zero byte.
int cannotRead(std::string_view what, std::string_view path, const std::string& reason) {
  std::fprintf(stderr, "varno: error: cannot read %.*s '%.*s': %s\n", static_cast<int>(what.size()),
               what.data(), static_cast<int>(path.size()), path.data(), reason.c_str());
  return 1;
}

// Writes the line by its length and not as a format, so a '%' or a zero byte in a script's text
// comes out unchanged. It serves $SAY in the text form and the EventWriter in the others.
void printLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

// Like printLine, but on standard error, so $DEBUG texts do not mix with a transcript or JSON
// lines on standard output.
void printError(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

// A fault in a compiled source is shown at the statement of its word, as an
// editor finds it; one in a module, or at a word of no statement, at its address.
void reportFault(std::string_view file, const LoadedProgram& loaded,
                 const machine::Outcome& outcome) {
  const std::string fault(outcome.fault);
  // Without a statement table the lookup is skipped, and `at` is empty just as when the table has
  // no place for the address. Both cases fall through to the message with the address.
  const std::optional<SourceLocation> at =
      loaded.statements ? loaded.statements->locate(outcome.address) : std::nullopt;
  if (at) {
    std::fprintf(stderr, "%.*s:%d:%lld: fault: %s\n", static_cast<int>(file.size()), file.data(),
                 at->line, static_cast<long long>(at->column), fault.c_str());
    return;
  }
  std::fprintf(stderr, "%.*s: fault: %s at address %u\n", static_cast<int>(file.size()),
               file.data(), fault.c_str(), outcome.address);
}

}  // namespace

// Settles the arguments, the world, the program, the function and the input file in that order,
// and leaves at the first that fails. runSession is reached only when each of them is ready.
int runRun(std::span<char*> args) {
  RunRequest request;
  if (const std::optional<int> status = parseArguments(args, request)) return *status;
  // parseArguments has refused fewer than two operands, so both indexes and the `begin() + 2`
  // below are in range. With exactly two, runArgs is empty.
  const std::string_view file = request.operands[0];
  const std::string_view functionName = request.operands[1];
  const std::vector<std::string> runArgs(request.operands.begin() + 2, request.operands.end());

  // One table serves both parseWorld and runSession, so the state entries of the world file and
  // the calls of the run are understood by the same set of functions.
  const machine::StateFunctions functions;
  machine::World world;
  if (request.world) {
    std::string json;
    std::string reason;
    // A world file that cannot be read ends with status 1, while one that is read but malformed is
    // a usage error. Without --world the run gets the default World.
    if (!readSource(*request.world, json, reason))
      return cannotRead("world file", *request.world, reason);
    machine::WorldError error;
    if (!machine::parseWorld(json, functions, world, error)) {
      std::string message = "world file '" + std::string(*request.world);
      message += "': " + error.place;
      return usageError(kRunCommand, message += ": " + error.problem);
    }
  }

  LoadedProgram loaded;
  std::string error;
  // The extension alone decides whether FILE is compiled or read as a module. The error text is
  // printed as loadProgram made it, with no prefix or newline added here.
  if (!loadProgram(file, file.ends_with(kSourceExtension), loaded, error)) {
    std::fputs(error.c_str(), stderr);
    return 1;
  }
  std::string problem;
  // The number of ARGs goes into the lookup, so a wrong count is refused with `problem` before any
  // code of the program runs.
  const machine::Program::Function* function =
      findRunnable(loaded, file, functionName, runArgs.size(), problem);
  if (function == nullptr) return usageError(kRunCommand, problem);

  // The input is opened last, after the other checks, so none of the earlier returns has a file to
  // close.
  std::FILE* inputFile = stdin;
  if (request.input) {
    inputFile = std::fopen(std::string(*request.input).c_str(), "rb");
    if (inputFile == nullptr) return cannotRead("input file", *request.input, std::strerror(errno));
  }
  // The prompt needs the text form, no --input and a terminal as standard input. A --trace run at
  // a terminal therefore waits for lines without prompting.
  const bool prompted = request.form == Form::kText && !request.input && isatty(STDIN_FILENO);
  machine::InputLines input(inputFile, prompted ? std::string(kPrompt) : std::string());

  machine::Host::Outputs outputs;
  // In the trace and JSON forms `say` stays unset, because printLine is then the writer's outlet
  // and a $SAY text would otherwise be printed among the event lines.
  if (request.form == Form::kText) outputs.say = printLine;
  outputs.debug = printError;
  // The writer is held here, outside the branch, because runSession is given its address and it
  // must live until that call returns. In the text form it stays empty and a null pointer is
  // passed.
  std::optional<machine::EventWriter> events;
  if (request.form != Form::kText) {
    events.emplace(request.form == Form::kJson ? machine::EventFormat::kJson
                                               : machine::EventFormat::kTranscript,
                   printLine);
  }
  // The world and the outputs are moved into the session and must not be used after this call;
  // `loaded` is still needed by reportFault.
  const machine::Outcome outcome = machine::runSession(
      {loaded.program, function->address, runArgs, std::move(world), request.maxSteps}, functions,
      input, std::move(outputs), events ? &*events : nullptr);
  // Closes only a file opened above; standard input is left open.
  if (request.input) std::fclose(inputFile);

  // A fault is reported on standard error in every form, also when a transcript or JSON was asked
  // for.
  if (!outcome.returned) reportFault(file, loaded, outcome);
  // finishOutput is called after a fault too, but its status counts only for a run that returned;
  // a fault gives 1 whatever it says.
  const int written = finishOutput();
  return outcome.returned ? written : 1;
}

}  // namespace solvane::varno
