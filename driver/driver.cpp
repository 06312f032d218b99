// The command-line driver: banner, arguments, files, the two callbacks, and the
// order of compiling and writing. Every failure ends with status 1; an empty
// module file is all a failed run leaves for the engine.
#include "driver/driver.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "compiler/compilation.h"
#include "driver/line_reader.h"
#include "output/listing.h"
#include "output/module_file.h"
#include "output/module_writer.h"
#include "output/same_file.h"
#include "platform/platform.h"

namespace solvane {

namespace {

namespace fs = std::filesystem;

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

// The files a run writes. They are built before anything that can fail and
// allocate nothing, so that every failure, running out of memory included, can
// empty them.
struct Outputs {
  ModuleWriter moduleWriter;
  std::FILE* listing = nullptr;
};

Outputs& outputs() {
  static Outputs instance;
  return instance;
}

// The compiler's process-wide objects. They live until the process ends, also
// when it ends through a fatal exit, and are built in static storage that is
// never destroyed: the process ends right after the run, which releases their
// memory at once, while taking the tables down one by one would only cost time.
// Tests build their own.
Compilation& compilation() {
  alignas(Compilation) static unsigned char storage[sizeof(Compilation)];
  static Compilation* const instance = new (storage) Compilation;
  return *instance;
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

// Nothing here allocates: the memory has run out.
[[noreturn]] void failOutOfMemory() {
  emptyOutputs();
  std::fputs(kOutOfMemory, stderr);
  platform::fatalExit(1);
}

// Writing over the source would destroy it before it is read, and writing into
// a standard stream would mix the module with the messages: such an output
// counts as one that cannot be opened. All of them are checked before any file
// is opened for writing, so that a refused run changes no file.
void checkOutputs(std::FILE* input, const char* modulePath, const char* listingPath) {
  const std::optional<platform::FileIdentity> reserved[] = {
      platform::identityOfStream(input),
      platform::identityOfStream(stdout),
      platform::identityOfStream(stderr),
  };
  const auto clashes = [&reserved](const OutputIdentity& output) {
    return std::ranges::any_of(reserved,
                               [&output](const auto& file) { return output.sameAs(file); });
  };
  const OutputIdentity module(modulePath);
  if (clashes(module)) failWith(kCannotOpenModule, modulePath);
  if (listingPath == nullptr) return;
  const OutputIdentity listing(listingPath);
  if (clashes(listing) || listing.sameAs(module)) failWith(kCannotOpenListing, listingPath);
}

// The size of a source that is a regular file, or 0 when it cannot be told.
uint64_t sourceBytes(const char* path) {
  std::error_code error;
  const uintmax_t bytes = fs::file_size(path, error);
  return error ? 0 : bytes;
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
  checkOutputs(input, modulePath, listingPath);

  Outputs& out = outputs();
  if (!out.moduleWriter.open(modulePath)) failWith(kCannotOpenModule, modulePath);
  if (listingPath != nullptr) {
    out.listing = std::fopen(listingPath, "w");
    if (out.listing == nullptr) failWith(kCannotOpenListing, listingPath);
  }

  Compilation& c = compilation();
  c.pool.expectSourceBytes(sourceBytes(inputPath));
  SourceFileBlocks blocks(reader, inputPath);
  const int status = c.parser.compileProgram(blocks, printMessage, 0);
  if (status == 0) {
    if (!writeModule(out.moduleWriter, c.code, c.source, c.pool, *c.compiler.root)) {
      failWriting(kCannotWriteModule, modulePath);
    }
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
  try {
    return compileAndWrite(argc, argv);
  } catch (const std::bad_alloc&) {
    failOutOfMemory();
  }
}

}  // namespace solvane
