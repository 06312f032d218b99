// SolvaneDump: prints what a module file holds (the output is described in
// driver/module_dump.h). Usage: SolvaneDump <module file> | --help | --version
//
// A file that cannot be read, that is not a well-formed module, or that needs
// more memory than the process can have gives a message on standard error and
// exit status 1.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/module_dump.h"
#include "output/module_reader.h"

namespace {

constexpr char kUsage[] = "Usage: SolvaneDump <module file>\n";
constexpr char kHelp[] =
    "Usage: SolvaneDump <module file>\n"
    "       SolvaneDump --help | --version\n"
    "\n"
    "Prints what a VARNO module file holds, also one that shipped without its\n"
    "source: the counts of code words, constants and entry points; every constant,\n"
    "its text whole between double quotes with C-style escapes; the entry points;\n"
    "and the code, one line per word as in a listing. A code line cuts a long text\n"
    "as the listing does, marks the cut and names the constant, such as\n"
    "'\"Welcome to the Crooked Lanter\"... (constant 000003)'. The file must be a\n"
    "regular file; a damaged module is refused with the section and the byte offset\n"
    "of the fault.\n"
    "\n"
    "Options:\n"
    "  --help       print this help and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "Exit status: 0 when the module was printed, 1 when the command line is wrong,\n"
    "the file cannot be read or is no well-formed module, or the output cannot be\n"
    "written.\n";
constexpr char kVersion[] = "SolvaneDump " SOLVANE_VERSION "\n";
constexpr char kCannotRead[] = "SolvaneDump: cannot read module file %s: %s\n";
constexpr char kNotRegular[] = "not a regular file";
constexpr char kDamaged[] =
    "SolvaneDump: damaged module file %s: %s section, byte offset %zu: %s\n";
constexpr char kCannotWrite[] = "SolvaneDump: cannot write the output\n";

// The bytes read before the rest of the file: the code-word count.
constexpr std::size_t kHeadSize = 4;
// What readRegularFile returns for a file whose head the module reader refused.
constexpr char kDamagedHead[] = "damaged";

// Closes the descriptor however the reading ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads into bytes[from, size) from the descriptor's position; a file that has
// shrunk since it was measured leaves `bytes` cut to what it holds.
const char* readAll(int fd, std::vector<uint8_t>& bytes, std::size_t from = 0) {
  std::size_t got = from;
  while (got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::strerror(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return nullptr;
}

// Reads a regular file whole; else returns the reason it cannot, or fills
// `damaged` and returns kDamagedHead. The module is parsed against its length,
// so the size must be known before the first byte is read: then the code-word
// count is checked against it before anything more is read, the buffer is
// allocated once, and no count can make the reader wait for more. A pipe, a
// terminal or a device such as /dev/zero has no size, and may never end, so it
// is refused; a module passed through a pipe can be saved to a file first.
// Opening does not wait: a FIFO without a writer is refused at once instead of
// blocking.
const char* readRegularFile(const char* path, std::vector<uint8_t>& bytes,
                            solvane::ReadError& damaged) {
  const Descriptor file(open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return std::strerror(errno);
  struct stat status;
  if (fstat(file.get(), &status) != 0) return std::strerror(errno);
  if (!S_ISREG(status.st_mode)) return kNotRegular;
  const auto size = static_cast<uint64_t>(status.st_size);
  const auto headSize = static_cast<std::size_t>(std::min<uint64_t>(size, kHeadSize));
  bytes.resize(headSize);
  if (const char* reason = readAll(file.get(), bytes)) return reason;
  // A head cut short means the file has shrunk: what was read is all of it.
  if (bytes.size() < headSize) return nullptr;
  if (!solvane::checkModuleHead(bytes, size, damaged)) return kDamagedHead;
  bytes.resize(static_cast<std::size_t>(size));
  return readAll(file.get(), bytes, headSize);
}

int reportDamaged(const char* path, const solvane::ReadError& error) {
  std::fprintf(stderr, kDamaged, path, error.section.c_str(), error.offset, error.message.c_str());
  return 1;
}

int dumpFile(const char* path) {
  std::vector<uint8_t> bytes;
  solvane::ReadError error;
  if (const char* reason = readRegularFile(path, bytes, error)) {
    if (reason == kDamagedHead) return reportDamaged(path, error);
    std::fprintf(stderr, kCannotRead, path, reason);
    return 1;
  }
  solvane::Module module;
  if (!solvane::readModule(bytes, module, error)) return reportDamaged(path, error);
  if (!solvane::dumpModule(stdout, module)) {
    std::fputs(kCannotWrite, stderr);
    return 1;
  }
  return 0;
}

// Prints a text of the command line itself, with the status of that.
int printText(const char* text) {
  std::fputs(text, stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fputs(kCannotWrite, stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  if (std::strcmp(argv[1], "--help") == 0) return printText(kHelp);
  if (std::strcmp(argv[1], "--version") == 0) return printText(kVersion);
  try {
    return dumpFile(argv[1]);
  } catch (const std::bad_alloc&) {
    std::fputs(solvane::kOutOfMemory, stderr);
    return 1;
  }
}
