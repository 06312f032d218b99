/*
 * Runs one source text through a compiler built afresh for the call and copies the outcome into a
 * plain result that outlives it. Code words and constants are collected whatever the status. Only
 * a status of 0 goes on to the module, written to a temporary file and read back as bytes, and
 * then to the listing.
 */
#include "harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "compiler/compilation.h"
#include "driver/line_reader.h"
#include "output/listing.h"
#include "output/module_file.h"
#include "output/module_writer.h"

namespace solvane::test {

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// mkstemp fills in the X's and creates the file, so the name stays reserved after the descriptor
// is closed; the caller removes the file.
std::string temporaryPath() {
  char path[] = "/tmp/solvane-harness-XXXXXX";
  const int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  return path;
}

void writeModule(Compilation& tools, Compiled& result) {
  const std::string path = temporaryPath();
  ModuleWriter writer;
  writer.open(path);
  // The two-argument function here hides the namespace's own writeModule; this call finds that one
  // through its arguments' types.
  writeModule(writer, tools.code, tools.source, tools.pool, *tools.compiler.root);
  writer.close();
  result.module = readFile(path);
  std::remove(path.c_str());

  Module module;
  ReadError error;
  // When the reader refuses the bytes, they stay in the result and the entry points stay empty.
  if (!readModule(result.module, module, error)) return;
  for (const EntryPoint entry : module.entryPoints) {
    result.entryPoints.push_back({std::string(entry.name), entry.address});
  }
}

void writeListingText(Compilation& tools, Compiled& result) {
  std::FILE* file = std::tmpfile();
  writeListing(file, tools.code, tools.pool, *tools.compiler.root);
  std::fflush(file);
  // A stream just written to must be flushed or repositioned before it is read; rewinding also
  // makes the loop start at the first byte.
  std::rewind(file);
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) result.listing.append(buffer, got);
  std::fclose(file);
}

}  // namespace

Compiled compile(std::string_view source, const CompileOptions& options) {
  Compilation tools;
  tools.code.maxWords = options.maxCodeWords;
  tools.pool.maxConstants = options.maxConstants;
  SourceLineReader reader{std::string(source)};
  Compiled result;
  LineReader chunks = [&reader](int) { return reader.readSourceLine(); };
  if (options.inBlocks) chunks = reader;
  result.status = tools.parser.compileProgram(
      std::move(chunks),
      [&result](const char* line) {
        result.messages.emplace_back(line);
        return 0;
      },
      options.suppressSignature);
  result.words.assign(tools.code.words, tools.code.words + tools.code.count);
  for (uint32_t i = 0; i < tools.pool.count(); ++i)
    result.constants.emplace_back(tools.pool.text(i));
  if (result.status == 0) {
    writeModule(tools, result);
    writeListingText(tools, result);
  }
  return result;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b", and an empty text gives
// none.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace solvane::test
