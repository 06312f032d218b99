// The parser and code generator: recursive descent over the tokens, emitting code
// as soon as each construct is recognised. Each construct has one compile
// function; each returns 0 for success or a failure code after reporting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compiler/recorder.h"
#include "lexer/input_source.h"
#include "lexer/keyword_index.h"
#include "lexer/token_codes.h"
#include "program/constant_pool.h"
#include "program/counted_text.h"
#include "program/symbol_table.h"

namespace solvane {

class CodeBuffer;
class ConstantPool;

class Parser {
 public:
  Parser(InputSource& source, CodeBuffer& code, ConstantPool& pool, Compiler& compiler);

  int compileProgram(LineReader reader, MessageSink sink, uint8_t suppressSignature);

  // Told about the source's constructs as they are compiled while set (see
  // recorder.h), comments included; it does not change the code.
  void setRecorder(Recorder* recorder);

  // Calls `listener`, when one is set, after a global statement has failed,
  // while the source still holds the failure's reports and the token it was
  // found at: true goes on with the next declaration, false ends the program
  // there. An editor or a checker sees every broken declaration of a source
  // this way; SolvaneCompile sets none and stops at the first error. It is also
  // called for each error that the end of the program finds.
  void setAfterError(std::function<bool()> listener) { afterError_ = std::move(listener); }

  // Nesting depth allowed to parentheses, argument lists, blocks, function
  // declarations and switch statements together. A function declaration counts
  // twice (itself and its body block), so every construct can nest 256 deep.
  static constexpr int kMaxNesting = 512;
  // The $RETURN word holds 12 bits of parameters; frame offsets of locals stay
  // clear of the parameters' below this count.
  static constexpr int kMaxParameters = 4095;
  static constexpr int kMaxLocals = 1023;

 private:
  struct SwitchState;

  // Declarations and program level (declarations.cpp).
  int compileGlobalStatement(int token);
  int compileFunctionStatement();
  int compilePublicStatement();
  int compileFunctionDecl(bool isPublic);
  int compileFormalParameters(Definition& function, const Definition* prototype, int& count);
  int compileFunctionBody(Definition& function, const Definition* prototype);
  int compileVariableDecl();
  int checkProgramComplete();
  std::vector<const Definition*> neverDefined() const;
  [[gnu::cold, gnu::noinline]] bool recoverFromError();
  [[gnu::cold, gnu::noinline]] int skipToNextDeclaration();
  void forgetRecording();
  int declarationFailed(Definition& function, const Definition* prototype, int code);

  // Statements and blocks (statements.cpp). A statement that begins with a
  // keyword is compiled, once the keyword has been read, by the function that the
  // table kKeywordStatements gives for it.
  struct KeywordStatement {
    std::string_view keyword;
    int (Parser::*compile)();
  };
  static const KeywordStatement kKeywordStatements[];
  // The rows of kKeywordStatements by their keywords, for the tokenizer.
  static const KeywordIndex kStatementKeywords;
  int compileStatement(int token);
  // Each hands back in `end` the token after the statement, which it has read.
  int compileCallOrAssignment(CountedText name, int& end);  // an interned name
  int compileBlock(std::string_view endingName);
  int CompileVarAssignment(const Definition& target, int& end);
  int compileIf();
  int compileWhile();
  int compileBreak();
  int compileContinue();
  int compileReturn();

  // Expressions (expressions.cpp).
  // Each is handed the construct's first token, which the caller has read. An
  // expression hands back in `end` the token after it, which it has read too:
  // nearly every caller goes on with that token at once.
  int compileExpression(int first, int& end);
  int compileAtomicElement(int token);
  int compileNameTerm();
  void compileStringLiterals();
  // Each hands back the constant's slot.
  Constant emitConstant(std::string_view text);
  Constant emitNumber(int32_t value);

  // Calls and parameters (calls.cpp).
  int compileFunctionCall(Definition& function);
  int compileActualParameters(Definition& function);
  int compileSystemFunctionParameter(uint8_t requiredType, int first, int& end);
  [[gnu::cold]] int refuseTypedArgument(uint8_t requiredType, std::string_view message, int code);
  void emitUserCall(const Definition& function);
  uint32_t callWord(const Definition& function);
  void resolveForwardCalls(const Definition& prototype, const Definition& definition);

