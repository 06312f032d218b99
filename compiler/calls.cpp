// Calls of user and system functions with their actual parameters. A user
// function is called through PreCall and a call word; a system function is one
// Operate word after its arguments.
#include <string>

#include "compiler/messages.h"
#include "compiler/parser.h"
#include "lexer/token_codes.h"
#include "program/catalogue.h"
#include "program/code_buffer.h"
#include "program/code_words.h"
#include "program/symbol_table.h"

namespace solvane {

// call: name arguments
//
// Every call goes through here and through the functions for its arguments and
// its call word, which are flattened into this one.
[[gnu::flatten]] int Parser::compileFunctionCall(Definition& function) {
  if (!function.isSystem) code_.emitPreCall();
  if (int code = compileActualParameters(function)) return calledFrom(msg::kFromFunctionCall, code);
  if (function.isSystem) {
    code_.emit(static_cast<uint32_t>(function.value));
  } else {
    emitUserCall(function);
  }
  if (recorder_ != nullptr) recordCall(function);
  return 0;
}

// A function known only from its prototype has no address yet: its call word is
// patched once the definition begins, and reported if it never does.
void Parser::emitUserCall(const Definition& function) {
  if (!function.isPrototype) {
    code_.emit(callWord(function));
    return;
  }
  ForwardCalls& calls = forwardCalls_[&function];
  if (calls.definition != nullptr) {
    code_.emit(callWord(*calls.definition));
    return;
  }
  calls.addresses.push_back(code_.count);
  code_.emit(makeWord(kCall, 0));
}

uint32_t Parser::callWord(const Definition& function) {
  return makeWord(kCall, code_.addressOperand(static_cast<uint32_t>(function.value)));
}

void Parser::resolveForwardCalls(const Definition& prototype, const Definition& definition) {
  ForwardCalls& calls = forwardCalls_[&prototype];
  calls.definition = &definition;
  const uint32_t word = callWord(definition);
  for (uint32_t address : calls.addresses) code_.setWord(address, word);
  calls.addresses.clear();
}

// arguments: "(" [ argument { "," argument } [ "," ] ] ")"
//
// The count must match the function's parameter list exactly; default values of
// formal parameters are not filled in. The token after each argument is read
// once, by the argument's expression: a "," goes on to the next argument, which
// may be the closing ")", and an argument is handed its first token.
int Parser::compileActualParameters(Definition& function) {
  Restore nesting(depth_, depth_ + 1);
  if (depth_ > kMaxNesting) return fail(msg::kNestingTooDeep);
  if (int code = expect(TK_LPAREN, msg::kArgumentsParen)) return code;
  const NameEntry* parameter = function.parameters.head;
  for (int index = 0, token = source_.nextToken(); token != TK_RPAREN; ++index) {
    if (parameter == nullptr) return fail(msg::kTooManyArguments);
    const uint8_t type = function.isSystem ? function.parameterTypes[index] : uint8_t{kTypeString};
    const int code = type != kTypeString ? compileSystemFunctionParameter(type, token, token)
                                         : compileExpression(token, token);
    if (code != 0) return calledFrom(msg::kFromActualParameters, code);
    parameter = parameter->next;
    if (token == TK_COMMA) {
      token = source_.nextToken();
    } else if (token != TK_RPAREN) {
      return fail(msg::kArgumentSeparator);
    }
  }
  if (parameter != nullptr) return fail(msg::kTooFewArguments);
  return 0;
}

// typed-argument: system-function-name arguments
//
// A parameter of a type other than String takes only a call of a system
// function returning that type. A refusal explains the requirement before what
// is wrong. The caller has read the argument's first token, `first`; like an
// expression, the argument hands back in `end` the token after it.
int Parser::compileSystemFunctionParameter(uint8_t requiredType, int first, int& end) {
  std::string_view message;
  int code = 1;
  if (first != TK_NAME) {
    message = msg::kSystemName;
  } else if (Definition* function = resolveName(source_.tokenText()); function == nullptr) {
    message = msg::kSystemUndefined;
  } else if (!function->isFunction) {
    message = msg::kSystemNotCall;
  } else if (!function->isSystem) {
    message = msg::kSystemNotSystem;
  } else if (function->returnType != requiredType) {
    message = msg::kSystemWrongType;
  } else if ((code = compileFunctionCall(*function)) == 0) {
    end = source_.nextToken();
    return 0;
  } else {
    message = msg::kSystemCallFailed;
  }
  return refuseTypedArgument(requiredType, message, code);
}

// Apart from the argument's compilation, so that an argument that compiles
// builds none of the texts of the refusal.
int Parser::refuseTypedArgument(uint8_t requiredType, std::string_view message, int code) {
  source_.reportError(msg::kTypedParameter, 0);
  source_.reportError(msg::typeRequirement(requiredType), 0);
  source_.reportError(message, 1);
  return code;
}

}  // namespace solvane
