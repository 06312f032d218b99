// varno lsp: the language server that editors start, over standard input and
// output.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "lsp/server.h"
#include "varno/commands.h"
#include "varno/compile_source.h"

namespace solvane::varno {

namespace {

constexpr std::string_view kLspCommand = "lsp";

constexpr char kLspHelp[] =
    "Usage: varno lsp\n"
    "\n"
    "Runs the VARNO language server, which editors start for VARNO scripts. It\n"
    "speaks the Language Server Protocol 3.17 over standard input and output, with\n"
    "each change of a document sent as the edits it makes, and answers with the\n"
    "compiler's error as you type, hover, completion, go to definition and the\n"
    "document's functions. Messages for people go to standard error.\n"
    "\n"
    "Options:\n"
    "  --stdio      talk over standard input and output, the one way there is\n"
    "               (for clients that name it)\n"
    "  --help       print this help and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "Exit status: 0 when the editor shut the server down before it exited, else 1;\n"
    "2 on a usage error.\n";

}  // namespace

int runLsp(std::span<char*> args) {
  for (const std::string_view arg : args) {
    if (arg == "--help") {
      std::fputs(kLspHelp, stdout);
      return finishOutput();
    }
    if (arg == "--version") return printVersion();
    if (arg == "--stdio") continue;
    return usageError(kLspCommand, "unexpected argument '" + std::string(arg) + "'");
  }
  // Standard output carries the protocol alone: anything else that would be
  // printed there goes to standard error instead.
  std::fflush(stdout);
  const int protocol = dup(STDOUT_FILENO);
  if (protocol < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    std::fprintf(stderr, "varno: error: cannot take over standard output\n");
    return 1;
  }
  // An editor that goes away breaks the pipe: the next write fails and ends the
  // server, instead of a signal.
  std::signal(SIGPIPE, SIG_IGN);
  lsp::ServerOptions options{SOLVANE_VERSION, [](Compilation& compilation, std::string_view text) {
                               return compileSource(compilation, text);
                             }};
  return lsp::serve(lsp::fileSource(STDIN_FILENO), lsp::fileSink(protocol), std::move(options),
                    lsp::fileReady(STDIN_FILENO));
}

}  // namespace solvane::varno