  // Switch and respond (switch_respond.cpp).
  int compileSwitchStatement();
  int compileCaseLabel(bool isGrep, SwitchState& state);
  int compileDefaultLabel(SwitchState& state);
  int compileRespond();

  // Tokens, over the source's one token of look-ahead: a peek reads the next
  // token and puts it back; an accept reads it only when it is the one named; an
  // expect reads it and reports `message` unless it is. Every statement and term
  // goes through these, so they are inline.
  int peekToken() { return source_.peekToken(); }
  bool accept(int token) {
    if (source_.peekToken() != token) return false;
    source_.nextToken();
    return true;
  }
  bool acceptName(std::string_view name) {
    if (!isName(source_.peekToken(), name)) return false;
    source_.nextToken();
    return true;
  }
  int expect(int token, std::string_view message) {
    return source_.nextToken() == token ? 0 : fail(message);
  }
  int expectName(std::string_view name, std::string_view message) {
    return isName(source_.nextToken(), name) ? 0 : fail(message);
  }
  bool isName(int token, std::string_view name) const {
    return token == TK_NAME && source_.tokenText() == name;
  }

  // statement-end: ";" [ ";" ]
  //
  // Older sources end a prototype with two semicolons, at any level, so the
  // second is taken after a prototype only. `token` is the one after the
  // statement, which the caller has read. Inline, as every statement ends here.
  int expectStatementEnd(int token, std::string_view message, std::string_view argument = {}) {
    if (token != TK_SEMICOLON) return failWith(message, argument);
    if (std::exchange(declaredPrototype_, false)) accept(TK_SEMICOLON);
    return 0;
  }

  // The definition that a name read last resolves to from the lookup scope, or
  // nullptr; the recorder, if any, is told what it found. Inline, as nearly
  // every term and statement resolves a name. A term's name is looked up from
  // its text, and a variable there is read; the name that begins a statement
  // is interned, and names a call or the target of an assignment.
  Definition* resolveName(std::string_view name) {
    return resolved(lookupName(compiler_.lookupScope, name), true);
  }
  Definition* resolveName(CountedText interned) {
    return resolved(lookupInternedName(compiler_.lookupScope, interned), false);
  }
  // Tells the recorder, if any, what the name read last resolved to; returns it.
  Definition* resolved(Definition* definition, bool inTerm) {
    if (definition != nullptr && recorder_ != nullptr) recordResolved(*definition, inTerm);
    return definition;
  }

