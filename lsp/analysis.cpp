#include "lsp/analysis.h"

#include <algorithm>
#include <new>
#include <utility>

#include "compiler/recorder_pair.h"
#include "diagnosis/explain.h"
#include "lsp/index_builder.h"
#include "platform/platform.h"
#include "warnings/finder.h"

namespace solvane::lsp {

namespace {

// What a fatal exit of the compiler becomes while the server compiles.
struct CompilerExit {
  platform::ExitKind kind;
};

[[noreturn]] void throwCompilerExit(int, platform::ExitKind kind) {
  throw CompilerExit{kind};
}

// Turns fatal exits into exceptions for as long as it lives.
class FatalExitsThrow {
 public:
  FatalExitsThrow() : previous_(platform::setFatalExitHook(throwCompilerExit)) {}
  ~FatalExitsThrow() { platform::setFatalExitHook(previous_); }
  FatalExitsThrow(const FatalExitsThrow&) = delete;
  FatalExitsThrow& operator=(const FatalExitsThrow&) = delete;

 private:
  platform::FatalExitHook previous_;
};

Diagnostic fault(std::string_view message) {
  return Diagnostic{std::string(message), {}, {}};
}

}  // namespace

Analysis::Analysis(std::string text, const CompileFunction& compile)
    : text_(std::move(text)), lines_(text_) {
  compileText(compile);
}

// Out of code memory is a quick fatal exit; out of other memory is bad_alloc.
// Either leaves nothing of the compilation worth keeping.
void Analysis::compileText(const CompileFunction& compile) {
  try {
    const FatalExitsThrow guard;
    error_ = compileAndIndex(compile);
    if (error_) errors_ = diagnosis::explainErrors(text_, *error_, diagnosis::kDefaultMaxErrors);
  } catch (const CompilerExit& exit) {
    errors_.clear();
    error_ = fault(exit.kind == platform::ExitKind::Quick ? kOutOfMemory : kCompilerStopped);
  } catch (const std::bad_alloc&) {
    errors_.clear();
    error_ = fault(kOutOfMemory);
  } catch (...) {
    errors_.clear();
    error_ = fault(kCompilerStopped);
  }
  if (error_) errorSpan_ = lines_.spanOf(error_->location);
  if (error_ && errors_.empty()) errors_.push_back(diagnosis::plainError(*error_));
}

// The compiler's objects, the index's builder and the warnings' finder are all
// freed on return, before a failed text is compiled again to explain its
// errors, so that the two compilations' memory never adds up.
std::optional<Diagnostic> Analysis::compileAndIndex(const CompileFunction& compile) {
  Compilation compilation;
  IndexBuilder builder(lines_);
  const warnings::WarningSettings settings;
  warnings::WarningFinder finder(settings);
  RecorderPair recorders(builder, finder);
  compilation.parser.setRecorder(&recorders);
  std::optional<Diagnostic> error = compile(compilation, text_);
  index_ = builder.finish();
  if (!error) warnings_ = finder.finish({}).warnings;
  return error;
}

Document::Document(std::string text, int64_t version)
    : version_(version), staged_(std::move(text)) {}

Document::Document(std::string text, int64_t version, const CompileFunction& compile)
    : Document(std::move(text), version) {
  compileStaged(compile);
}

void Document::stage(std::string text, int64_t version) {
  version_ = version;
  staged_ = std::move(text);
}

// The analysis that the new one replaces is freed before the new one is made,
// unless it is the last that compiled, so that at most two live at once.
bool Document::compileStaged(const CompileFunction& compile) {
  if (!staged_) return false;
  std::string text = std::move(*staged_);
  staged_.reset();
  if (current_ && current_->compiled()) lastCompiled_ = std::move(current_);
  current_.reset();
  current_ = std::make_shared<const Analysis>(std::move(text), compile);
  if (current_->compiled()) lastCompiled_.reset();
  compareTexts();
  return true;
}

void Document::update(std::string text, int64_t version, const CompileFunction& compile) {
  stage(std::move(text), version);
  compileStaged(compile);
}

const Analysis* Document::lastCompiled() const {
  return lastCompiled_.get();
}

void Document::compareTexts() {
  commonPrefix_ = commonSuffix_ = 0;
  if (!lastCompiled_) return;
  const std::string_view before = lastCompiled_->text();
  const std::string_view now = current_->text();
  const std::size_t shorter = std::min(before.size(), now.size());
  commonPrefix_ = static_cast<std::size_t>(
      std::mismatch(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(shorter),
                    now.begin())
          .first -
      before.begin());
  // The bound keeps the suffix off bytes already counted in the prefix: from "aa" to "aaa" the
  // prefix is 2 and the suffix 0, not 2.
  while (commonSuffix_ < shorter - commonPrefix_ &&
         before[before.size() - 1 - commonSuffix_] == now[now.size() - 1 - commonSuffix_]) {
    ++commonSuffix_;
  }
}

Document::Answerer Document::answererAt(std::size_t offset) const {
  const Analysis& now = *current_;
  if (!lastCompiled_ || offset < now.errorSpan().begin) return {now, offset};
  if (offset < commonPrefix_) return {*lastCompiled_, offset};
  const std::size_t suffixNow = now.text().size() - commonSuffix_;
  const std::size_t suffixBefore = lastCompiled_->text().size() - commonSuffix_;
  // From "x=1;y" to "x=12;y" the common suffix is 2 bytes, so suffixNow is 4, suffixBefore is 3
  // and offset 5 becomes 4.
  if (offset >= suffixNow) return {*lastCompiled_, offset - suffixNow + suffixBefore};
  return {now, offset};
}

std::optional<Span> Document::toCurrent(const Analysis& analysis, const Span& span) const {
  if (&analysis == current_.get()) return span;
  if (span.end <= commonPrefix_) return span;
  const std::size_t suffixBefore = analysis.text().size() - commonSuffix_;
  const std::size_t suffixNow = current_->text().size() - commonSuffix_;
  // Past the prefix, a span must lie wholly in the suffix; one that touches the changed bytes has
  // no counterpart.
  if (span.begin < suffixBefore) return std::nullopt;
  return Span{span.begin - suffixBefore + suffixNow, span.end - suffixBefore + suffixNow};
}

}  // namespace solvane::lsp
