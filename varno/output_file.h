// An output file that a failed or interrupted build leaves as it was. A regular
// file, or one that does not exist yet, is written under a temporary name in its
// own folder and renamed over the file once all of it has been written, so the
// file holds either its old bytes or all of its new ones. A symbolic link is
// followed and its target replaced, so the link stays. An output that is no
// regular file, such as /dev/null, a terminal or a pipe (also through
// /dev/stdout or /dev/fd/N), is written in place. A temporary file is removed
// when the output is abandoned or fails, when the process ends through a fatal
// error, and on SIGHUP, SIGINT, SIGQUIT, SIGPIPE and SIGTERM.
#pragma once

#include <span>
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
  // Puts the written outputs in place (a null one stands for none) and returns
  // the one that could not be, with the reason; none when all are. The folders
  // they go into are locked against other builds and every signal that can be
  // held back is held until the last rename, so that the outputs in place
  // always come from one build of one source.
  static OutputFile* commitAll(std::span<OutputFile* const> outputs, std::string& error);
  // Removes the temporary file, leaving the output as it was.
  void abandon();

 private:
  bool commit(std::string& error);

  std::string path_;
  std::string target_;
  int targetError_ = 0;  // why the links could not be followed
  std::string temporary_;
  bool inPlace_ = false;
};

}  // namespace solvane::varno
