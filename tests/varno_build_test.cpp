// `varno build` run as a whole process: the bytes of SolvaneCompile, outputs put
// in place only once complete, and every existing file left as it was when the
// build fails, is refused or is interrupted.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "process.h"
#include "scratch_folder.h"

namespace solvane::test {
namespace {

namespace fs = std::filesystem;

// Runs the program under test with each argument as a word of its own and no shell between, so a
// path given here needs no quoting. The tests read the exit status and both output streams from
// the result.
ProcessResult varno(const std::vector<std::string>& args) {
  return runProcess(SOLVANE_VARNO_PATH, args);
}

// For runs that need redirections, pipes, a umask or another working folder. Callers paste paths
// into the script without quotes, so the scratch folder's path must hold no spaces or other
// characters that mean something to the shell.
ProcessResult shell(const std::string& script) {
  return runProcess("/bin/sh", {"-c", script});
}

const char* const kGood = "$PUBLIC $FUNC greet(who) {\n  $SAY(\"Hello, \" + who);\n} greet;\n";
const char* const kBad = "$FUNC greet(who) {\n  $SAY(\"Hello, \" + who);\n} great;\n";

class VarnoBuild : public ScratchFolder {
 protected:
  // SolvaneCompile's module and listing of a source, for comparison.
  void compileWithSolvaneCompile(const std::string& source) const {
    const ProcessResult reference =
        runProcess(SOLVANE_COMPILE_PATH, {source, at("expected.mod"), at("expected.lst")});
    // A failed ASSERT in a helper returns from the helper alone: the calling test is marked as
    // failed but still runs on to its own comparisons. The two expected files are overwritten by
    // each further call.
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
      // Files named `broken` are left out because the caller demands status 0 for each file in the
      // list.
      if (entry.path().extension() == ".varno" && entry.path().stem() != "broken") {
        files.push_back(entry.path().string());
      }
    }
  }
  return files;
}

std::vector<std::string> programTexts() {
  // Each text has to compile without an error, since the caller asserts that, but it may earn
  // warnings.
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
  // Guards against a folder walk that finds next to nothing, with which the loop below would pass
  // while comparing hardly any files.
  ASSERT_GE(sources.size(), 7u);
  int number = 0;
  for (const std::string& text : programTexts()) {
    sources.push_back(write("program" + std::to_string(++number) + ".varno", text));
  }
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    compileWithSolvaneCompile(source);
    // These programs exercise the code, so some of them earn warnings: -w.
    const ProcessResult built =
        varno({"build", "-w", source, "-o", at("built.mod"), "--listing", at("built.lst")});
    ASSERT_EQ(built.status, 0) << built.err;
    // With -w a successful build has to be silent on both streams. Joining them checks both at
    // once and shows the text in the failure message.
    EXPECT_EQ(built.out + built.err, "");
    EXPECT_EQ(bytesOf(at("built.mod")), bytesOf(at("expected.mod")));
    EXPECT_EQ(bytesOf(at("built.lst")), bytesOf(at("expected.lst")));

    // A second build without -w and without a listing, its path joined to -o as one word. It shows
    // that this spelling is accepted, that warnings leave the status at 0, and that the module's
    // bytes do not depend on whether a listing is asked for.
    ASSERT_EQ(varno({"build", source, "-o" + at("alone.mod")}).status, 0);
    EXPECT_EQ(bytesOf(at("alone.mod")), bytesOf(at("expected.mod")));
  }
}

