// A test fixture with a folder of its own under /tmp, removed with everything in
// it after the test, for the files that a process under test reads and writes.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace solvane::test {

class ScratchFolder : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/solvane-scratch-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string at(const std::string& name) const { return dir_ + "/" + name; }
  // Writes a file of the folder and returns its path.
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(at(name), std::ios::binary) << text;
    return at(name);
  }

  static std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Every name in the folder: a file with its bytes, a link with where it
  // points, so that a test can tell that a run left every file as it was.
  std::set<std::string> contents() const {
    namespace fs = std::filesystem;
    std::set<std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      std::string name = entry.path().filename().string();
      if (entry.is_symlink()) {
        name += " -> " + fs::read_symlink(entry.path()).string();
      } else if (entry.is_regular_file()) {
        name += ": " + bytesOf(entry.path().string());
      }
      entries.insert(name);
    }
    return entries;
  }

  std::string dir_;
};

}  // namespace solvane::test
