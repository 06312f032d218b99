// The few platform services the compiler needs beyond the standard library:
// a modal message box for internal errors, the two ways of ending the process,
// and what the driver needs to guard its output files.
//
// This machine has no windowing system, so the message box shows its text as one
// line on standard error. Every fatal exit of the program goes through fatalExit,
// so that tests and fuzz targets can intercept it with a hook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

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

// What makes a file the file it is: two names of one file (links, /dev/stdout
// and the stream it stands for, ...) have the same identity.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file a path names, following links; none if there is no
// such file (yet).
std::optional<FileIdentity> identityOfPath(const char* path);
// The identity of the file an open stream reads or writes; none if the stream
// has no file, such as a standard stream that was closed.
std::optional<FileIdentity> identityOfStream(std::FILE* stream);
// Whether a path names the null device, which keeps nothing written to it.
bool isNullDevice(const char* path);
// The size of the regular file an open stream reads; none for a pipe, a device
// and the like, whose size cannot be told ahead.
std::optional<uint64_t> regularFileSize(std::FILE* stream);

// Closes a stream and cuts its file to length 0, without allocating, so that a
// failed run leaves no partial output even when memory has run out. A file that
// cannot be cut, such as a device, is only closed.
void closeEmptied(std::FILE* stream);

// The bytes of each stretch that a store growing from front to back readies
// ahead of its writes: short, so that memory readied and never written stays small.
inline constexpr std::size_t kFreshPagesAhead = std::size_t{1} << 18;

// Readies the whole pages within [begin, begin + bytes) for writing in one call,
// rather than stopping once for each page at its first write, which costs
// several times as much. Only a request: where the system cannot, the pages come
// at their first write as usual.
void takeFreshPages(void* begin, std::size_t bytes);

// Lets a write past the file size limit fail, to be reported, instead of ending
// the process with SIGXFSZ and a partial file.
void ignoreFileSizeSignal();

}  // namespace solvane::platform
