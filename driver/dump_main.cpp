// SolvaneDump: prints what a module file holds (the output is described in
// driver/module_dump.h). Usage: SolvaneDump <module file>
//
// A file that cannot be read, that is not a well-formed module, or that needs
// more memory than the process can have gives a message on standard error and
// exit status 1.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
constexpr char kCannotRead[] = "SolvaneDump: cannot read module file %s: %s\n";
constexpr char kNotRegular[] = "not a regular file";
constexpr char kDamaged[] =
    "SolvaneDump: damaged module file %s: %s section, byte offset %zu: %s\n";
constexpr char kCannotWrite[] = "SolvaneDump: cannot write the output\n";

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

// Reads a regular file whole; else returns the reason it cannot. The module is
// parsed against its length, so the size must be known before the first byte
// is read: then the buffer is allocated once, and no count can make the reader
// wait for more. A pipe, a terminal or a device such as /dev/zero has no size,
// and may never end, so it is refused; a module passed through a pipe can be
// saved to a file first. Opening does not wait: a FIFO without a writer is
// refused at once instead of blocking.
const char* readRegularFile(const char* path, std::vector<uint8_t>& bytes) {
  const Descriptor file(open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return std::strerror(errno);
  struct stat status;
  if (fstat(file.get(), &status) != 0) return std::strerror(errno);
  if (!S_ISREG(status.st_mode)) return kNotRegular;
  bytes.resize(static_cast<std::size_t>(status.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(file.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::strerror(errno);
    if (n == 0) break;  // the file has shrunk since it was measured
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return nullptr;
}

int dumpFile(const char* path) {
  std::vector<uint8_t> bytes;
  if (const char* reason = readRegularFile(path, bytes)) {
    std::fprintf(stderr, kCannotRead, path, reason);
    return 1;
  }
  solvane::Module module;
  solvane::ReadError error;
  if (!solvane::readModule(bytes, module, error)) {
    std::fprintf(stderr, kDamaged, path, error.section.c_str(), error.offset,
                 error.message.c_str());
    return 1;
  }
  if (!solvane::dumpModule(stdout, module)) {
    std::fputs(kCannotWrite, stderr);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  try {
    return dumpFile(argv[1]);
  } catch (const std::bad_alloc&) {
    std::fputs(solvane::kOutOfMemory, stderr);
    return 1;
  }
}
