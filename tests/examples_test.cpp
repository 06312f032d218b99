// Every example script compiles cleanly with the real executables, its module
// lists the functions a designer meant to be public, and SolvaneDump reads the
// module back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "output/module_reader.h"
#include "process.h"

namespace solvane::test {
namespace {

// The test compares `entryPoints` with the module's names as whole ordered lists, so a public
// function added to a script must be entered here too, at its place in the order.
struct ExampleCase {
  const char* file;
  std::vector<std::string> entryPoints;  // in the module's order: newest first
};

class Examples : public testing::TestWithParam<ExampleCase> {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the six X's in place, so the template has to be a
    // writable array and not a pointer to a literal.
    char directory[] = "/tmp/solvane-examples-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    directory_ = directory;
  }
  void TearDown() override {
    // rmdir removes only an empty directory, so both files go first. Removing one that a failed
    // compile never wrote just returns an error, which is ignored.
    std::remove(modulePath().c_str());
    std::remove(listingPath().c_str());
    rmdir(directory_.c_str());
  }
  std::string modulePath() const { return directory_ + "/example.mod"; }
  std::string listingPath() const { return directory_ + "/example.lst"; }

  std::string directory_;
};

// A file that cannot be opened yields an empty vector, so the check on the listing at the end of
// the test fails for a missing file as well as for an empty one.
std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first word of a function fetches its signature, the text "name(count)".
bool startsFunction(const Module& module, uint32_t address, const std::string& name) {
  if (address >= module.words.size()) return false;
  const uint32_t word = module.words[address];
  // The top byte 2 marks a fetch of a constant and the low 24 bits are its index: 0x02000005
  // fetches constant 5. The index is checked before it is used.
  if (word >> 24 != 2 || (word & 0xFFFFFF) >= module.constants.size()) return false;
  // The "(" is part of the prefix, so the name "talk" does not match the signature of
  // "talkToMiller".
  return module.constants[word & 0xFFFFFF].rfind(name + "(", 0) == 0;
}

TEST_P(Examples, CompileAndReadBack) {
  const std::string source = std::string(SOLVANE_SOURCE_DIR) + "/examples/" + GetParam().file;
  const ProcessResult compiled =
      runProcess(SOLVANE_COMPILE_PATH, {source, modulePath(), listingPath()});
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  EXPECT_EQ(compiled.err, "");

  const std::vector<uint8_t> bytes = readBytes(modulePath());
  Module module;
  ReadError error;
  ASSERT_TRUE(readModule(bytes, module, error)) << error.message;
  std::vector<std::string> names;
  for (const EntryPoint entry : module.entryPoints) {
    names.emplace_back(entry.name);
    // Keeps what follows the last "@", since a signature holds the bare name. Without an "@",
    // rfind returns npos, and npos + 1 wraps to 0, which keeps the whole name.
    const std::string bare(entry.name.substr(entry.name.rfind('@') + 1));
    EXPECT_TRUE(startsFunction(module, entry.address, bare)) << entry.name;
  }
  EXPECT_EQ(names, GetParam().entryPoints);

  // Every call, forward calls included, goes to the first word of a function.
  for (uint32_t word : module.words) {
    // The top byte 7 marks a call, whose low 24 bits are the address of the target word.
    if (word >> 24 != 7) continue;
    const uint32_t target = word & 0xFFFFFF;
    ASSERT_LT(target, module.words.size());
    EXPECT_EQ(module.words[target] >> 24, 2u) << "call to " << target;
  }

  const ProcessResult dumped = runProcess(SOLVANE_DUMP_PATH, {modulePath()});
  EXPECT_EQ(dumped.status, 0) << dumped.err;
  for (const std::string& name : GetParam().entryPoints) {
    EXPECT_NE(dumped.out.find(name), std::string::npos) << name;
  }
  EXPECT_FALSE(readBytes(listingPath()).empty());
}

// The last argument names each test after its script up to the dot, "tavern.varno" giving
// "tavern", because gtest accepts only letters, digits and underscores in such names.
INSTANTIATE_TEST_SUITE_P(Scripts, Examples,
                         testing::Values(ExampleCase{"tavern.varno", {"tavernKeeper"}},
                                         ExampleCase{"quest.varno", {"ratKilled", "talkToMiller"}},
                                         ExampleCase{"combat.varno",
                                                     {"chargesLeft", "onCombatTurn"}},
                                         ExampleCase{"library.varno", {"introduce"}}),
                         [](const testing::TestParamInfo<ExampleCase>& info) {
                           const std::string file = info.param.file;
                           return file.substr(0, file.find('.'));
                         });

}  // namespace
}  // namespace solvane::test
