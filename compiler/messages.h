// The compiler's diagnostic texts. Users and their tools match on these, so they
// stay exactly as they have always been printed, misspellings and all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace solvane::msg {

// Program level and declarations.
inline constexpr std::string_view kIllegalStatementType = "Illegal statement type at global level";
// Shares its first two words with the text above, so a tool has to match past "Illegal statement"
// to tell the two apart.
inline constexpr std::string_view kIllegalStatement = "Illegal statement at global level";
inline constexpr std::string_view kSemicolonAfterPublic =
    "Expected semi-colon after $PUBLIC statement";
inline constexpr std::string_view kSemicolonAfterFunction =
    "Expected semi-colon after function definition";
// The escaped quotes are printed as double quotes, whereas other texts here put a keyword in
// single quotes or in none.
inline constexpr std::string_view kFuncAfterPublic = "Expected \"$FUNC\" following \"$PUBLIC\"";
inline constexpr std::string_view kFunctionName = "Expected to find the name of a function";
inline constexpr std::string_view kAlreadyDefined = "Function already defined";
inline constexpr std::string_view kParenAfterName = "Expected open parenthesis after function name";
inline constexpr std::string_view kFormalName = "Expected a formal parameter name";
// The parser's bound is Parser::kMaxParameters, 4095, the largest count that the 12 bits in the
// $RETURN word can hold.
inline constexpr std::string_view kTooManyFormals = "Too many formal parameters";
// Begins in lower case and says "has", while kPrototypeMore begins with a capital and says "had";
// both are matched as printed, so neither may be aligned with the other.
inline constexpr std::string_view kPrototypeFewer = "prototype has fewer parameters";
inline constexpr std::string_view kDefaultInPrototype =
    "Default value should be specified in prototype";
inline constexpr std::string_view kDefaultLiteral =
    "Expected literal string as default value of parameter";
inline constexpr std::string_view kFormalSeparator =
    "Expected comma or close parenthesis at end of formal parameters";
inline constexpr std::string_view kPrototypeMore = "Prototype had more parameters";
inline constexpr std::string_view kPrototypeTwice = "Function prototype already declared";
// The two tokens part the two kinds of declaration: a brace opens a body, a semi-colon ends a
// prototype, which has none.
inline constexpr std::string_view kBraceOrSemicolon =
    "Expected open brace or semi-colon following function parameters";
// A context line rather than an error of its own: Parser::calledFrom reports such a text with 0,
// where fail passes 1, and hands back the code it was given, so the first failure's code survives
// the way out.
inline constexpr std::string_view kFromFunctionDecl = "Called from compileFunctionDecl";
inline constexpr std::string_view kVarOutsideFunction =
    "compileVariableDecl not implemented outside of function definitions";
inline constexpr std::string_view kVarAfterCode =
    "Variables must be declared before any executable code in a function";
// The parser's bound is Parser::kMaxLocals, 1023, which keeps the frame offsets of locals clear of
// those of the parameters.
inline constexpr std::string_view kTooManyLocals = "Too many local variables";
inline constexpr std::string_view kVarName = "Expected a variable name following '$VAR'";
inline constexpr std::string_view kProgramTooLarge = "Program too large";
// The quotes belong to the pattern, so the argument is the bare name: "f" gives "Function 'f' was
// called but never defined". Only the first "%" is replaced, so a "%" inside the argument is left
// as it is.
inline constexpr std::string_view kNeverDefined = "Function '%s' was called but never defined";
// One depth of 512 (Parser::kMaxNesting) is shared by parentheses, argument lists, blocks,
// function declarations and switches. A function declaration takes two levels, so functions alone
// nest 256 deep.
inline constexpr std::string_view kNestingTooDeep = "Nesting too deep";

// Statements and blocks.
inline constexpr std::string_view kStatementStartsBadly = "Statement starts badly: '%s'";
inline constexpr std::string_view kUndefinedStatementName =
    "Undefined name '%s' at start of statement";
inline constexpr std::string_view kUnknownStatementToken =
    "Unknown token '%s' at start of statement";
// Parser::expectStatementEnd takes a text like this with its argument. It goes through failWith
// even for a text without a placeholder, which withArgument returns unchanged.
inline constexpr std::string_view kStatementSemicolon =
    "Expected semi-colon at end of statement: '%s'";
inline constexpr std::string_view kFromStatement = "Called from compileStatement";
inline constexpr std::string_view kAssignmentEqualSign =
    "Assignment statement missing an equal sign";
// The capital C follows the spelling of the parser's method, unlike the other method names in
// these texts.
inline constexpr std::string_view kFromAssignment = "Called from CompileVarAssignment";
inline constexpr std::string_view kBlockBrace = "Expected open brace to start a code block";
// The placeholder ends the text, the tightest case that withArgument still fills: "%" is at 29 of
// 31 characters, and 29 + 1 is below 31.
inline constexpr std::string_view kEndingName = "Expected ending block name - %s";
inline constexpr std::string_view kFromBlock = "Called from compileBlock";
inline constexpr std::string_view kIfParen = "Expected open parenthesis after $IF";
inline constexpr std::string_view kIfCloseParen = "Expected close parenthesis after $IF expression";
inline constexpr std::string_view kIfBraces = "Block following $IF must be enclosed in braces";
inline constexpr std::string_view kElseBraces = "Block following $ELSE must be enclosed in braces";
inline constexpr std::string_view kFromIf = "Called from compileIf";
// Begins with the whole of kFromIf, so a tool that matches by prefix must try this longer text
// first.
inline constexpr std::string_view kFromElse = "Called from compileIf - $ELSE block";
inline constexpr std::string_view kWhileParen = "Expected open parenthesis after $WHILE";
inline constexpr std::string_view kWhileCloseParen =
    "Expected close parenthesis after $WHILE expression";
