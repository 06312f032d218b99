#include "platform/platform.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace solvane::platform {

namespace {

FatalExitHook fatalExitHook = nullptr;

constexpr const char* kNullDevicePath = "/dev/null";

FileIdentity identityOf(const struct stat& status) {
  return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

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

std::optional<FileIdentity> identityOfPath(const char* path) {
  struct stat status;
  if (stat(path, &status) != 0) return std::nullopt;
  return identityOf(status);
}

std::optional<FileIdentity> identityOfStream(std::FILE* stream) {
  struct stat status;
  if (fstat(fileno(stream), &status) != 0) return std::nullopt;
  return identityOf(status);
}

std::optional<uint64_t> regularFileSize(std::FILE* stream) {
  struct stat status;
  if (fstat(fileno(stream), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(status.st_size);
}

// The device itself, not its name: any node of the null device counts.
bool isNullDevice(const char* path) {
  struct stat status;
  struct stat null;
  return stat(path, &status) == 0 && S_ISCHR(status.st_mode) && stat(kNullDevicePath, &null) == 0 &&
         status.st_rdev == null.st_rdev;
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

void takeFreshPages(void* begin, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
  // A system of larger pages refuses a start that is not on one of them.
  constexpr std::uintptr_t kPage = 4096;
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  const std::uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (start + bytes) & ~(kPage - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  static_cast<void>(begin);
  static_cast<void>(bytes);
#endif
}

}  // namespace solvane::platform