TEST_F(VarnoBuild, AFailedBuildLeavesEveryFileAsItWas) {
  const std::string source = write("shop.varno", kBad);
  write("shop.mod", "the old module");
  write("shop.lst", "the old listing");
  write("notes.txt", "other");
  // Taken once the old outputs and an unrelated file are there, so a temporary file left behind by
  // the build would show up as an extra entry in the comparison at the end.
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
  // /dev/full can be opened, but writing to it fails with "No space left on device". The listing
  // therefore fails although nothing is wrong with the module, and the old module must still not
  // have been replaced.
  const ProcessResult result =
      varno({"build", source, "-o", at("shop.mod"), "--listing", "/dev/full"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "varno: error: cannot write '/dev/full': No space left on device\n");
  EXPECT_EQ(contents(), before);

  // Here the folder `none` does not exist, so the failure comes from the path and not from the
  // writing.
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
  // The target of a symbolic link is resolved from the folder that holds the link, so this
  // relative path leads into the scratch folder whatever the working directory of the test is.
  fs::create_symlink("out/shop.mod", at("link.mod"));
  // Nothing exists at out/new.mod yet: the build has to follow the link and create the file it
  // points to.
  fs::create_symlink("out/new.mod", at("dangling.mod"));
  ASSERT_EQ(varno({"build", source, "-o", at("link.mod")}).status, 0);
  ASSERT_EQ(varno({"build", source, "-o", at("dangling.mod")}).status, 0);
  // Renaming a finished file onto the link's own name would put a regular file where the link was,
  // and the old target would keep its old bytes. This check and the next one catch both halves of
  // that.
  EXPECT_TRUE(fs::is_symlink(at("link.mod")));
  EXPECT_EQ(bytesOf(at("out/shop.mod")), bytesOf(at("expected.mod")));
  EXPECT_TRUE(fs::is_symlink(at("dangling.mod")));
  EXPECT_EQ(bytesOf(at("out/new.mod")), bytesOf(at("expected.mod")));
  // The two entries are shop.mod and new.mod. A temporary file left beside the link's target would
  // be a third.
  EXPECT_EQ(std::distance(fs::directory_iterator(at("out")), fs::directory_iterator()), 2);
}

// A device cannot be swapped for a finished temporary file, so it has to be opened and written
// directly. What goes to /dev/null cannot be read back, which leaves the status as the thing to
// check.
TEST_F(VarnoBuild, WritesAnOutputThatIsNoRegularFileInPlace) {
  const std::string source = write("shop.varno", kGood);
  const ProcessResult result =
      varno({"build", source, "-o", "/dev/null", "--listing", "/dev/null"});
  // The module and the listing may well both go to /dev/null.
  EXPECT_EQ(result.status, 0) << result.err;
}

// Through /dev/stdout, /dev/fd/N and /proc/self/fd/N a pipe is written in
// place: what these links hold for a pipe is no path.
TEST_F(VarnoBuild, WritesAPipeNamedThroughADescriptorInPlace) {
  const std::string source = write("shop.varno", kGood);
  compileWithSolvaneCompile(source);
  ASSERT_EQ(mkfifo(at("module.fifo").c_str(), 0600), 0);
  const std::string build = std::string(SOLVANE_VARNO_PATH) + " build " + source;
  const std::string toModule = " | cat > " + at("out.mod");
  // In the second script the shell takes redirections from left to right: descriptor 3 becomes the
  // pipe before standard output turns to /dev/null, so the module travels through 3 alone. In the
  // third, the `cat` in the background has the fifo open for reading, without which opening it for
  // writing on descriptor 3 would block. The final `wait` lets that `cat` finish out.mod before
  // the test reads it.
  const std::vector<std::string> scripts = {
      build + " -o /dev/stdout" + toModule,
      build + " -o /dev/fd/3 3>&1 >/dev/null" + toModule,
      "cat " + at("module.fifo") + " > " + at("out.mod") + " & " + build +
          " -o /proc/self/fd/3 --listing /dev/stdout 3> " + at("module.fifo") + " | cat > " +
          at("out.lst") + "; wait",
  };
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script);
    // The first two scripts write no listing, so the presence of this file after the run tells
    // whether there is one to compare. Removing it first keeps a listing of an earlier script from
    // being taken for one of this script.
    fs::remove(at("out.lst"));
    const ProcessResult result = shell("set -e; " + script);
    // A pipeline has the status of its last command, here a `cat`, so a build that fails inside
    // one does not show in this status. The checks of the error output and of the bytes are what
    // catch it.
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(bytesOf(at("out.mod")), bytesOf(at("expected.mod")));
    if (fs::exists(at("out.lst"))) {
      EXPECT_EQ(bytesOf(at("out.lst")), bytesOf(at("expected.lst")));
    }
  }
}

