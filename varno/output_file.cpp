#include "varno/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "output/same_file.h"
#include "platform/platform.h"

namespace solvane::varno {

namespace {

namespace fs = std::filesystem;

// The names of the temporary files that exist at the moment, where a signal
// handler can reach them without taking a lock. A build has a module and a
// listing in the making at the most.
std::array<std::atomic<const char*>, 8> temporaries{};

void removeTemporaries() {
  for (auto& slot : temporaries) {
    if (const char* name = slot.load()) unlink(name);
  }
}

extern "C" void removeTemporariesAndDie(int signal) {
  removeTemporaries();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

platform::FatalExitHook earlierHook = nullptr;

void removeTemporariesAndExit(int status, platform::ExitKind kind) {
  removeTemporaries();
  if (earlierHook != nullptr) earlierHook(status, kind);
}

// The signals that end a build from outside, typed at its terminal, its
// terminal gone or its reader gone: each removes the temporary files first.
constexpr std::array kEndingSignals = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM};

// Once, before the first temporary file is made. A signal that the process was
// told to ignore, as under nohup, stays ignored.
void removeTemporariesOnExit() {
  static const bool installed = [] {
    for (const int signal : kEndingSignals) {
      struct sigaction action = {};
      sigaction(signal, nullptr, &action);
      if (action.sa_handler == SIG_IGN) continue;
      action.sa_handler = removeTemporariesAndDie;
      sigemptyset(&action.sa_mask);
      action.sa_flags = 0;
      sigaction(signal, &action, nullptr);
    }
    earlierHook = platform::setFatalExitHook(removeTemporariesAndExit);
    return true;
  }();
  static_cast<void>(installed);
}

bool track(const char* name) {
  for (auto& slot : temporaries) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, name)) return true;
  }
  return false;
}

void untrack(const char* name) {
  for (auto& slot : temporaries) {
    const char* held = name;
    slot.compare_exchange_strong(held, nullptr);
  }
}

// Holds every signal that can be held back for as long as it lives: a
// temporary file is never made without being tracked, and the outputs of a
// build go into place together or not at all.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigfillset(&held);
    sigprocmask(SIG_BLOCK, &held, &saved_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

// The folder that a file of `target` goes into.
std::string folderOf(const std::string& target) {
  const fs::path folder = fs::path(target).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

// Exclusive advisory locks on the folders that the outputs are renamed into,
// held for as long as it lives, so that two builds put their outputs in place
// one after the other. A lock on an output itself would not do: the rename
// replaces the file that holds it. The folders are locked in the order of
// their identities, so that two builds never wait for each other. A folder that
// cannot be opened for reading goes unlocked rather than stopping the build.
class FolderLocks {
 public:
  explicit FolderLocks(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
      const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (descriptor < 0) continue;
      const std::optional<platform::FileIdentity> identity = identityOf(descriptor);
      if (!identity || std::ranges::any_of(locked_, [&](const Locked& each) {
            return each.identity == *identity;
          })) {
        close(descriptor);
        continue;
      }
      locked_.push_back({*identity, descriptor});
    }
    std::ranges::sort(locked_, [](const Locked& a, const Locked& b) {
      return std::pair(a.identity.device, a.identity.inode) <
             std::pair(b.identity.device, b.identity.inode);
    });
    for (const Locked& each : locked_) {
      while (flock(each.descriptor, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FolderLocks() {
    for (const Locked& each : locked_) close(each.descriptor);
  }
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;

 private:
  struct Locked {
    platform::FileIdentity identity;
    int descriptor;
  };
  static std::optional<platform::FileIdentity> identityOf(int descriptor) {
    struct stat status;
    if (fstat(descriptor, &status) != 0) return std::nullopt;
    return platform::FileIdentity{static_cast<uint64_t>(status.st_dev),
                                  static_cast<uint64_t>(status.st_ino)};
  }
  std::vector<Locked> locked_;
};

// The hidden name of the temporary file for `target` in its folder, with the
// characters that mkstemp replaces at its end. A long name is cut so that the
// temporary one stays within the longest name the folder takes.
std::string temporaryName(const std::string& target) {
  constexpr std::string_view kMark = ".";
  constexpr std::string_view kUnique = ".XXXXXX";
  const fs::path path(target);
  const std::string folder = folderOf(target);
  const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
  const std::size_t room = static_cast<std::size_t>(longest > 0 ? longest : NAME_MAX);
  std::string name = path.filename().string();
  const std::size_t keep =
      room > kMark.size() + kUnique.size() ? room - kMark.size() - kUnique.size() : 0;
  if (name.size() > keep) name.resize(keep);
  return (path.parent_path() / (std::string(kMark) + name + std::string(kUnique))).string();
}

// Why the folder cannot hold a new file, when it is the folder's doing rather
// than that of the path to it.
bool folderRefuses(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

// The mode that the file would get from an open of its own.
mode_t modeOfANewFile() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::string path)
    : path_(std::move(path)), target_(followLinks(path_, targetError_).string()) {}

OutputFile::~OutputFile() {
  abandon();
}

bool OutputFile::create(std::string& error) {
  // Asked of the name as given: through /dev/stdout or /dev/fd/N the link of a
  // pipe holds no path, but the system opens it.
  struct stat named;
  if (stat(path_.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
    inPlace_ = true;
    return true;
  }
  if (targetError_ != 0) {
    error = std::strerror(targetError_);
    return false;
  }
  struct stat existing;
  const bool exists = stat(target_.c_str(), &existing) == 0;
  std::string name = temporaryName(target_);
  removeTemporariesOnExit();
  int file;
  {
    SignalsHeld held;
    file = mkstemp(name.data());
    if (file < 0) {
      const int reason = errno;
      error = folderRefuses(reason) ? "its folder '" + folderOf(target_) +
                                          "' cannot hold a new file: " + std::strerror(reason)
                                    : std::strerror(reason);
      return false;
    }
    temporary_ = std::move(name);
    if (!track(temporary_.c_str())) {
      close(file);
      abandon();
      error = std::strerror(EMFILE);
      return false;
    }
  }
  // The new file keeps the mode of the one it replaces. Where the file system
  // has no modes of its own to give, it keeps the one it has.
  static_cast<void>(fchmod(file, exists ? existing.st_mode & 07777 : modeOfANewFile()));
  close(file);
  return true;
}

bool OutputFile::commit(std::string& error) {
  if (temporary_.empty()) return true;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = std::strerror(errno);
    abandon();
    return false;
  }
  untrack(temporary_.c_str());
  temporary_.clear();
  return true;
}

OutputFile* OutputFile::commitAll(std::span<OutputFile* const> outputs, std::string& error) {
  std::vector<std::string> folders;
  for (const OutputFile* output : outputs) {
    if (output != nullptr && !output->temporary_.empty())
      folders.push_back(folderOf(output->target_));
  }
  const FolderLocks locked(folders);
  const SignalsHeld held;
  for (OutputFile* output : outputs) {
    if (output != nullptr && !output->commit(error)) return output;
  }
  return nullptr;
}

void OutputFile::abandon() {
  if (temporary_.empty()) return;
  unlink(temporary_.c_str());
  untrack(temporary_.c_str());
  temporary_.clear();
}

}  // namespace solvane::varno
