// varno build: compiles one source into the module and listing bytes that
// SolvaneCompile writes, reports an error as `varno check` does, and leaves
// every existing file as it was when anything fails.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "compiler/compilation.h"
#include "output/listing.h"
#include "output/module_file.h"
#include "output/module_writer.h"
#include "output/same_file.h"
#include "platform/platform.h"
#include "varno/command_line.h"
#include "varno/commands.h"
#include "varno/compile_source.h"
#include "varno/diagnostic_format.h"
#include "varno/output_file.h"
#include "varno/source_warnings.h"

namespace solvane::varno {

namespace {

constexpr std::string_view kBuildCommand = "build";

constexpr char kBuildHelp[] =
    "Usage: varno build FILE -o MODULE [--listing LISTING] [--chain[=compiler]]\n"
    "                   [--max-errors N] [--format=text|json|sarif] [-W...] [-w]\n"
    "\n"
    "Compiles FILE ('-' reads standard input) into the module file MODULE and, with\n"
    "--listing, the listing file LISTING, with the same bytes as SolvaneCompile.\n"
    "The errors are printed on standard error as 'varno check' prints them, and no\n"
    "output is written. Its warnings are printed there too, as 'varno check' prints\n"
    "them (unset-key aside, which needs every script of a game); a warning that\n"
    "-Werror makes an error fails the build, and no output is written.\n"
    "\n"
    "Each output is written to a temporary file in its folder and renamed into\n"
    "place only once everything has been written, so a failed or interrupted build\n"
    "leaves every existing file as it was, and two builds at once leave the module\n"
    "and the listing of one of them. A symbolic link is followed and its target\n"
    "replaced; an output that is no regular file, such as /dev/null or a pipe\n"
    "(also as /dev/stdout), is written in place. An output that is the source\n"
    "itself, an existing VARNO source (.varno) or standard error is refused.\n"
    "\n"
    "Options:\n"
    "  -o MODULE           the module file to write\n"
    "  --listing LISTING   also write the listing, one line per code word\n"
    "  --chain[=compiler]  follow an error with its notes, as for 'varno check'\n"
    "  --max-errors N      report at most N errors (default 20; 0: no limit)\n"
    "  --format=FORMAT     text (the default), json or sarif, as for 'varno check'\n"
    "  --help              print this help and exit\n"
    "  --version           print the version and exit\n"
    "\n"
    "Exit status: 0 when the outputs are written, 1 when the source does not compile,\n"
    "has a warning that is an error, or an output cannot be written or is refused,\n"
    "2 on a usage error.\n";

// What the command line asked for. The views point into the argument strings, so a request must
// not outlive them. Once parseArguments returns nothing, `source` and `module` are set, which is
// why runBuild dereferences both without a test; `listing` stays empty when no listing was asked
// for.
struct BuildRequest {
  std::optional<std::string_view> source;
  std::optional<std::string_view> module;
  std::optional<std::string_view> listing;
  ReportOptions report;
  warnings::WarningSettings warnings;
};

// Returns the status as well as printing, so that runBuild can end with `return fail(...)`. The
// message is printed as it stands: a file name in it must have gone through inQuotes to keep it on
// one line.
int fail(const std::string& message) {
  std::fprintf(stderr, "varno: error: %s\n", message.c_str());
  return 1;
}

std::string cannotWrite(std::string_view path, const std::string& reason) {
  return "cannot write " + inQuotes(path) + ": " + reason;
}

// Reads the arguments into `request`; a status to end with for --help,
// --version or a usage error.
std::optional<int> parseArguments(std::span<char*> args, BuildRequest& request) {
  const auto operand = [&request](std::string_view file) -> std::optional<std::string> {
    if (request.source) return "more than one source file given";
    request.source = file;
    return std::nullopt;
  };
  // Returning true claims the argument even when its value is unusable; the fault then travels in
  // `problem`. An argument that is neither -o nor --listing goes on to the warning flags, whose
  // answer decides whether it is known here. When an option is repeated, the last value replaces
  // the earlier one.
  const auto option = [&request](std::span<char*> args, std::size_t& index, std::string& problem) {
    if (const auto module = optionValue(args, index, "-o")) {
      // optionValue yields an empty value both for a trailing `-o` and for an empty argument after
      // it, so this one test covers both.
      if (module->empty()) problem = "-o needs the module file";
      request.module = module;
      return true;
    }
    if (const auto listing = optionValue(args, index, "--listing")) {
      if (listing->empty()) problem = "--listing needs the listing file";
      request.listing = listing;
      return true;
    }
    return takeWarningFlag(args, index, request.warnings, problem);
  };
  if (const std::optional<int> status = readCommandLine(
          args, kBuildCommand, withWarningFlags(kBuildHelp), request.report, {operand, option})) {
    return status;
  }
  // This can be tested only after the last argument, as operand and options may come in either
  // order. --help and --version have returned above, so they need no source.
  if (!request.source) return usageError(kBuildCommand, "no source file given");
  if (!request.module) return usageError(kBuildCommand, "no module file given: -o MODULE");
  return std::nullopt;
}

// What refuses an output before anything is read or written: a build must never
// destroy the source it compiles, nor any other source.
std::optional<std::string> refusal(std::string_view source,
                                   const std::optional<platform::FileIdentity>& input,
                                   const OutputFile& output, const OutputIdentity& identity) {
  if (identity.sameAs(input)) {
    return "refusing to write " + inQuotes(output.path()) + ": it is the source " +
           inQuotes(source);
  }
  // The messages go there.
  if (identity.sameAs(platform::identityOfStream(stderr))) {
    return "refusing to write " + inQuotes(output.path()) + ": it is standard error";
  }
  struct stat existing;
  // An output that stat cannot find passes whatever its ending: `-o new.varno` is accepted while
  // no such file exists, and refused once it does.
  if (stat(output.path().c_str(), &existing) != 0) return std::nullopt;
  // Both names are tested because the output may be a link: `out.bin` that points to `main.varno`
  // has an ordinary path, but its target is a source.
  if (output.path().ends_with(kSourceExtension) || output.target().ends_with(kSourceExtension)) {
    return "refusing to overwrite " + inQuotes(output.path()) + ": it is a VARNO source";
  }
  return std::nullopt;
}

std::optional<std::string> refusal(std::string_view source, const OutputFile& module,
                                   const std::optional<OutputFile>& listing) {
  // Standard input is identified by its stream, as it may be redirected from a file: `varno build
  // - -o a.out < a.out` must be refused like the form that names the file.
  const std::optional<platform::FileIdentity> input =
      source == kStandardInput ? platform::identityOfStream(stdin)
                               : platform::identityOfPath(std::string(source).c_str());
  const OutputIdentity moduleIdentity(module.path().c_str());
  if (auto refused = refusal(source, input, module, moduleIdentity)) return refused;
  if (!listing) return std::nullopt;
  const OutputIdentity listingIdentity(listing->path().c_str());
  if (auto refused = refusal(source, input, *listing, listingIdentity)) return refused;
  // Module and listing must be two files, as one cannot hold both. This test comes last, so an
  // output that is also the source is reported as the source.
  if (listingIdentity.sameAs(moduleIdentity)) {
    return "refusing to write " + inQuotes(listing->path()) + ": it is also the module";
  }
  return std::nullopt;
}

bool writeModuleFile(Compilation& compilation, const OutputFile& module, std::string& error) {
  ModuleWriter writer;
  if (!writer.open(module.writePath())) {
    error = std::strerror(errno);
    return false;
  }
  // Cleared so that a failure that sets no errno is not explained by a stale value from earlier;
  // the message then falls back to EIO. The writer is closed here only after a complete write, and
  // a failing close counts as a failed write.
  errno = 0;
  if (writeModule(writer, compilation.code, compilation.source, compilation.pool,
                  *compilation.compiler.root) &&
      writer.close()) {
    return true;
  }
  error = std::strerror(errno != 0 ? errno : EIO);
  return false;
}

bool writeListingFile(Compilation& compilation, const OutputFile& listing, std::string& error) {
  std::FILE* file = std::fopen(listing.writePath().c_str(), "w");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  errno = 0;
  const bool written =
      writeListing(file, compilation.code, compilation.pool, *compilation.compiler.root);
  // fclose stands first so that the file is closed even when the listing failed. Its result counts
  // because stdio may still hold buffered bytes, and a full disk may show up only when they are
  // flushed here.
  if (std::fclose(file) == 0 && written) return true;
  error = std::strerror(errno != 0 ? errno : EIO);
  return false;
}

}  // namespace

int runBuild(std::span<char*> args) {
  BuildRequest request;
  if (const std::optional<int> status = parseArguments(args, request)) return *status;

  OutputFile module{std::string(*request.module)};
  std::optional<OutputFile> listing;
  if (request.listing) listing.emplace(std::string(*request.listing));
  if (const auto refused = refusal(*request.source, module, listing)) return fail(*refused);

  std::string bytes;
  std::string reason;
  if (!readSource(*request.source, bytes, reason)) {
    return fail("cannot read " + inQuotes(*request.source) + ": " + reason);
  }
  // Held by a pointer so that the failing path can free it early. `compilation` dangles after
  // held.reset(), so that branch must return without using it again.
  auto held = std::make_unique<Compilation>();
  Compilation& compilation = *held;
  warnings::FileWarnings found;
  if (const std::optional<Diagnostic> error =
          compileWithWarnings(compilation, bytes, request.warnings, *request.source, found)) {
    // Freed before another compilation explains the errors.
    held.reset();
    // This branch returns, so the report made for warnings further down never follows this one,
    // and a run writes at most one SARIF log.
    DiagnosticReport report(request.report, stderr);
    report.addFailure(*request.source, bytes, *error);
    report.finish();
    return 1;
  }
  // unset-key needs every script that sets keys, so a build of one does not report it.
  if (!found.warnings.empty()) {
    DiagnosticReport report(request.report, stderr);
    // Warnings are printed even when the build goes on; the result is true only when one of them
    // counts as an error. No output has been created by then, so returning leaves nothing to undo.
    const bool failed = reportWarnings(report, found, request.warnings);
    report.finish();
    if (failed) return 1;
  }

  // Everything is written before anything is put in place.
  if (!module.create(reason) || !writeModuleFile(compilation, module, reason)) {
    return fail(cannotWrite(module.path(), reason));
  }
  // Reached only once the module has been written. When the listing fails, the return skips
  // commitAll, so the finished module is not renamed into place either.
  if (listing && (!listing->create(reason) || !writeListingFile(compilation, *listing, reason))) {
    return fail(cannotWrite(listing->path(), reason));
  }
  // An absent listing is passed as a null entry. commitAll hands back the output it could not put
  // in place, so that the message names the right file.
  OutputFile* const outputs[] = {&module, listing ? &*listing : nullptr};
  if (const OutputFile* failed = OutputFile::commitAll(outputs, reason)) {
    return fail(cannotWrite(failed->path(), reason));
  }
  return 0;
}

}  // namespace solvane::varno