  // What the recorder is told (recording.cpp). Each is called only while a
  // recorder is set, and kept out of line and cold, so that a compilation
  // without one pays a test of the pointer at each place and nothing more. The
  // values of the expressions being compiled stand on values_, the operators
  // waiting for their operands on recordedOperators_, as the code's stack will
  // hold them.
  // A resolved name is the first token of the value of a variable, of a call, or
  // of an assignment's target.
  [[gnu::cold, gnu::noinline]] void recordResolved(const Definition& definition, bool inTerm);
  [[gnu::cold, gnu::noinline]] void recordStatementStart(std::string_view keyword);
  [[gnu::cold, gnu::noinline]] void recordStatementEnd();
  [[gnu::cold, gnu::noinline]] void recordBlockOpened();
  [[gnu::cold, gnu::noinline]] void recordBlockClosed();
  // A label's keyword and address, and the label once its value is compiled.
  [[gnu::cold, gnu::noinline]] void recordLabelStart();
  [[gnu::cold, gnu::noinline]] void recordLabel(std::string_view keyword, bool hasValue);
  // A parameter's name, and the parameter once its default, if any, is read.
  [[gnu::cold, gnu::noinline]] void recordParameterName();
  [[gnu::cold, gnu::noinline]] void recordParameter(const Definition& function,
                                                    const NameEntry& parameter, int index,
                                                    bool hasDefault);
  [[gnu::cold, gnu::noinline]] void recordFunctionDeclared(const Definition& function,
                                                           const Definition* prototype,
                                                           const SourceLocation& funcKeyword,
                                                           uint32_t address);
  [[gnu::cold, gnu::noinline]] void recordBodyOpened(const Definition& function);
  [[gnu::cold, gnu::noinline]] void recordFunctionEnded(const Definition& function);
  [[gnu::cold, gnu::noinline]] void recordOperatorWaiting(int token, bool prefix);
  [[gnu::cold, gnu::noinline]] void recordOperatorApplied();
  // A term's value at the token read last: "true" or "false", or the "(" of a
  // parenthesized expression, which takes the kind of the value inside.
  [[gnu::cold, gnu::noinline]] void recordTerm();
  // A literal with its constant's text; the parts of adjacent literals after
  // the first extend it.
  [[gnu::cold, gnu::noinline]] void recordLiteral(int32_t constant);
  [[gnu::cold, gnu::noinline]] void recordLiteralPart();
  [[gnu::cold, gnu::noinline]] void recordNumber(int32_t constant);
  // A value's text is looked up in the pool as it is told, since the pool's
  // storage moves as it grows.
  const Value& withText(Value& value) const;
  [[gnu::cold, gnu::noinline]] void recordParenthesized();
  [[gnu::cold, gnu::noinline]] void recordWrite(const Definition& variable, bool numeric);
  [[gnu::cold, gnu::noinline]] void recordCall(const Definition& function);
  // The work behind the ones that run at nearly every token (recording.cpp).
  struct Recording;
  friend struct Recording;

  // Diagnostics (parser.cpp): a primary error with its location block, or a
  // context line.
  int fail(std::string_view message);
  int failWith(std::string_view message, std::string_view argument);
  int calledFrom(std::string_view context, int code);
  // A failure inside a block, whose "{" has been read: the block is left open.
  int leftOpen(std::string_view context, int code) {
    ++unclosedBlocks_;
    return calledFrom(context, code);
  }

  // Sets a variable for as long as it lives, and puts the old value back on every
  // exit: the scopes, chains and depth that a construct opens for its insides.
  template <typename T>
  class Restore {
   public:
    Restore(T& variable, std::type_identity_t<T> value) : variable_(variable), saved_(variable) {
      variable = value;
    }
    ~Restore() { variable_ = saved_; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

   private:
    T& variable_;
    T saved_;
  };

  // Calls of functions known only from a prototype, waiting for its definition.
  struct ForwardCalls {
    std::vector<uint32_t> addresses;  // in code order
    const Definition* definition = nullptr;
  };

  InputSource& source_;
  CodeBuffer& code_;
  ConstantPool& pool_;
  Compiler& compiler_;
  Recorder* recorder_ = nullptr;
  int depth_ = 0;  // nesting of the constructs being compiled; see kMaxNesting
  // The statement being ended declared a prototype, which may end with ";;".
  bool declaredPrototype_ = false;
  std::unordered_map<const Definition*, ForwardCalls> forwardCalls_;
  // Adjacent string literals joined into one text; kept to reuse its memory.
  std::string joinedLiterals_;
  // What recording keeps: see the record functions above.
  struct RecordedOperator {
    int token;
    SourceLocation where;
    bool prefix;
  };
  std::vector<Value> values_;
  std::vector<RecordedOperator> recordedOperators_;
  // Of each statement open, how many values stood before it.
  std::vector<std::size_t> recordedStatements_;
  // The token and address of the label or the parameter being read.
  SourceLocation recordedStart_;
  uint32_t recordedAddress_ = 0;
  // The parameters of the function whose body opens, kept to reuse its memory.
  std::vector<const NameEntry*> recordedParameters_;
  // Where the "$PUBLIC" of the declaration being read stands, while it has one.
  std::optional<SourceLocation> publicKeyword_;
  // The listener of failures, the blocks that a failure has left open, for the
  // recovery after it, and whether a failure was recovered from.
  std::function<bool()> afterError_;
  int unclosedBlocks_ = 0;
  bool recovered_ = false;
};

}  // namespace solvane
