// The command-line driver: banner, arguments, files, the two callbacks, and the
// order of compiling and writing. Every failure ends with status 1; an empty
// module file is all a failed run leaves for the engine.
#include "driver/driver.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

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

// The files a run writes, which every failure after they were opened empties.
struct Outputs {
  ModuleWriter moduleWriter;
  std::FILE* listing = nullptr;
};

Outputs& outputs() {
  static Outputs instance;
  return instance;
}

// The compiler's process-wide objects. They live until the process ends, also
// when it ends through a fatal exit.
Compilation& compilation() {
  static Compilation instance;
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

// A run that fails after the outputs were opened leaves both empty, so that no
// partial module or listing is taken for a result.
void emptyOutputs() {
  Outputs& out = outputs();
  out.moduleWriter.truncate();
  if (out.listing != nullptr) platform::closeEmptied(std::exchange(out.listing, nullptr));
}

[[noreturn]] void failWriting(const char* format, const char* path) {
  emptyOutputs();
  failWith(format, path);
}

// The module's sections, handed to the file at once, so that a module that
// cannot be written fails the run before any listing is made.
bool writeModule(Compilation& c, ModuleWriter& writer) {
  writeCode(writer, c.code, c.source);
  writeConstants(writer, c.pool);
  writeEntryPoints(writer, *c.compiler.root);
  return writer.flush();
}

// Writing over the source would destroy it before it is read: such an output
// counts as one that cannot be opened.
bool sameFile(const char* path, const char* other) {
  std::error_code error;
  return std::filesystem::equivalent(path, other, error);
}

int compileAndWrite(int argc, char** argv) {
  const char* inputPath = argv[1];
  const char* modulePath = argv[2];
  const char* listingPath = argc == 4 ? argv[3] : nullptr;

  // Binary mode: the reader folds CR LF itself, the same on every platform.
  std::FILE* input = std::fopen(inputPath, "rb");
  if (input == nullptr) failWith(kCannotOpenInput, inputPath);
  SourceLineReader reader(input);
  if (!reader.readable()) failWith(kCannotOpenInput, inputPath);

  Outputs& out = outputs();
  if (sameFile(modulePath, inputPath) || !out.moduleWriter.open(modulePath)) {
    failWith(kCannotOpenModule, modulePath);
  }
  if (listingPath != nullptr) {
    if (sameFile(listingPath, inputPath) || sameFile(listingPath, modulePath)) {
      failWith(kCannotOpenListing, listingPath);
    }
    out.listing = std::fopen(listingPath, "w");
    if (out.listing == nullptr) failWith(kCannotOpenListing, listingPath);
  }

  Compilation& c = compilation();
  const int status =
      c.parser.compileProgram(makeReadSourceLine(reader, inputPath), printMessage, 0);
  if (status == 0) {
    if (!writeModule(c, out.moduleWriter)) failWriting(kCannotWriteModule, modulePath);
    if (out.listing != nullptr && !writeListing(out.listing, c.code, c.pool, *c.compiler.root)) {
      failWriting(kCannotWriteListing, listingPath);
    }
  }
  if (!out.moduleWriter.close()) failWriting(kCannotWriteModule, modulePath);
  std::fputs(kClosing, stdout);
  return status == 0 ? 0 : 1;
}

}  // namespace

int runDriver(int argc, char** argv) {
  platform::ignoreFileSizeSignal();
  // Flushed at once, so that the banner shows even when a quick exit follows and
  // standard output is a file or a pipe.
  std::fputs(kBanner, stdout);
  std::fflush(stdout);
  if (argc < 3 || argc > 4) {
    std::fputs(kUsage, stderr);
    std::fputs(kUsageLine, stderr);
    return 1;
  }
  return compileAndWrite(argc, argv);
}

}  // namespace solvane
