// An output file that a failed or interrupted build leaves as it was. A regular
// file, or one that does not exist yet, is written under a temporary name in its
// own folder and renamed over the file once all of it has been written, so the
// file holds either its old bytes or all of its new ones. A symbolic link is
// followed and its target replaced, so the link stays. An output that is no
// regular file, such as /dev/null or a pipe, is written in place. A temporary
// file is removed when the output is abandoned or fails, when the process ends
// through a fatal error, and on SIGINT and SIGTERM.
#pragma once

#include <string>

namespace solvane::varno {

class OutputFile {
 public:
  explicit OutputFile(std::string path);
  ~OutputFile();  // abandons an output that was not committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& path() const { return path_; }  // as given
  // The file that will be replaced: the path with its symbolic links followed.
  const std::string& target() const { return target_; }

  // Makes the file to write into, under writePath(); false with the system's
  // reason when it cannot.
  bool create(std::string& error);
  const std::string& writePath() const { return inPlace_ ? path_ : temporary_; }
  // Puts the written file in place; false with the reason when it cannot.
  bool commit(std::string& error);
  // Removes the temporary file, leaving the output as it was.
  void abandon();

 private:
  std::string path_;
  std::string target_;
  int targetError_ = 0;  // why the links could not be followed
  std::string temporary_;
  bool inPlace_ = false;
};

}  // namespace solvane::varno
