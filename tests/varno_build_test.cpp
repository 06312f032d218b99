// `varno build` run as a whole process: the bytes of SolvaneCompile, outputs put
// in place only once complete, and every existing file left as it was when the
// build fails, is refused or is interrupted.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "process.h"
#include "scratch_folder.h"

namespace solvane::test {
namespace {

namespace fs = std::filesystem;

ProcessResult varno(const std::vector<std::string>& args) {
  return runProcess(SOLVANE_VARNO_PATH, args);
}

ProcessResult shell(const std::string& script) {
  return runProcess("/bin/sh", {"-c", script});
}

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* const kGood = "$PUBLIC $FUNC greet(who) {\n  $SAY(\"Hello, \" + who);\n} greet;\n";
const char* const kBad = "$FUNC greet(who) {\n  $SAY(\"Hello, \" + who);\n} great;\n";

class VarnoBuild : public ScratchFolder {
 protected:
  // Every name in the folder: a file with its bytes, a link with where it points.
  std::set<std::string> contents() const {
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
  // SolvaneCompile's module and listing of a source, for comparison.
  void compileWithSolvaneCompile(const std::string& source) const {
    const ProcessResult reference =
        runProcess(SOLVANE_COMPILE_PATH, {source, at("expected.mod"), at("expected.lst")});
    ASSERT_EQ(reference.status, 0) << reference.err;
  }
};

// The examples, the scripts of the package test and programs that reach the
// module format's corners: long texts in each length form, CR LF line ends,
// nested, forward-called and public functions, loops, switches and replies.
std::vector<std::string> programFiles() {
  std::vector<std::string> files;
  for (const char* folder : {"/examples", "/tests/consumer"}) {
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(std::string(SOLVANE_SOURCE_DIR) + folder)) {
      if (entry.path().extension() == ".varno" && entry.path().stem() != "broken") {
        files.push_back(entry.path().string());
      }
    }
  }
  return files;
}

std::vector<std::string> programTexts() {
  return {
      kGood,
      "#PUBLIC\n$FUNC outer(a) {\n  $FUNC inner(b) { $RETURN b +# 1; } inner;\n"
      "  $RETURN outer@inner(a);\n} outer;\n",
      "$FUNC later(x);;\n$PUBLIC $FUNC first() { later(\"1\"); } first;\n"
      "$FUNC later(x) { $SAY(x); } later;\n",
      "$PUBLIC $FUNC t() {\r\n  $SAY(\"" + std::string(300, 'a') + "\");\r\n  $SAY(\"" +
          std::string(70000, 'b') + "\");\r\n} t;\r\n",
      "$PUBLIC $FUNC s(v) {\n  $WHILE (v <# 3) {\n    $RESPOND(\"hi\", \"Hello\");\n"
      "    $SWITCH (v) { $CASE \"1\": $BREAK; $GCASE \"2*\": $SAY(v); $DEFAULT: v =# v +# 1; }"
      " $ENDSWITCH;\n  };\n} s;\n",
  };
}

TEST_F(VarnoBuild, WritesTheBytesOfSolvaneCompile) {
  std::vector<std::string> sources = programFiles();
  ASSERT_GE(sources.size(), 7u);
  int number = 0;
  for (const std::string& text : programTexts()) {
    sources.push_back(write("program" + std::to_string(++number) + ".varno", text));
  }
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    compileWithSolvaneCompile(source);
    const ProcessResult built =
        varno({"build", source, "-o", at("built.mod"), "--listing", at("built.lst")});
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(built.out + built.err, "");
    EXPECT_EQ(bytesOf(at("built.mod")), bytesOf(at("expected.mod")));
    EXPECT_EQ(bytesOf(at("built.lst")), bytesOf(at("expected.lst")));

    ASSERT_EQ(varno({"build", source, "-o" + at("alone.mod")}).status, 0);
    EXPECT_EQ(bytesOf(at("alone.mod")), bytesOf(at("expected.mod")));
  }
}

TEST_F(VarnoBuild, AFailedBuildLeavesEveryFileAsItWas) {
  const std::string source = write("shop.varno", kBad);
  write("shop.mod", "the old module");
  write("shop.lst", "the old listing");
  write("notes.txt", "other");
  const std::set<std::string> before = contents();
  const ProcessResult result =
      varno({"build", source, "-o", at("shop.mod"), "--listing", at("shop.lst")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            source + ":3:3: error: Expected ending block name - greet: found 'great'\n");
  EXPECT_EQ(contents(), before);
}

TEST_F(VarnoBuild, ReportsAnErrorInTheFormAskedFor) {
  const std::string source = write("shop.varno", kBad);
  const ProcessResult result =
      varno({"build", "--chain", "--format=json", source, "-o", at("shop.mod")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "{\"file\":\"" + source +
                            "\",\"line\":3,\"column\":3,\"endColumn\":8,\"severity\":\"error\","
                            "\"message\":\"Expected ending block name - greet: found 'great'\","
                            "\"notes\":[{\"line\":1,\"column\":7,\"message\":"
                            "\"in function `greet`\"}]}\n");
}

TEST_F(VarnoBuild, AnOutputThatCannotBeWrittenLeavesTheOtherAsItWas) {
  const std::string source = write("shop.varno", kGood);
  write("shop.mod", "the old module");
  const std::set<std::string> before = contents();
  const ProcessResult result =
      varno({"build", source, "-o", at("shop.mod"), "--listing", "/dev/full"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "varno: error: cannot write '/dev/full': No space left on device\n");
  EXPECT_EQ(contents(), before);

  const ProcessResult missing = varno({"build", source, "-o", at("none/shop.mod")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "varno: error: cannot write '" + at("none/shop.mod") +
                             "': No such file or directory\n");
}

TEST_F(VarnoBuild, ReplacesTheTargetOfASymbolicLink) {
  const std::string source = write("shop.varno", kGood);
  compileWithSolvaneCompile(source);
  fs::create_directory(at("out"));
  write("out/shop.mod", "the old module");
  fs::create_symlink("out/shop.mod", at("link.mod"));
  fs::create_symlink("out/new.mod", at("dangling.mod"));
  ASSERT_EQ(varno({"build", source, "-o", at("link.mod")}).status, 0);
  ASSERT_EQ(varno({"build", source, "-o", at("dangling.mod")}).status, 0);
  EXPECT_TRUE(fs::is_symlink(at("link.mod")));
  EXPECT_EQ(bytesOf(at("out/shop.mod")), bytesOf(at("expected.mod")));
  EXPECT_TRUE(fs::is_symlink(at("dangling.mod")));
  EXPECT_EQ(bytesOf(at("out/new.mod")), bytesOf(at("expected.mod")));
  EXPECT_EQ(std::distance(fs::directory_iterator(at("out")), fs::directory_iterator()), 2);
}

TEST_F(VarnoBuild, WritesAnOutputThatIsNoRegularFileInPlace) {
  const std::string source = write("shop.varno", kGood);
  const ProcessResult result =
      varno({"build", source, "-o", "/dev/null", "--listing", "/dev/null"});
  // The module and the listing may well both go to /dev/null.
  EXPECT_EQ(result.status, 0) << result.err;
}

TEST_F(VarnoBuild, KeepsTheModeOfTheFileItReplacesAndGivesANewOneTheUsualMode) {
  const std::string source = write("shop.varno", kGood);
  write("shop.mod", "old");
  fs::permissions(at("shop.mod"), fs::perms(0640));
  const std::string build = std::string(SOLVANE_VARNO_PATH) + " build " + source + " -o ";
  const ProcessResult result =
      shell("umask 027 && " + build + at("shop.mod") + " && " + build + at("new.mod"));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(fs::status(at("shop.mod")).permissions(), fs::perms(0640));
  EXPECT_EQ(fs::status(at("new.mod")).permissions(), fs::perms(0640));
}

// Starts varno with the two signals at their default action, whatever the test
// runner does with them, and its output thrown away.
pid_t startVarno(const std::vector<std::string>& args) {
  std::vector<std::string> words = {SOLVANE_VARNO_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

// The wait status of the process once it has ended, or -1 if it is still
// running after about ten seconds.
int waitFor(pid_t pid) {
  for (int tries = 0; tries < 1000; ++tries) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    usleep(10000);
  }
  return -1;
}

// The listing goes to a pipe that nobody reads, so the build waits there with
// its module complete under a temporary name until the signal comes.
class InterruptedBuild : public VarnoBuild, public testing::WithParamInterface<int> {};

TEST_P(InterruptedBuild, RemovesItsTemporaryFiles) {
  const std::string source = write("shop.varno", kGood);
  write("shop.mod", "the old module");
  ASSERT_EQ(mkfifo(at("listing").c_str(), 0600), 0);
  const std::set<std::string> before = contents();
  const pid_t pid = startVarno({"build", source, "-o", at("shop.mod"), "--listing", at("listing")});
  ASSERT_GT(pid, 0);
  bool temporaryMade = false;
  for (int tries = 0; tries < 1000 && !temporaryMade; ++tries) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      temporaryMade = temporaryMade || entry.path().filename().string().starts_with(".shop.mod.");
    }
    if (!temporaryMade) usleep(10000);
  }
  EXPECT_TRUE(temporaryMade);
  kill(pid, GetParam());
  int status = waitFor(pid);
  if (status == -1) {
    kill(pid, SIGKILL);
    status = waitFor(pid);
    ADD_FAILURE() << "the build did not end on the signal";
  }
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam());
  EXPECT_EQ(contents(), before);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedBuild, testing::Values(SIGINT, SIGTERM));

struct RefusalCase {
  const char* output;   // in the folder of the source, shop.varno
  const char* prepare;  // shell commands run there first
  const char* message;
};

class RefusedOutput : public VarnoBuild, public testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedOutput, LeavesEveryFileAsItWas) {
  write("shop.varno", kGood);
  fs::create_directory(at("sub"));
  ASSERT_EQ(shell("cd " + dir_ + " && " + GetParam().prepare).status, 0);
  const std::set<std::string> before = contents();
  const ProcessResult result =
      shell("cd " + dir_ + " && " + SOLVANE_VARNO_PATH + " build shop.varno " + GetParam().output);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, std::string("varno: error: ") + GetParam().message + "\n");
  EXPECT_EQ(contents(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, RefusedOutput,
    testing::Values(
        RefusalCase{"-o shop.varno", "true",
                    "refusing to write 'shop.varno': it is the source 'shop.varno'"},
        RefusalCase{"-o ./shop.varno", "true",
                    "refusing to write './shop.varno': it is the source 'shop.varno'"},
        RefusalCase{"-o sub/../shop.varno", "true",
                    "refusing to write 'sub/../shop.varno': it is the source 'shop.varno'"},
        RefusalCase{"-o link.mod", "ln -s shop.varno link.mod",
                    "refusing to write 'link.mod': it is the source 'shop.varno'"},
        RefusalCase{"-o hard.mod", "ln shop.varno hard.mod",
                    "refusing to write 'hard.mod': it is the source 'shop.varno'"},
        RefusalCase{"-o shop.mod --listing shop.varno", "true",
                    "refusing to write 'shop.varno': it is the source 'shop.varno'"},
        RefusalCase{"-o tavern.varno", "echo '$FUNC a() { } a;' > tavern.varno",
                    "refusing to overwrite 'tavern.varno': it is a VARNO source"},
        RefusalCase{"-o tavern.mod", "echo x > tavern.varno && ln -s tavern.varno tavern.mod",
                    "refusing to overwrite 'tavern.mod': it is a VARNO source"},
        RefusalCase{"-o shop.mod --listing ./shop.mod", "true",
                    "refusing to write './shop.mod': it is also the module"},
        RefusalCase{"-o shop.mod --listing link.lst", "ln -s shop.mod link.lst",
                    "refusing to write 'link.lst': it is also the module"},
        RefusalCase{"-o sub/new.mod --listing other/new.mod", "ln -s sub other",
                    "refusing to write 'other/new.mod': it is also the module"}));

TEST_F(VarnoBuild, ReadsStandardInputForADash) {
  const std::string source = write("shop.varno", kGood);
  compileWithSolvaneCompile(source);
  const ProcessResult result =
      shell(std::string(SOLVANE_VARNO_PATH) + " build - -o " + at("shop.mod") + " < " + source);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(bytesOf(at("shop.mod")), bytesOf(at("expected.mod")));
  const ProcessResult refused =
      shell(std::string(SOLVANE_VARNO_PATH) + " build - -o " + source + " < " + source);
  EXPECT_EQ(refused.err,
            "varno: error: refusing to write '" + source + "': it is the source '-'\n");
}

struct UsageCase {
  std::vector<std::string> args;
  std::string message;
};

class BuildUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(BuildUsage, IsRefusedWithStatusTwo) {
  std::vector<std::string> args = {"build"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const ProcessResult result = varno(args);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "varno: error: " + GetParam().message + "\nTry 'varno build --help'.\n");
}

INSTANTIATE_TEST_SUITE_P(Arguments, BuildUsage,
                         testing::Values(UsageCase{{}, "no source file given"},
                                         UsageCase{{"a.varno"}, "no module file given: -o MODULE"},
                                         UsageCase{{"a.varno", "b.varno", "-o", "a.mod"},
                                                   "more than one source file given"},
                                         UsageCase{{"a.varno", "-o"}, "-o needs the module file"},
                                         UsageCase{{"a.varno", "-o", "a.mod", "--listing"},
                                                   "--listing needs the listing file"},
                                         UsageCase{{"a.varno", "-o", "a.mod", "--listings=a.lst"},
                                                   "unknown option '--listings=a.lst'"},
                                         UsageCase{
                                             {"a.varno", "-o", "a.mod", "--format=yaml"},
                                             "unknown format 'yaml': use text, json or sarif"}));

TEST(BuildHelp, PrintsTheUsageAndTheVersion) {
  const ProcessResult help = varno({"build", "a.varno", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: varno build FILE -o MODULE [--listing LISTING]"));
  const ProcessResult version = varno({"build", "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("varno ") + SOLVANE_VERSION + "\n");
}

}  // namespace
}  // namespace solvane::test
