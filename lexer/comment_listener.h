// What the tokenizer can tell a listener about the comments it passes over:
// tools that read what a source's author wrote beside the code (suppressions,
// an editor's outline) take them from here instead of scanning the text again.
#pragma once

#include <string_view>

#include "lexer/location.h"

namespace solvane {

class CommentListener {
 public:
  virtual ~CommentListener() = default;
  // A comment from its "//" to the end of its line, the line end left out;
  // the location spans it, and `startsLine` says that nothing but white space
  // stands before it on its line. The text is valid only during the call.
  virtual void comment(const SourceLocation& /*where*/, std::string_view /*text*/,
                       bool /*startsLine*/) {}
};

}  // namespace solvane
