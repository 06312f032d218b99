// What the parser can tell a listener about a source as it compiles it: the
// declarations and the names they resolve, the statements, blocks and labels
// with the code address at which each one's words begin, the operators and
// calls with what they are applied to, the reads and writes of variables, and
// the comments. The language server's index, the warnings and the machine's
// fault locations are built from this. The parser calls a recorder only when
// one is set, and nothing it tells one changes the code it emits.
//
// Each method does nothing by default, so a tool overrides what it needs.
// Events come in the order of the source; the ones that open something (a
// body, a block, a statement) are closed by a matching event, innermost first,
// unless the compilation fails first. A statement's code runs from the address
// at which it began to the address at which it ended; the words of a function
// declaration outside its statements (the Jump over a nested function, the
// signature and AllocateLocals words, the implicit return) lie in the
// declaration's range, and a label's words from its address to the next
// statement's.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "lexer/comment_listener.h"
#include "lexer/location.h"

namespace solvane {

struct Definition;
struct NameEntry;

// A construct from its first token to its last.
struct SourceSpan {
  SourceLocation first;
  SourceLocation last;
};

// What an operand is, as far as the warnings care: a string literal, a number
// token, the result of a numeric operator (or of "-#"), or anything else.
enum class ValueKind : uint8_t { Other, Literal, Number, NumericResult };

// A value that an expression computes: an operand, an argument, an assigned or
// tested value. `text` is a literal's text (adjacent literals joined) or a
// number's constant text, its value in decimal, valid during the call that
// tells it; empty otherwise. `constant` is then the text's slot in the
// constant pool, else -1.
struct Value {
  SourceSpan span;
  ValueKind kind = ValueKind::Other;
  std::string_view text;
  int32_t constant = -1;
};

// A function declaration, told as soon as its name is read: `publicKeyword` is
// where its "$PUBLIC" stands, if it was written; `function` is public also when
// a prototype or the "#PUBLIC" directive makes it so, which its final flags show.
struct FunctionDeclaration {
  const Definition& function;
  const Definition* prototype;  // the prototype that it gives a body, if any
  const SourceLocation* publicKeyword;
  SourceLocation funcKeyword;
  SourceLocation name;
  uint32_t address;  // where the declaration's words begin
};

// Every location is that of a token; the definitions live as long as the
// compilation's symbol tables, so a recorder may keep them and read their final
// flags once the compilation has ended.
class Recorder : public CommentListener {
 public:
  // Declarations.
  virtual void declaredFunction(const FunctionDeclaration& /*declaration*/) {}
  // A formal parameter of `function`, the `index`th from 0, told once its
  // default is read: `defaultValue` is the location of the default's literal,
  // null when it has none, and the entry holds the default's text.
  virtual void declaredParameter(const Definition& /*function*/, const NameEntry& /*parameter*/,
                                 int /*index*/, const SourceLocation& /*name*/,
                                 const SourceLocation* /*defaultValue*/) {}
  virtual void declaredLocal(const Definition& /*function*/, const Definition& /*local*/,
                             const SourceLocation& /*name*/) {}
  // The body of `function` opens at its "{": its signature word stands at
  // `address`. Then each parameter's variable in the body's scope is told, the
  // `index`th formal parameter's. A prototype has no body.
  virtual void openedBody(const Definition& /*function*/, const SourceLocation& /*brace*/,
                          uint32_t /*address*/) {}
  virtual void enteredParameter(const Definition& /*function*/, int /*index*/,
                                const Definition& /*variable*/) {}
  // The body's block has ended with its ending name; the implicit return follows.
  virtual void closedBody(const Definition& /*function*/, const SourceLocation& /*endingName*/) {}
  // The declaration of `function` has ended: its names go out of scope. `last`
  // is the token after it (the ";" that ends its statement), `address` the one
  // after its words. A prototype ends so too, without a body.
  virtual void endedFunction(const Definition& /*function*/, const SourceLocation& /*last*/,
                             uint32_t /*address*/) {}

  // Names: a name resolved to `definition`, and of the variables, each read and
  // each assignment ("=#" is `numeric`) with the value assigned.
  virtual void resolvedName(const Definition& /*definition*/, const SourceLocation& /*name*/) {}
  // A name resolved as above that was written with qualifiers, such as "f@g".
  virtual void resolvedQualifiedName(const Definition& /*definition*/, std::string_view /*written*/,
                                     const SourceLocation& /*name*/) {}
  virtual void readVariable(const Definition& /*variable*/, const SourceLocation& /*name*/) {}
  virtual void wroteVariable(const Definition& /*variable*/, const SourceLocation& /*name*/,
                             const Value& /*value*/, bool /*numeric*/) {}

  // Statements: `keyword` is the statement's keyword, empty for a call or an
  // assignment, and `first` its first token; it ends at its ";".
  virtual void beganStatement(std::string_view /*keyword*/, const SourceLocation& /*first*/,
                              uint32_t /*address*/) {}
  virtual void endedStatement(const SourceLocation& /*semicolon*/, uint32_t /*address*/) {}
  // A block, a body's, a statement's or a switch's, from its "{" to its "}".
  virtual void openedBlock(const SourceLocation& /*brace*/, uint32_t /*address*/) {}
  virtual void closedBlock(const SourceLocation& /*brace*/, uint32_t /*address*/) {}
  // A label of a switch: `keyword` is "$CASE", "$GCASE" or "$DEFAULT", and
  // `value` its expression's value, null for "$DEFAULT".
  virtual void labelled(std::string_view /*keyword*/, const SourceLocation& /*where*/,
                        const Value* /*value*/, uint32_t /*address*/) {}

  // Expressions: an operator (its token code) applied to its operands, `left`
  // null for a prefix; a call of `function` with its arguments' values.
  virtual void appliedOperator(int /*token*/, const SourceLocation& /*where*/,
                               const Value* /*left*/, const Value& /*right*/) {}
  virtual void calledFunction(const Definition& /*function*/, const SourceLocation& /*name*/,
                              std::span<const Value> /*arguments*/) {}
};

}  // namespace solvane
