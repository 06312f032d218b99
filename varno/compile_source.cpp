#include "varno/compile_source.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "driver/line_reader.h"
#include "platform/platform.h"

namespace solvane::varno {

namespace {

// A regular file's bytes are read into a string of their size, so that it does
// not grow, copying itself, on the way there.
bool readStream(std::FILE* file, std::string& bytes) {
  if (const std::optional<uint64_t> size = platform::regularFileSize(file)) {
    bytes.reserve(static_cast<std::size_t>(*size));
  }
  char block[1 << 16];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
  return !std::ferror(file);
}

}  // namespace

bool readSource(std::string_view path, std::string& bytes, std::string& error) {
  bytes.clear();
  errno = 0;
  bool read = false;
  if (path == kStandardInput) {
    read = readStream(stdin, bytes);
  } else if (std::FILE* file = std::fopen(std::string(path).c_str(), "rb")) {
    read = readStream(file, bytes);
    const int reason = errno;
    std::fclose(file);
    errno = reason;
  }
  if (!read) error = std::strerror(errno != 0 ? errno : EIO);
  return read;
}

std::optional<Diagnostic> compileSource(Compilation& compilation, std::string_view bytes,
                                        MessageSink sink) {
  // The driver's reader cuts the bytes into the blocks of chunks that
  // SolvaneCompile reads, as from a file, so that the bytes are not copied
  // whole; and the constant pool is readied for a source of this size, as
  // SolvaneCompile readies it.
  const MemoryFile file(bytes);
  SourceLineReader reader(file.get());
  compilation.pool.expectSourceBytes(bytes.size());
  const int status = compilation.parser.compileProgram(reader, std::move(sink), 0);
  if (status == 0) return std::nullopt;
  // Every failure is reported; one that was not is still a failure, at the token
  // read last.
  return compilation.source.structuredError().value_or(
      Diagnostic{{}, compilation.source.tokenLocation(), {}});
}

}  // namespace solvane::varno
