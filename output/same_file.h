// Whether an output names a file that the run must not write: the source it
// reads, a stream it prints on, or its other output. SolvaneCompile and
// `varno build` refuse such an output by this one rule, each with its own words.
//
// An existing file is known by its identity, whatever name reaches it (links,
// `..`, /dev/stdout). A file still to be created is known by the place where
// opening its name would create it: a final symbolic link is followed even when
// its target does not exist yet. The null device keeps nothing, so it may stand
// for any output, also beside a file that the run reads or prints on.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/platform.h"

namespace solvane {

// The end of the chain of symbolic links that starts at `path`, a relative link
// being relative to the folder of the link; the path where the chain could not
// be followed, with the system's reason in `error` (ELOOP past as many links as
// the system itself follows).
std::filesystem::path followLinks(const std::filesystem::path& path, int& error);

class OutputIdentity {
 public:
  explicit OutputIdentity(const char* path);

  // Whether writing the output would write `file`.
  bool sameAs(const std::optional<platform::FileIdentity>& file) const;
  // Whether the two outputs would write one file.
  bool sameAs(const OutputIdentity& other) const;

 private:
  bool isNull_;
  std::optional<platform::FileIdentity> identity_;
  std::filesystem::path creation_;  // of a file that does not exist yet
};

}  // namespace solvane