// Every name the system takes for an output is written: the temporary name,
// longer than the output's, is cut to fit the folder. A longer name is the
// system's to refuse.
TEST_F(VarnoBuild, WritesAnOutputOfEveryNameTheSystemTakes) {
  const std::string source = write("shop.varno", kGood);
  compileWithSolvaneCompile(source);
  const long longest = pathconf(dir_.c_str(), _PC_NAME_MAX);
  // Makes sure that the shortest length tried, longest - 8, leaves letters over once the four
  // characters of `.mod` are taken off. It also stops the test if pathconf gives -1.
  ASSERT_GT(longest, 16);
  const std::set<std::string> before = contents();
  // Ten lengths around the limit, the last one past it. With a limit of 255 they run from 247 to
  // 256, and the name of 255 is 251 times `m` followed by `.mod`.
  for (long length = longest - 8; length <= longest + 1; ++length) {
    SCOPED_TRACE(length);
    const std::string name = std::string(static_cast<std::size_t>(length) - 4, 'm') + ".mod";
    const ProcessResult result = varno({"build", source, "-o", at(name)});
    if (length <= longest) {
      ASSERT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(bytesOf(at(name)), bytesOf(at("expected.mod")));
      // Clears the output away so that the comparison with `before` at the end of the pass holds,
      // and so that each length starts from a folder without an output.
      fs::remove(at(name));
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "varno: error: cannot write '" + at(name) + "': File name too long\n");
    }
    EXPECT_EQ(contents(), before);
  }
}

// A folder that takes no new file, where the output in it could be written
// over: the message says that it is the folder.
TEST_F(VarnoBuild, NamesTheFolderThatCannotHoldTheTemporaryFile) {
  const std::string source = write("shop.varno", kGood);
  fs::create_directory(at("shut"));
  write("shut/shop.mod", "the old module");
  // Mode 0555 allows listing and entering the folder but not creating or renaming entries in it.
  // The file inside keeps its own mode.
  fs::permissions(at("shut"), fs::perms(0555));
  // Root is not bound by the permission bits, so the failure could not be provoked. The mode is
  // put back before the skip, as the file in the folder could not be deleted otherwise.
  if (access(at("shut").c_str(), W_OK) == 0) {
    fs::permissions(at("shut"), fs::perms(0755));
    GTEST_SKIP() << "the folder takes new files all the same, as it does for root";
  }
  const ProcessResult result = varno({"build", source, "-o", at("shut/shop.mod")});
  // Put back before the checks, so that the folder can be emptied again whatever they find.
  fs::permissions(at("shut"), fs::perms(0755));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "varno: error: cannot write '" + at("shut/shop.mod") + "': its folder '" +
                            at("shut") + "' cannot hold a new file: Permission denied\n");
  EXPECT_EQ(bytesOf(at("shut/shop.mod")), "the old module");
}

TEST_F(VarnoBuild, KeepsTheModeOfTheFileItReplacesAndGivesANewOneTheUsualMode) {
  const std::string source = write("shop.varno", kGood);
  write("shop.mod", "old");
  fs::permissions(at("shop.mod"), fs::perms(0640));
  const std::string build = std::string(SOLVANE_VARNO_PATH) + " build " + source + " -o ";
  // A new file asks for 0666, and the umask 027 takes away group write and all rights of others:
  // 0640. The old module was given 0640 outright, so the two expectations agree by different ways.
  // A temporary file's private mode such as 0600 would show in either. The umask is set in the
  // shell, which leaves that of the test process alone.
  const ProcessResult result =
      shell("umask 027 && " + build + at("shop.mod") + " && " + build + at("new.mod"));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(fs::status(at("shop.mod")).permissions(), fs::perms(0640));
  EXPECT_EQ(fs::status(at("new.mod")).permissions(), fs::perms(0640));
}

// The signals that end a build from outside.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM};

