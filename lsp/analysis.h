// One compilation of a document's text and what the server keeps of it: the
// text, its line starts, the index of everything compiled, and the error where
// the compilation stopped. Every compilation has fresh compiler objects; a fatal
// error of the compiler, an exception or running out of memory ends that
// compilation with an error of its own, never the server. A text that the
// client sends is staged and compiled when it is asked about or when no more
// input is waiting, so that a text replaced in the meantime is never compiled.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compilation.h"
#include "diagnosis/error.h"
#include "lexer/location.h"
#include "lsp/document_index.h"
#include "lsp/text_positions.h"
#include "warnings/warning.h"

namespace solvane::lsp {

// Compiles a text with the given fresh objects, as SolvaneCompile compiles a file
// of those bytes; nothing when it compiles, else its error.
using CompileFunction = std::function<std::optional<Diagnostic>(Compilation&, std::string_view)>;

// The texts of the errors that stand for a compilation that did not end.
inline constexpr std::string_view kCompilerStopped =
    "The compiler stopped with an internal error; the server goes on";
inline constexpr std::string_view kOutOfMemory = "Cannot allocate memory";

class Analysis {
 public:
  // The text is kept here and viewed by `lines`, so an analysis never moves.
  Analysis(std::string text, const CompileFunction& compile);
  Analysis(const Analysis&) = delete;
  Analysis& operator=(const Analysis&) = delete;

  const std::string& text() const { return text_; }
  const TextLines& lines() const { return lines_; }
  const DocumentIndex& index() const { return index_; }
  const std::optional<Diagnostic>& error() const { return error_; }
  // The warnings of a text that compiled, in line and column order; the
  // server reports those that are on by default, unset-key aside, as it needs
  // every script of a game.
  const std::vector<warnings::Warning>& warnings() const { return warnings_; }
  bool compiled() const { return !error_; }
  // The errors reported for the text: those of every broken declaration, with
  // their details and notes, the first of them at error(); empty when it
  // compiled.
  const std::vector<diagnosis::Error>& errors() const { return errors_; }
  // Where the error stands in the text; everything before it was compiled.
  Span errorSpan() const { return errorSpan_; }

 private:
  void compileText(const CompileFunction& compile);
  std::optional<Diagnostic> compileAndIndex(const CompileFunction& compile);

  std::string text_;
  TextLines lines_;
  DocumentIndex index_;
  std::optional<Diagnostic> error_;
  std::vector<diagnosis::Error> errors_;
  std::vector<warnings::Warning> warnings_;
  Span errorSpan_;
};

// The document as the client last sent it, its analysis, and the analysis of the
// last text of it that compiled. While the text does not compile, a question
// about a place before its error is answered from what was compiled of it, and
// one about a place after it from the last text that compiled, wherever that
// place is text that the two have in common.
class Document {
 public:
  // A document with its text staged, and one with its text compiled.
  Document(std::string text, int64_t version);
  Document(std::string text, int64_t version, const CompileFunction& compile);

  // Stages a text, replacing the one staged before, if any, uncompiled.
  void stage(std::string text, int64_t version);
  // Compiles the staged text; false when none was staged.
  bool compileStaged(const CompileFunction& compile);
  void update(std::string text, int64_t version, const CompileFunction& compile);

  // The text and the version as the client last sent them, compiled or not.
  const std::string& text() const { return staged_ ? *staged_ : current_->text(); }
  int64_t version() const { return version_; }
  // The analysis of the text last compiled; there is one once a text has been.
  const Analysis& current() const { return *current_; }
  // The last analysis that compiled, if it is not the current one.
  const Analysis* lastCompiled() const;

  // The analysis that answers a question about an offset of the current text,
  // and the offset in that analysis's text.
  struct Answerer {
    const Analysis& analysis;
    std::size_t offset;
  };
  Answerer answererAt(std::size_t offset) const;
  // Maps a span of an analysis (the current or the last compiled) to the current
  // text; nothing where the span lies in text that has changed since.
  std::optional<Span> toCurrent(const Analysis& analysis, const Span& span) const;

 private:
  void compareTexts();

  int64_t version_;
  std::optional<std::string> staged_;
  std::shared_ptr<const Analysis> current_;
  std::shared_ptr<const Analysis> lastCompiled_;
  // The bytes at the start and at the end that the last compiled text and the
  // current text have in common, without overlapping.
  std::size_t commonPrefix_ = 0;
  std::size_t commonSuffix_ = 0;
};

}  // namespace solvane::lsp
