// The parser's constructor and its diagnostics. A failure reports the token read
// last, which is why the token helpers in parser.h leave that token as the
// source delivered it: a look-ahead reads the token and puts it back.
#include "compiler/parser.h"

#include "compiler/messages.h"
#include "program/symbol_table.h"

namespace solvane {

Parser::Parser(InputSource& source, CodeBuffer& code, ConstantPool& pool, Compiler& compiler)
    : source_(source), code_(code), pool_(pool), compiler_(compiler) {
  source_.setKeywords(kStatementKeywords);
}

int Parser::fail(std::string_view message) {
  source_.reportError(message, 1);
  return 1;
}

int Parser::failWith(std::string_view message, std::string_view argument) {
  return fail(msg::withArgument(message, argument));
}

int Parser::calledFrom(std::string_view context, int code) {
  source_.reportError(context, 0);
  return code;
}

}  // namespace solvane