// Starts varno with those signals at their default action, whatever the test
// runner does with them, and its output thrown away.
pid_t startVarno(const std::vector<std::string>& args) {
  std::vector<std::string> words = {SOLVANE_VARNO_PATH};
  words.insert(words.end(), args.begin(), args.end());
  // The pointers lead into the strings of `words`, which must stay unchanged until the spawn is
  // done. The null pointer at the end is how posix_spawn finds the end of the arguments.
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
  // An ignored signal stays ignored in a started program. Under a runner that ignores SIGHUP, for
  // instance, the build would otherwise survive the signal and the test would fail for a reason
  // outside varno.
  for (const int signal : kEndingSignals) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // posix_spawn reports failure through its return value and may leave anything in pid, so pid is
  // set to -1 again.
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
  // SIGQUIT would leave a core dump in the folder.
  const rlimit noCore = {0, 0};
  // The limit passes to the child started below. It lowers the hard limit too, so it stays in
  // force for the rest of this test process.
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);
  const std::string source = write("shop.varno", kGood);
  write("shop.mod", "the old module");
  // Opening a fifo for writing blocks until somebody opens it for reading, and this test never
  // does.
  ASSERT_EQ(mkfifo(at("listing").c_str(), 0600), 0);
  const std::set<std::string> before = contents();
  const pid_t pid = startVarno({"build", source, "-o", at("shop.mod"), "--listing", at("listing")});
  ASSERT_GT(pid, 0);
  bool temporaryMade = false;
  // The signal must not be sent before there is a temporary file, or its removal would not be
  // tested. The wait ends after about ten seconds, so a build that makes none fails the test
  // without hanging it.
  for (int tries = 0; tries < 1000 && !temporaryMade; ++tries) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      temporaryMade = temporaryMade || entry.path().filename().string().starts_with(".shop.mod.");
    }
    if (!temporaryMade) usleep(10000);
  }
  EXPECT_TRUE(temporaryMade);
  kill(pid, GetParam());
  int status = waitFor(pid);
  // A build that outlives the signal is killed and collected here, so that no process stays behind
  // with the scratch folder in use.
  if (status == -1) {
    kill(pid, SIGKILL);
    status = waitFor(pid);
    ADD_FAILURE() << "the build did not end on the signal";
  }
  // The build has to die of the very signal it was sent, so that its parent can see why it ended.
  // Cleaning up and then leaving with an ordinary exit status would not pass, and neither does the
  // SIGKILL above.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam());
  EXPECT_EQ(contents(), before);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedBuild, testing::ValuesIn(kEndingSignals));

// Whether a file of the folder has a name that starts with `prefix`.
bool holdsNameStartingWith(const std::string& folder, const std::string& prefix) {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(prefix)) return true;
  }
  return false;
}

// A build whose outputs are complete under their temporary names and wait for
// the lock on the module's folder, which the test holds.
class BuildWaitingForTheLock : public VarnoBuild {
 protected:
  // The lock has to be taken before the build starts, or the build could finish first. A fatal
  // failure here skips the test's body, but TearDown still runs and clears away whatever was set
  // up by then.
  void SetUp() override {
    VarnoBuild::SetUp();
    source_ = write("shop.varno", kGood);
    compileWithSolvaneCompile(source_);
    write("shop.mod", "the old module");
    fs::create_directory(at("listings"));
    write("listings/shop.lst", "the old listing");
    // A flock lock belongs to the open file and not to the process, so a child that inherited this
    // descriptor would keep the lock held after the test closed its own. O_CLOEXEC prevents that,
    // and closing folder_ then frees the lock.
    folder_ = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder_, 0);
    ASSERT_EQ(flock(folder_, LOCK_EX), 0);
    pid_ =
        startVarno({"build", source_, "-o", at("shop.mod"), "--listing", at("listings/shop.lst")});
    ASSERT_GT(pid_, 0);
    bool complete = false;
    for (int tries = 0; tries < 1000 && !complete; ++tries) {
      // Both names are required, the module's beside shop.mod and the listing's in its own folder,
      // because the tests need a build that has reached the lock with both outputs prepared.
      complete = holdsNameStartingWith(dir_, ".shop.mod.") &&
                 holdsNameStartingWith(at("listings"), ".shop.lst.");
      if (!complete) usleep(10000);
    }
    ASSERT_TRUE(complete);
    // Long enough for a build that did not wait to have put both in place.
    usleep(200000);
  }
  // The lock goes first, so that a build still waiting for it can end by itself. SIGKILL follows
  // only if it has not ended after the wait. The value -1 in folder_ or pid_ means that the test's
  // body has already dealt with it.
  void TearDown() override {
    if (folder_ >= 0) close(folder_);
    if (pid_ > 0 && waitFor(pid_) == -1) {
      kill(pid_, SIGKILL);
      waitFor(pid_);
    }
    VarnoBuild::TearDown();
  }
  void releaseTheLock() {
    close(folder_);
    // Keeps TearDown from closing the number a second time, when it might belong to another open
    // file.
    folder_ = -1;
  }
  // The wait status of the build, which then has ended.
  int ended() {
    const int status = waitFor(pid_);
    // The process is collected by then, so TearDown must not wait for this id again.
    pid_ = -1;
    return status;
  }

  std::string source_;
  int folder_ = -1;
  pid_t pid_ = -1;
};

