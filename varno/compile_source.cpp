#include "varno/compile_source.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "driver/line_reader.h"

namespace solvane::varno {

namespace {

bool readStream(std::FILE* file, std::string& bytes) {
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
  // The driver's reader cuts the bytes into the chunks that SolvaneCompile reads.
  SourceLineReader reader{std::string(bytes)};
  const int status = compilation.parser.compileProgram(
      [&reader](int) { return reader.readSourceLine(); }, std::move(sink), 0);
  if (status == 0) return std::nullopt;
  // Every failure is reported; one that was not is still a failure, at the token
  // read last.
  return compilation.source.structuredError().value_or(
      Diagnostic{{}, compilation.source.tokenLocation(), {}});
}

}  // namespace solvane::varno
