#include "platform/platform.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace solvane::platform {

namespace {

FatalExitHook fatalExitHook = nullptr;

}  // namespace

// Without a windowing system the box is its text as one line on standard
// error; nobody needs to dismiss it.
void messageBox(const char* text, BoxStyle) {
  std::fputs(text, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

FatalExitHook setFatalExitHook(FatalExitHook hook) {
  const FatalExitHook previous = fatalExitHook;
  fatalExitHook = hook;
  return previous;
}

void fatalExit(int status, ExitKind kind) {
  if (fatalExitHook != nullptr) fatalExitHook(status, kind);
  if (kind == ExitKind::Quick) std::_Exit(status);
  std::exit(status);
}

// The descriptor outlives the stream, so that the bytes the stream still
// buffers go out before the file is cut, never after.
void closeEmptied(std::FILE* stream) {
  const int descriptor = dup(fileno(stream));
  std::fclose(stream);
  if (descriptor < 0) return;
  // Nothing more can be done where the file cannot be cut.
  [[maybe_unused]] const int ignored = ftruncate(descriptor, 0);
  close(descriptor);
}

void ignoreFileSizeSignal() {
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace solvane::platform
