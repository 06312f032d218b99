#include "varno/output_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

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

// Once, before the first temporary file is made. A signal that the process was
// told to ignore, as under nohup, stays ignored.
void removeTemporariesOnExit() {
  static const bool installed = [] {
    for (const int signal : {SIGINT, SIGTERM}) {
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

// Holds SIGINT and SIGTERM back for as long as it lives, so that a temporary
// file is never made without being tracked.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigprocmask(SIG_BLOCK, &held, &saved_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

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
  if (targetError_ != 0) {
    error = std::strerror(targetError_);
    return false;
  }
  struct stat existing;
  const bool exists = stat(target_.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    inPlace_ = true;
    return true;
  }
  const fs::path target(target_);
  std::string hidden = ".";
  hidden += target.filename().string();
  hidden += ".XXXXXX";
  std::string name = (target.parent_path() / hidden).string();
  removeTemporariesOnExit();
  int file;
  {
    SignalsHeld held;
    file = mkstemp(name.data());
    if (file < 0) {
      error = std::strerror(errno);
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

void OutputFile::abandon() {
  if (temporary_.empty()) return;
  unlink(temporary_.c_str());
  untrack(temporary_.c_str());
  temporary_.clear();
}

}  // namespace solvane::varno
