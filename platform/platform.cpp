#include "platform/platform.h"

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

}  // namespace solvane::platform
