// The few platform services the compiler needs beyond the standard library:
// a modal message box for internal errors and the two ways of ending the process.
//
// This machine has no windowing system, so the message box shows its text as one
// line on standard error. Every fatal exit of the program goes through fatalExit,
// so that tests and fuzz targets can intercept it with a hook.
#pragma once

namespace solvane::platform {

enum class BoxStyle {
  TopMost,           // internal errors and warnings
  TopMostTaskModal,  // the out-of-memory message
};

// Shows text in a message box with an OK button and waits until it is dismissed.
void messageBox(const char* text, BoxStyle style);

enum class ExitKind {
  Normal,  // streams flushed, process-wide objects destroyed
  Quick,   // neither: used only when code memory is exhausted
};

// Called instead of ending the process while installed. A hook that returns lets
// fatalExit end the process after all; a test hook throws instead.
using FatalExitHook = void (*)(int status, ExitKind kind);

// Installs a hook (nullptr removes it) and returns the one installed before.
FatalExitHook setFatalExitHook(FatalExitHook hook);

// Ends the process with the given status, through the installed hook if any.
[[noreturn]] void fatalExit(int status, ExitKind kind = ExitKind::Normal);

}  // namespace solvane::platform
