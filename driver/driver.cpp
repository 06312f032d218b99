// The command-line driver: banner, arguments, files, the two callbacks, and the
// order of compiling and writing. Every failure ends with status 1; an empty
// module file is all a failed run leaves for the engine.
#include "driver/driver.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "compiler/compilation.h"
#include "driver/line_reader.h"
#include "output/listing.h"
#include "output/module_file.h"
#include "output/module_writer.h"
#include "platform/platform.h"

namespace solvane {

namespace {

constexpr const char* kBanner = "VARNO compiler version 4.2 - 23 Nov 2010\n";
constexpr const char* kUsage = "Usage:\n";
constexpr const char* kUsageLine =
    "   SolvaneCompile  <input text file> <output binary file> [listfile]\n";
constexpr const char* kClosing = "VARNO Compiler exiting...\n";
constexpr const char* kCannotOpenInput = "Cannot open input file %s\n";
constexpr const char* kCannotOpenModule = "Cannot open out file %s\n";
constexpr const char* kCannotWriteModule = "Cannot write out file %s\n";
constexpr const char* kCannotOpenListing = "Cannot open listing file %s\n";
constexpr const char* kCannotWriteListing = "Cannot write listing file %s\n";

// The process-wide objects: the compiler's and the module writer. They live
// until the process ends, also when it ends through a fatal exit.
struct Session : Compilation {
  ModuleWriter moduleWriter;
};

Session& session() {
  static Session instance;
  return instance;
}

// The MessageSink: one diagnostic line on standard error.
int printMessage(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  return 0;
}

[[noreturn]] void failWith(const char* format, const char* path) {
  std::fprintf(stderr, format, path);
  platform::fatalExit(1);
}

// A run that fails while writing leaves no partial module for the engine.
[[noreturn]] void failWriting(Session& s, const char* format, const char* path) {
  s.moduleWriter.truncate();
  failWith(format, path);
}

// The module's sections, handed to the file at once, so that a module that
// cannot be written fails the run before any listing is made.
bool writeModule(Session& s) {
  writeCode(s.moduleWriter, s.code, s.source);
  writeConstants(s.moduleWriter, s.pool);
  writeEntryPoints(s.moduleWriter, *s.compiler.root);
  return s.moduleWriter.flush();
}

// Writing over the source would destroy it before it is read: such an output
// counts as one that cannot be opened.
bool sameFile(const char* path, const char* other) {
  std::error_code error;
  return std::filesystem::equivalent(path, other, error);
}

}  // namespace

int runDriver(int argc, char** argv) {
  // Flushed at once, so that the banner shows even when a quick exit follows and
  // standard output is a file or a pipe.
  std::fputs(kBanner, stdout);
  std::fflush(stdout);
  if (argc < 3 || argc > 4) {
    std::fputs(kUsage, stderr);
    std::fputs(kUsageLine, stderr);
    return 1;
  }
  const char* inputPath = argv[1];
  const char* modulePath = argv[2];
  const char* listingPath = argc == 4 ? argv[3] : nullptr;

  // Binary mode: the reader folds CR LF itself, the same on every platform.
  std::FILE* input = std::fopen(inputPath, "rb");
  if (input == nullptr) failWith(kCannotOpenInput, inputPath);
  SourceLineReader reader(input);
  if (!reader.readable()) failWith(kCannotOpenInput, inputPath);

  Session& s = session();
  if (sameFile(modulePath, inputPath) || !s.moduleWriter.open(modulePath)) {
    failWith(kCannotOpenModule, modulePath);
  }
  std::FILE* listing = nullptr;
  if (listingPath != nullptr) {
    if (sameFile(listingPath, inputPath) || sameFile(listingPath, modulePath)) {
      failWith(kCannotOpenListing, listingPath);
    }
    listing = std::fopen(listingPath, "w");
    if (listing == nullptr) failWith(kCannotOpenListing, listingPath);
  }

  const int status =
      s.parser.compileProgram(makeReadSourceLine(reader, inputPath), printMessage, 0);
  if (status == 0) {
    if (!writeModule(s)) failWriting(s, kCannotWriteModule, modulePath);
    if (listing != nullptr && !writeListing(listing, s.code, s.pool, *s.compiler.root)) {
      failWriting(s, kCannotWriteListing, listingPath);
    }
  }
  if (!s.moduleWriter.close()) failWriting(s, kCannotWriteModule, modulePath);
  std::fputs(kClosing, stdout);
  return status == 0 ? 0 : 1;
}

}  // namespace solvane