TEST_F(BuildWaitingForTheLock, PutsBothOutputsInPlaceOnceTheLockIsFree) {
  int status = 0;
  // With WNOHANG, waitpid gives 0 while the child is still running, and the child stays to be
  // collected by ended().
  EXPECT_EQ(waitpid(pid_, &status, WNOHANG), 0) << "the build did not wait for the lock";
  EXPECT_EQ(bytesOf(at("shop.mod")), "the old module");
  EXPECT_EQ(bytesOf(at("listings/shop.lst")), "the old listing");
  releaseTheLock();
  status = ended();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(bytesOf(at("shop.mod")), bytesOf(at("expected.mod")));
  EXPECT_EQ(bytesOf(at("listings/shop.lst")), bytesOf(at("expected.lst")));
  EXPECT_FALSE(holdsNameStartingWith(dir_, ".shop.mod."));
  EXPECT_FALSE(holdsNameStartingWith(at("listings"), ".shop.lst."));
}

TEST_F(BuildWaitingForTheLock, EndsOnASignalLeavingEveryFileAsItWas) {
  // The signal arrives while the test still holds the lock, so the build must be able to give up
  // its wait and remove both temporary files without ever getting the lock.
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  const int status = ended();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(bytesOf(at("shop.mod")), "the old module");
  EXPECT_EQ(bytesOf(at("listings/shop.lst")), "the old listing");
  EXPECT_FALSE(holdsNameStartingWith(dir_, ".shop.mod."));
  EXPECT_FALSE(holdsNameStartingWith(at("listings"), ".shop.lst."));
}

// Two sources built at once, again and again, to one module and one listing,
// and builds ended by a signal at any moment: the module and the listing in
// place always come from one build of one source.
class BuildsOfOnePair : public VarnoBuild {
 protected:
  void SetUp() override {
    VarnoBuild::SetUp();
    fs::create_directory(at("out"));
    for (const std::string name : {"a", "b"}) {
      std::string text;
      // Gives lines such as `$PUBLIC $FUNC a0(x) { $SAY("a" + x); } a0;`, numbered up to 299. The
      // source's letter is in each name and text, so the outputs of `a` and `b` can be told apart.
      for (int i = 0; i < 300; ++i) {
        text += "$PUBLIC $FUNC " + name + std::to_string(i) + "(x) { $SAY(\"" + name +
                "\" + x); } " + name + std::to_string(i) + ";\n";
      }
      const std::string source = write(name + ".varno", text);
      const ProcessResult reference =
          runProcess(SOLVANE_COMPILE_PATH, {source, at(name + ".mod"), at(name + ".lst")});
      ASSERT_EQ(reference.status, 0) << reference.err;
      pairs_.insert({bytesOf(at(name + ".mod")), bytesOf(at(name + ".lst"))});
    }
  }
  pid_t startBuild(const std::string& name) {
    return startVarno(
        {"build", at(name + ".varno"), "-o", at("out/pair.mod"), "--listing", at("out/pair.lst")});
  }
  // Looks for the module and the listing together, so the module of `a` beside the listing of `b`
  // is not found, although each of them is a right output by itself. Call it when no build is
  // running, as the two files are read one after the other.
  bool holdsOnePair() const {
    return pairs_.contains({bytesOf(at("out/pair.mod")), bytesOf(at("out/pair.lst"))});
  }

  // One entry for each source: the bytes of its module and of its listing as SolvaneCompile writes
  // them.
  std::set<std::pair<std::string, std::string>> pairs_;
};

TEST_F(BuildsOfOnePair, TwoBuildsAtOnceLeaveTheOutputsOfOne) {
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const pid_t first = startBuild("a");
    const pid_t second = startBuild("b");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    // Both builds must succeed: the one that comes second waits its turn and is not turned away.
    // Which of them ends last is left open, so either pair is accepted.
    EXPECT_EQ(waitFor(first), 0);
    EXPECT_EQ(waitFor(second), 0);
    EXPECT_TRUE(holdsOnePair());
  }
}

