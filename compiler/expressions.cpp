// Expressions: terms and binary operators compiled into postfix order with an
// operator-precedence stack. Every value is a string; literals become constants.
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "compiler/keywords.h"
#include "compiler/messages.h"
#include "compiler/parser.h"
#include "lexer/token_codes.h"
#include "program/catalogue.h"
#include "program/code_buffer.h"
#include "program/code_words.h"
#include "program/constant_pool.h"
#include "program/symbol_table.h"

namespace solvane {

namespace {

struct BinaryOperator {
  int precedence;
  int token;
  uint32_t word;
};

// Searched in order; a higher precedence binds tighter. The operators spelled
// with "#" are the numeric forms, the others the string forms.
constexpr std::array<BinaryOperator, 23> kBinaryOperators = {{
    {5, TK_OR, 0x060000AC},         {10, TK_AND, 0x060000AD},         {15, TK_OR_NUM, 0x060000AE},
    {20, TK_XOR_NUM, 0x060000AF},   {25, TK_AND_NUM, 0x060000B0},     {30, TK_EQ, 0x0600000D},
    {30, TK_EQ_NUM, 0x0600000E},    {30, TK_NE, 0x060000BC},          {30, TK_NE_NUM, 0x060000BB},
    {35, TK_LT, 0x060000B3},        {35, TK_LT_NUM, 0x06000009},      {35, TK_LE, 0x060000B4},
    {35, TK_LE_NUM, 0x060000B5},    {35, TK_GT, 0x060000B6},          {35, TK_GT_NUM, 0x0600001F},
    {35, TK_GE, 0x060000B7},        {35, TK_GE_NUM, 0x060000B8},      {40, TK_PLUS, 0x0600000C},
    {40, TK_PLUS_NUM, 0x0600009D},  {40, TK_MINUS_NUM, 0x0600000B},   {45, TK_STAR_NUM, 0x0600000A},
    {45, TK_SLASH_NUM, 0x060000B9}, {45, TK_PERCENT_NUM, 0x060000BA},
}};

// A prefix binds tighter than every binary operator, so it applies to the first
// term alone.
constexpr int kPrefixPrecedence = 999;

// What the token after a term is to the expression, by token code: the row of
// kBinaryOperators of a binary operator (the first row of a token wins, as in a
// search), kEndsExpression for a token that ends it, or kNoOperator. One
// lookup tells the common cases apart.
constexpr int8_t kEndsExpression = -2;
constexpr int8_t kNoOperator = -1;
constexpr std::size_t kTokenCodes = 64;
constexpr std::array<int8_t, kTokenCodes> kAfterTerm = [] {
  std::array<int8_t, kTokenCodes> rows{};
  rows.fill(kNoOperator);
  for (std::size_t row = kBinaryOperators.size(); row-- > 0;) {
    rows[static_cast<std::size_t>(kBinaryOperators[row].token)] = static_cast<int8_t>(row);
  }
  for (const int token : {TK_COMMA, TK_RPAREN, TK_SEMICOLON, TK_COLON}) {
    rows[static_cast<std::size_t>(token)] = kEndsExpression;
  }
  return rows;
}();

int afterTerm(int token) {
  const auto code = static_cast<std::size_t>(token);
  return code < kTokenCodes ? kAfterTerm[code] : kNoOperator;
}

}  // namespace

// expression: [ "!" | "-#" ] term { binary-operator term }
//
// The caller has read the expression's first token, `first`. The token after
// each term is read at once, as it is most often an operator; the one that ends
// the expression is handed to the caller in `end`. Every term goes through the term
// functions below, which are small, so they are flattened into this loop.
[[gnu::flatten]] int Parser::compileExpression(int first, int& end) {
  // The operators waiting for their right operands, with their precedences and
  // code words. Room for 20; with the table above at most 9 are ever stacked.
  struct Pending {
    int precedence;
    uint32_t word;
  };
  std::array<Pending, 20> stack;
  std::size_t depth = 0;
  int token = first;
  if (token == TK_NOT || token == TK_MINUS_NUM) {
    stack[depth++] = {kPrefixPrecedence, token == TK_NOT ? kNotWord : kNegateWord};
    if (recorder_ != nullptr) recordOperatorWaiting(token, true);
    token = source_.nextToken();
  }
  const auto apply = [this](const Pending& pending) {
    code_.emit(pending.word);
    if (recorder_ != nullptr) recordOperatorApplied();
  };

  for (;;) {
    if (int code = compileAtomicElement(token)) return calledFrom(msg::kFromExpression, code);
    token = source_.nextToken();
    const int row = afterTerm(token);
    if (row < 0) {
      if (row == kNoOperator) return fail(msg::kUnknownOperator);
      end = token;
      while (depth > 0) apply(stack[--depth]);
      return 0;
    }
    const BinaryOperator& op = kBinaryOperators[static_cast<std::size_t>(row)];
    if (depth == stack.size() - 1) return fail(msg::kOperatorOverflow);
    // Entries of equal or higher precedence are emitted first: operators of one
    // level associate to the left.
    while (depth > 0 && stack[depth - 1].precedence >= op.precedence) apply(stack[--depth]);
    stack[depth++] = {op.precedence, op.word};
    if (recorder_ != nullptr) recordOperatorWaiting(token, false);
    token = source_.nextToken();
  }
}

// term: [ "-#" ] ( "(" expression ")" | string { string } | number | name [ arguments ] )
//
// The caller has read the term's first token, `token`.
int Parser::compileAtomicElement(int token) {
  const bool negate = token == TK_MINUS_NUM;
  if (negate) {
    if (recorder_ != nullptr) recordOperatorWaiting(token, true);
    token = source_.nextToken();
  }
  switch (token) {
    case TK_LPAREN: {
      Restore nesting(depth_, depth_ + 1);
      if (depth_ > kMaxNesting) return fail(msg::kNestingTooDeep);
      if (recorder_ != nullptr) recordTerm();
      int end = 0;
      if (int code = compileExpression(source_.nextToken(), end)) {
        return calledFrom(msg::kFromExpression, code);
      }
      if (end != TK_RPAREN) return fail(msg::kCloseParen);
      if (recorder_ != nullptr) recordParenthesized();
      break;
    }
    case TK_STRING:
      compileStringLiterals();
      break;
    case TK_NUMBER: {
      const Constant constant = emitNumber(source_.numberValue());
      if (recorder_ != nullptr) recordNumber(constant.index);
      break;
    }
    case TK_NAME:
      if (int code = compileNameTerm()) return code;
      break;
    default:
      return fail(msg::kBadTerm);
  }
  if (negate) {
    code_.emit(kNegateWord);
    if (recorder_ != nullptr) recordOperatorApplied();
  }
  return 0;
}

// strings: string { string }
//
// Adjacent literals, on one line or several, are one constant. Most literals
// stand alone, and the bytes after one mostly show that no other follows: its
// constant is then made from the token's text as it stands. Otherwise the text
// read last is copied before the look-ahead for another literal replaces it.
void Parser::compileStringLiterals() {
  if (source_.nextCannotBeString()) {
    const Constant constant = emitConstant(source_.tokenText());
    if (recorder_ != nullptr) recordLiteral(constant.index);
    return;
  }
  // A look-ahead that finds no literal leaves the location at the token after,
  // so the literal is recorded as each part is read.
  joinedLiterals_ = source_.tokenText();
  if (recorder_ != nullptr) recordLiteral(-1);
  while (accept(TK_STRING)) {
    joinedLiterals_ += source_.tokenText();
    if (recorder_ != nullptr) recordLiteralPart();
  }
  const Constant constant = emitConstant(joinedLiterals_);
  if (recorder_ != nullptr) values_.back().constant = constant.index;
}

// A name as a term: a variable, a call, or the literals true and false where no
// definition of that name is visible.
int Parser::compileNameTerm() {
  Definition* definition = resolveName(source_.tokenText());
  if (definition == nullptr) {
    // A lookup reads no token, so the text is still the name's.
    const std::string_view name = source_.tokenText();
    if (name == kw::kTrue) {
      emitConstant("1");
    } else if (name == kw::kFalse) {
      emitConstant("");
    } else {
      return fail(msg::kUndefinedTerm);
    }
    if (recorder_ != nullptr) recordTerm();
    return 0;
  }
  if (definition->isSystem && definition->returnType != kTypeString) {
    source_.reportError(msg::kStringResult, 0);
    return 1;
  }
  if (definition->isFunction) {
    if (int code = compileFunctionCall(*definition))
      return calledFrom(msg::kFromAtomicElement, code);
    return 0;
  }
  if (int code = code_.emitFetchVariable(*definition, source_)) {
    return calledFrom(msg::kFromAtomicElement, code);
  }
  return 0;
}

Constant Parser::emitConstant(std::string_view text) {
  const Constant constant = pool_.addConstant(text);
  pool_.emitFetchConstant(constant, code_);
  return constant;
}

// The constant of a number is its value in decimal, with a "-" when negative.
Constant Parser::emitNumber(int32_t value) {
  std::array<char, std::numeric_limits<int32_t>::digits10 + 2> digits;
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  return emitConstant(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

}  // namespace solvane
