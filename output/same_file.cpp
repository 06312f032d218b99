/*
 * Decides whether two outputs are one file by comparing device and inode where the file exists,
 * and otherwise the canonical place at which opening the name would create it, worked out once in
 * the constructor.
 */
#include "output/same_file.h"

#include <cerrno>
#include <system_error>

namespace solvane {

namespace {

namespace fs = std::filesystem;

// As many links as the system itself follows before it calls a chain a loop.
constexpr int kMaxLinks = 40;

// Where opening `path` for writing creates its file.
fs::path creationPlace(const char* path) {
  int linkError = 0;
  const fs::path place = followLinks(path, linkError);
  std::error_code error;
  const fs::path absolute = fs::absolute(place, error);
  if (error) return place.lexically_normal();
  const fs::path canonical = fs::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal() : canonical;
}

}  // namespace

fs::path followLinks(const fs::path& path, int& error) {
  fs::path current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    std::error_code failure;
    // A path that does not exist is no link, so a dangling chain ends here at the missing target
    // with `error` left untouched.
    if (!fs::is_symlink(fs::symlink_status(current, failure))) return current;
    const fs::path link = fs::read_symlink(current, failure);
    if (failure) {
      error = failure.value();
      return current;
    }
    // For a link /a/b to c, the next path is /a/c.
    current = link.is_absolute() ? link : current.parent_path() / link;
  }
  error = ELOOP;
  return current;
}

OutputIdentity::OutputIdentity(const char* path)
    : isNull_(platform::isNullDevice(path)), identity_(platform::identityOfPath(path)) {
  if (!isNull_ && !identity_) creation_ = creationPlace(path);
}

bool OutputIdentity::sameAs(const std::optional<platform::FileIdentity>& file) const {
  return !isNull_ && identity_ && file && *identity_ == *file;
}

bool OutputIdentity::sameAs(const OutputIdentity& other) const {
  if (isNull_ || other.isNull_) return false;
  // If only one of the two has an identity, the comparison gives false.
  if (identity_ || other.identity_) return other.sameAs(identity_);
  return creation_ == other.creation_;
}

}  // namespace solvane