inline constexpr std::string_view kFromWhile = "Called from compileWhile";
inline constexpr std::string_view kBreakOutside = "$BREAK outside of $WHILE or $SWITCH";
inline constexpr std::string_view kContinueOutside = "$CONTINUE outside of $WHILE";
inline constexpr std::string_view kReturnOutside = "$RETURN outside function body";
inline constexpr std::string_view kFromReturn = "Called from compileReturn";

// Expressions.
inline constexpr std::string_view kFromExpression = "Called from compileExpression";
inline constexpr std::string_view kUnknownOperator = "Unknown operator symbol";
inline constexpr std::string_view kOperatorOverflow = "compileExpression stack overflow";
inline constexpr std::string_view kCloseParen = "Expected close parenthesis";
inline constexpr std::string_view kUndefinedTerm = "Undefined symbol in expression term";
inline constexpr std::string_view kStringResult = "Expected a function that returns a string value";
inline constexpr std::string_view kFromAtomicElement = "Called from compileAtomicElement";
inline constexpr std::string_view kBadTerm = "Unrecognized syntax for a term in an expression";

// Calls and parameters.
inline constexpr std::string_view kFromFunctionCall = "Called from compileFunctionCall";
inline constexpr std::string_view kArgumentsParen =
    "Expected open parenthesis before actual parameters";
// Actual parameters are meant; the text for a declaration says "formal", so neither message
// contains the other.
inline constexpr std::string_view kTooManyArguments = "Too many parameters";
inline constexpr std::string_view kArgumentSeparator = "Unexpected actual parameter separator";
inline constexpr std::string_view kTooFewArguments = "Not enough parameters";
inline constexpr std::string_view kFromActualParameters = "Called from compileActualParameters";
// The full stop is part of the text, though the messages around it have none.
inline constexpr std::string_view kTypedParameter =
    "Attempting to compile a parameter of a System Function.";
// This name and the next two also exist in solvane as type codes. Within msg they mean these
// texts, so code there that needs the codes must write solvane:: in front.
inline constexpr std::string_view kTypeString = "The parameter must be of type String";
inline constexpr std::string_view kTypeActor = "The parameter must be of type Actor";
inline constexpr std::string_view kTypeItem = "The parameter must be of type Item";
// The letter after "%" is not interpreted: the argument arrives as text already. A uint8_t code is
// spelled in decimal, so 200, if it had no text of its own, would end the message with "type 200".
inline constexpr std::string_view kTypeNumbered = "The parameter must be of type %i";
inline constexpr std::string_view kSystemName = "Expected a system function name";
inline constexpr std::string_view kSystemUndefined =
    "Undefined symbol in system function parameter";
inline constexpr std::string_view kSystemNotCall =
    "Expected system function parameter to be a function call";
// Differs from kSystemNotCall by the one word "system" before "function call": that text asks for
// a call, this one for a call of a system function.
inline constexpr std::string_view kSystemNotSystem =
    "Expected system function parameter to be a system function call";
inline constexpr std::string_view kSystemWrongType =
    "System function parameter not of correct data type";
inline constexpr std::string_view kSystemCallFailed =
    "Error compiling parameter to system function";

// Switch and respond.
inline constexpr std::string_view kSwitchParen = "Expected open parenthesis following '$SWITCH'";
inline constexpr std::string_view kFromSwitch = "Called from compileSwitchStatement";
inline constexpr std::string_view kSwitchCloseParen =
    "Expected close parenthesis after switch expression";
inline constexpr std::string_view kSwitchBrace = "Expected open brace to start $CASE body";
// One text serves a repeated $DEFAULT and a $CASE after it, since $DEFAULT has to be the last
// label of its switch.
inline constexpr std::string_view kLabelAfterDefault = "A $CASE or $DEFAULT follows a $DEFAULT";
inline constexpr std::string_view kLabelColon = "Expected colon following $CASE expression";
inline constexpr std::string_view kSwitchStartsBadly =
    "Switch statement should begin with $CASE or $GCASE";
inline constexpr std::string_view kEndSwitch =
    "Expected '$ENDSWITCH' sentinel at end of $SWITCH statement";
inline constexpr std::string_view kRespondOutside = "$RESPOND outside of $WHILE";
inline constexpr std::string_view kRespondParen = "Expected open parenthesis following '$RESPOND'";
// $RESPOND has two context lines, this one for its first argument and kFromRespondText for its
// second, so the trail shows which of them failed.
inline constexpr std::string_view kFromRespondPattern =
    "Called while expecting pattern in $RESPOND";
inline constexpr std::string_view kRespondComma =
    "Expected a comma between pattern and text of $RESPOND arguments";
// The three dots are printed as they stand; they are not a placeholder, as withArgument looks for
// "%" alone.
inline constexpr std::string_view kFromRespondText =
    "Called from compileRespond...while expecting message text";
inline constexpr std::string_view kRespondCloseParen =
    "Expected close parenthesis after $RESPOND's two parameters";

// A message with its one placeholder ("%s", "%i" or "%d") filled in.
std::string withArgument(std::string_view pattern, std::string_view argument);

// What a typed parameter of a system function needs, by its type code: one of
// the kType messages above.
std::string typeRequirement(uint8_t type);

}  // namespace solvane::msg
