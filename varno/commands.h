// The commands of `varno`, the compiler's front end for people and tools. Each
// command takes the arguments that follow its name and returns the process's
// exit status: 0 for success, 1 when the work failed, 2 for a usage error.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace solvane::varno {

struct Command {
  std::string_view name;
  std::string_view summary;  // one line in `varno --help`
  int (*run)(std::span<char*> args);
};

int runBuild(std::span<char*> args);
int runCheck(std::span<char*> args);
int runFunctions(std::span<char*> args);
int runKeys(std::span<char*> args);
int runLsp(std::span<char*> args);
int runRun(std::span<char*> args);
int runTest(std::span<char*> args);

// Runs the command that the first of `args` names (the program name left out)
// and returns the process's exit status. Running out of memory ends any command
// with "varno: error: Cannot allocate memory" and status 1.
int runVarno(std::span<char*> args);

// The commands in the order that `varno --help` lists them.
std::span<const Command> commands();

// Prints "varno VERSION" on standard output and returns the status of that.
int printVersion();

// The status of a command whose results went to standard output: 0 when all of
// it reached its file or pipe, else 1 after a message.
int finishOutput();

// Prints "varno: error: MESSAGE" and a pointer to the help of the command (or of
// varno itself when command is empty) on standard error, and returns 2.
int usageError(std::string_view command, std::string_view message);

// Appends a text with its control characters written as escapes ("\n",
// "\x1B"), so that a message that holds it, a file's name say, stays one line.
void appendOneLine(std::string& line, std::string_view text);
// Appends a byte as two hexadecimal digits.
void appendHex(std::string& text, unsigned char byte);
// A file or a name in single quotes, as the messages of the commands show it,
// its control characters written as escapes.
std::string inQuotes(std::string_view text);

// The file name ending of a VARNO source.
inline constexpr std::string_view kSourceExtension = ".varno";

// The value of an option at args[index]: "-o VALUE" or "-oVALUE" for a short
// one, "--name VALUE" or "--name=VALUE" for a long one. The index moves to the
// value's argument; nothing when args[index] is not `option`, and an empty value
// when the value is missing.
std::optional<std::string_view> optionValue(std::span<char*> args, std::size_t& index,
                                            std::string_view option);

}  // namespace solvane::varno
