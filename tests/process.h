// Runs an executable as a whole process, the way a build script or an editor
// would: no standard input, both output streams and the exit status captured.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace solvane::test {

struct ProcessResult {
  int status = -1;  // the exit status, or 128 plus the signal that ended it
  std::string out;  // everything written to standard output
  std::string err;  // everything written to standard error
};

// Resource limits of the child, in bytes; 0 leaves a limit as it is.
struct ProcessLimits {
  uint64_t fileSize = 0;      // the largest file it may write
  uint64_t addressSpace = 0;  // its whole virtual memory
};

// Runs exe with args (not counting the program name) and waits for it to end.
ProcessResult runProcess(const std::string& exe, const std::vector<std::string>& args,
                         const ProcessLimits& limits = {});

}  // namespace solvane::test
