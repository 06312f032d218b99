// A test fixture with a folder of its own under /tmp, removed with everything in
// it after the test, for the files that a process under test reads and writes.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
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

  std::string dir_;
};

}  // namespace solvane::test
