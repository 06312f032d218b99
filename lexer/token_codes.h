// Token codes delivered by the tokenizer. The number is the value that
// InputSource::scanToken returns; tokenText() holds the token's characters.
#pragma once

namespace solvane {

enum Token : int {
  TK_END = 0,  // end of input, or a byte that begins no token
  TK_NAME = 1,
  TK_PLUS = 2,
  TK_MINUS = 3,
  TK_LBRACE = 4,
  TK_RBRACE = 5,
  TK_NUMBER = 6,
  TK_LPAREN = 7,
  TK_RPAREN = 8,
  TK_COLON = 9,
  TK_SEMICOLON = 10,
  TK_STAR = 11,
  TK_SLASH = 12,
  TK_COMMENT = 13,
  TK_STRING = 14,
  TK_COMMA = 15,
  TK_ASSIGN = 16,
  TK_HASH = 17,
  TK_LBRACKET = 18,
  TK_RBRACKET = 19,
  TK_LT = 20,
  TK_LT_NUM = 21,
  TK_GT = 22,
  TK_PLUS_NUM = 23,
  TK_MINUS_NUM = 24,
  TK_STAR_NUM = 25,
  TK_EQ = 26,
  TK_NE = 27,
  TK_EQ_NUM = 28,
  TK_NE_NUM = 29,
  TK_OR = 30,
  TK_AND = 31,
  TK_OR_NUM = 32,
  TK_XOR_NUM = 33,
  TK_AND_NUM = 34,
  TK_LE = 35,
  TK_LE_NUM = 36,
  TK_GT_NUM = 37,
  TK_GE = 38,
  TK_GE_NUM = 39,
  TK_SLASH_NUM = 40,
  TK_PERCENT_NUM = 41,
  TK_PERCENT = 42,
  TK_NOT = 43,
  TK_DIRECTIVE = 44,
  TK_ASSIGN_NUM = 45,
};

// The one directive with a meaning: it switches public mode on.
inline constexpr const char* kPublicDirective = "#PUBLIC";

}  // namespace solvane