TEST_F(BuildsOfOnePair, ASignalAtAnyMomentLeavesTheOutputsOfOne) {
  // The signals are spread over about the time of one whole build.
  const auto start = std::chrono::steady_clock::now();
  // This build does two things: its duration sets the range of the delays, and it puts a first
  // pair in place. Without that pair, a build ended early in the first round would leave nothing
  // for holdsOnePair to find.
  ASSERT_EQ(waitFor(startBuild("a")), 0);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  // The fixed seed gives the same sequence of random numbers in each run, but the delays still
  // scale with the time measured above.
  std::mt19937 random(20101123);
  std::uniform_int_distribution<int64_t> delay(0, took.count());
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // Starts with `b` because the outputs of `a` are in place, and then takes turns.
    const pid_t build = startBuild(round % 2 == 0 ? "b" : "a");
    ASSERT_GT(build, 0);
    usleep(static_cast<useconds_t>(delay(random)));
    // The build may have ended already. It has not been collected yet, so its id cannot have
    // passed to another process and the signal does no harm.
    kill(build, SIGTERM);
    const int status = waitFor(build);
    // Either the build was done before the signal came or it died of it. An exit with an error
    // status would be neither.
    EXPECT_TRUE(status == 0 || (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)) << status;
    EXPECT_TRUE(holdsOnePair());
    // Just pair.mod and pair.lst: a build ended at any point must not leave its temporary files.
    EXPECT_EQ(std::distance(fs::directory_iterator(at("out")), fs::directory_iterator()), 2);
  }
}

// `output` is a piece of command line that the shell splits into words, so it can hold several
// options. `message` lacks the leading `varno: error: ` and the line end, which the test adds.
struct RefusalCase {
  const char* output;   // in the folder of the source, shop.varno
  const char* prepare;  // shell commands run there first
  const char* message;
};

class RefusedOutput : public VarnoBuild, public testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedOutput, LeavesEveryFileAsItWas) {
  write("shop.varno", kGood);
  fs::create_directory(at("sub"));
  // Cases that need no preparation give `true`, as the command after `&&` cannot be empty.
  ASSERT_EQ(shell("cd " + dir_ + " && " + GetParam().prepare).status, 0);
  // Taken after the preparation, so the links and files made there belong to the state that must
  // be kept.
  const std::set<std::string> before = contents();
  const ProcessResult result =
      shell("cd " + dir_ + " && " + SOLVANE_VARNO_PATH + " build shop.varno " + GetParam().output);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, std::string("varno: error: ") + GetParam().message + "\n");
  EXPECT_EQ(contents(), before);
}

// The source is recognised under another spelling, through a symbolic link and as a hard link, so
// comparing names would not be enough. `tavern.mod` is refused for the `.varno` file it leads to,
// even though that file holds just `x`. In the cases where the listing is also the module, neither
// file exists yet: `sub/new.mod` and `other/new.mod` can be matched only through their folders,
// which are the same one by way of the link.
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
                    "refusing to write 'other/new.mod': it is also the module"},
        RefusalCase{"-o /dev/stderr", "true",
                    "refusing to write '/dev/stderr': it is standard error"},
        RefusalCase{"-o shop.mod --listing /dev/fd/2", "true",
                    "refusing to write '/dev/fd/2': it is standard error"}));

TEST_F(VarnoBuild, ReadsStandardInputForADash) {
  const std::string source = write("shop.varno", kGood);
  compileWithSolvaneCompile(source);
  const ProcessResult result =
      shell(std::string(SOLVANE_VARNO_PATH) + " build - -o " + at("shop.mod") + " < " + source);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(bytesOf(at("shop.mod")), bytesOf(at("expected.mod")));
  // The source reaches varno as an open descriptor without a name, yet naming the same file as the
  // output is still refused. The message can call the source only `-`.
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

// Status 2 marks a command line that makes no sense, while failed and refused builds above end
// with 1. No file `a.varno` is made for these cases: the arguments are turned down before the
// source matters.
TEST_P(BuildUsage, IsRefusedWithStatusTwo) {
  std::vector<std::string> args = {"build"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const ProcessResult result = varno(args);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "varno: error: " + GetParam().message + "\nTry 'varno build --help'.\n");
}

// The empty list runs plain `varno build`. `--listings=a.lst` is one letter away from a real
// option and must be reported as unknown, not taken for `--listing`.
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
  // --help wins over the missing -o, which would otherwise be a usage error. Only the start of the
  // text is compared, so the rest of the help can change without touching this test.
  const ProcessResult help = varno({"build", "a.varno", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: varno build FILE -o MODULE [--listing LISTING]"));
  const ProcessResult version = varno({"build", "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("varno ") + SOLVANE_VERSION + "\n");
}

}  // namespace
}  // namespace solvane::test
