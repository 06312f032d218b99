/*
 * Runs a program's code words one at a time on a value stack until the entry function returns or a
 * fault stops it. run() builds the entry's frame, then hands each word to execute(), which moves
 * `pc` itself and passes operator and system words to operate(). There a table indexed by sub-op
 * picks a text, unary or numeric operation or a call to the host. A helper that fails records the
 * reason in `fault_` and gives false, which run() turns into the outcome. Code that changes the
 * stack also keeps `heldBytes_` in step, since the memory limit is checked against that sum.
 */
#include "machine/machine.h"

#include <limits>
#include <stdexcept>

#include "machine/faults.h"
#include "program/code_words.h"

namespace solvane::machine {

// kSystem stands for all catalogue functions; `systemFunctions_` tells which one a sub-op means.
// The numeric operations from kAdd on have no case in operate(): its default sends them to
// numericOperation(), as it would a new name left out of that switch.
enum class Operation : uint8_t {
  kUnknown,
  kSystem,
  kNoop,
  kPop,
  kDup,
  kSwap,
  kOver,
  kPreCall,
  kJoin,
  kEqual,
  kNotEqual,
  kLess,
  kLessEqual,
  kGreater,
  kGreaterEqual,
  kAnd,
  kOr,
  kNot,
  kNegate,
  kNumeric,
  kAdd,
  kSubtract,
  kMultiply,
  kDivide,
  kRemainder,
  kBitAnd,
  kBitOr,
  kBitXor,
  kNumberEqual,
  kNumberNotEqual,
  kNumberLess,
  kNumberLessEqual,
  kNumberGreater,
  kNumberGreaterEqual,
};

namespace {

// The sub-ops of the stack and operator words, each with the operation that
// the machine performs. They come before the catalogue: $NOT's sub-op is an
// operator's.
struct OperatorRow {
  uint32_t subOp;
  Operation operation;
};
constexpr OperatorRow kOperators[] = {
    {1, Operation::kNoop},
    {2, Operation::kPop},
    {3, Operation::kDup},
    {17, Operation::kSwap},
    {18, Operation::kOver},
    {216, Operation::kPreCall},
    {12, Operation::kJoin},
    {13, Operation::kEqual},
    {188, Operation::kNotEqual},
    {179, Operation::kLess},
    {180, Operation::kLessEqual},
    {182, Operation::kGreater},
    {183, Operation::kGreaterEqual},
    {173, Operation::kAnd},
    {172, Operation::kOr},
    {23, Operation::kNot},
    {157, Operation::kAdd},
    {11, Operation::kSubtract},
    {10, Operation::kMultiply},
    {185, Operation::kDivide},
    {186, Operation::kRemainder},
    {176, Operation::kBitAnd},
    {174, Operation::kBitOr},
    {175, Operation::kBitXor},
    {14, Operation::kNumberEqual},
    {187, Operation::kNumberNotEqual},
    {9, Operation::kNumberLess},
    {181, Operation::kNumberLessEqual},
    {31, Operation::kNumberGreater},
    {184, Operation::kNumberGreaterEqual},
    {196, Operation::kNegate},
    {334, Operation::kNumeric},
};

constexpr int64_t kMinNumber = std::numeric_limits<int32_t>::min();
constexpr int64_t kMaxNumber = std::numeric_limits<int32_t>::max();

// Expects a kind other than kNumber: anything but kNotNumber is reported as out of range.
std::string_view numberFault(NumberKind kind) {
  return kind == NumberKind::kNotNumber ? faults::kNotNumber : faults::kOutOfRange;
}

// Bit 23 is the sign: the shift left puts it at the top, and the arithmetic shift back copies it
// down. 0x000002 stays 2, 0xFFFFFE becomes -2.
int32_t signExtend(uint32_t operand) {
  return static_cast<int32_t>(operand << 8) >> 8;
}

}  // namespace

// `program` and `host` are kept by reference and must outlive the machine. Values made from
// constants stay cached across runs, so the program's constants must not change either.
Machine::Machine(const Program& program, Host& host, uint64_t maxSteps, Observer observer)
    : program_(program), host_(host), maxSteps_(maxSteps), observer_(std::move(observer)) {
  // Grows both tables together, so that a sub-op valid for one can index the other; the gaps stay
  // kUnknown and fault when executed.
  const auto cover = [this](std::size_t subOp) {
    if (subOp < operations_.size()) return;
    operations_.resize(subOp + 1, Operation::kUnknown);
    systemFunctions_.resize(subOp + 1, nullptr);
  };
  for (const SystemFunction& row : catalogue()) {
    const auto subOp = static_cast<std::size_t>(row.subOp);
    cover(subOp);
    // When rows share a sub-op, the first in the catalogue keeps it.
    if (systemFunctions_[subOp] != nullptr) continue;
    systemFunctions_[subOp] = &row;
    operations_[subOp] = Operation::kSystem;
  }
  // Written after the catalogue's rows, so that an operator overwrites the kSystem of a function
  // with the same sub-op.
  for (const OperatorRow& row : kOperators) {
    cover(row.subOp);
    operations_[row.subOp] = row.operation;
  }
  // One pointer for each 256 constants, null until constant() fills the block. 300 constants give
  // (300 >> 8) + 1 = 2 blocks; the added one covers a partly filled last block.
  constantBlocks_.resize((program.constants.size() >> kBlockBits) + 1);
}

std::optional<uint64_t> Machine::calleeCount(uint32_t address) {
  if (address >= program_.words.size()) return std::nullopt;
  const uint32_t word = program_.words[address];
  if (opcodeOf(word) != kFetchConstant || operandOf(word) >= program_.constants.size()) {
    return std::nullopt;
  }
  uint64_t& count = constant(operandOf(word)).signatureCount;
  // signatureCount() caps its result at 2^40, so a real count never equals kUnread or
  // kNoSignature. Storing kNoSignature spares a text without a count from being scanned again at
  // the next call.
  if (count == kUnread) {
    count = signatureCount(program_.constants[operandOf(word)]).value_or(kNoSignature);
  }
  if (count == kNoSignature) return std::nullopt;
  return count;
}

void Machine::replace(std::size_t count, Value result) {
  // The sizes come off before the resize destroys the values. With 10 values and a count of 3, the
  // stack shrinks to 8 and the result takes index 7.
  for (std::size_t index = stack_.size() - count; index < stack_.size(); ++index) {
    heldBytes_ -= stack_[index].size();
  }
  heldBytes_ += result.size();
  if (count == 0) {
    stack_.push_back(std::move(result));
    return;
  }
  stack_.resize(stack_.size() - count + 1);
  stack_.back() = std::move(result);
}

bool Machine::slotIndex(uint32_t operand, std::size_t& index) {
  // With fp = 5, params = 2 and locals = 1, offset 0 gives index 5, offset 2 the result slot at 3,
  // and offset -1 index 7. Index 6, where the signature lies, cannot be reached.
  const int64_t offset = signExtend(operand);
  if (offset >= 0 && static_cast<uint64_t>(offset) <= frame_.params) {
    index = frame_.fp - static_cast<std::size_t>(offset);
    return true;
  }
  if (offset < 0 && -offset <= int64_t{frame_.locals}) {
    index = frame_.fp + 1 + static_cast<std::size_t>(-offset);
    return true;
  }
  return fail(faults::kOutsideFrame);
}

bool Machine::callSystem(const SystemFunction& function) {
  const auto count = static_cast<std::size_t>(function.parameterCount);
  if (!canPop(count)) return false;
  // The span points into the stack, so the values are replaced only after the observer has seen
  // them; an observer that needs them later must copy them.
  const std::span<const Value> args(stack_.data() + stack_.size() - count, count);
  // The host acts first, so the limit check below counts the bytes that this call has added to the
  // state.
  if (!host_.answer(function, args, answer_, fault_)) return false;
  Value result(answer_);
  // The answer must fit before the call is reported.
  if (!mayReplace(count, result.size())) return false;
  if (observer_) observer_({function.name, args, result.text()});
  replace(count, std::move(result));
  return true;
}

// Numeric operands are read left first, both before any other fault; the
// result is computed in 64 bits and must come back within 32.
bool Machine::numericOperation(Operation operation) {
  if (!canPop(2)) return false;
  const Value& left = stack_[stack_.size() - 2];
  const Value& right = stack_.back();
  if (left.numberKind() != NumberKind::kNumber) return fail(numberFault(left.numberKind()));
  if (right.numberKind() != NumberKind::kNumber) return fail(numberFault(right.numberKind()));
  // Widened before any arithmetic, so nothing below overflows: the largest product, -2147483648
  // squared, is 2^62.
  const int64_t l = left.numberValue();
  const int64_t r = right.numberValue();
  int64_t result = 0;
  switch (operation) {
    case Operation::kAdd:
      result = l + r;
      break;
    case Operation::kSubtract:
      result = l - r;
      break;
    case Operation::kMultiply:
      result = l * r;
      break;
    // Truncates toward zero; only -2147483648 / -1 leaves the range.
    case Operation::kDivide:
      if (r == 0) return fail(faults::kDivisionByZero);
      result = l / r;
      break;
    // Takes the sign of the left operand; -2147483648 % -1 is 0.
    case Operation::kRemainder:
      if (r == 0) return fail(faults::kDivisionByZero);
      result = l % r;
      break;
    case Operation::kBitAnd:
      result = l & r;
      break;
    case Operation::kBitOr:
      result = l | r;
      break;
    case Operation::kBitXor:
      result = l ^ r;
      break;
    // The comparisons return from here, past the range check, as they give a truth value.
    case Operation::kNumberEqual:
      return replaceByTruth(2, (l == r));
    case Operation::kNumberNotEqual:
      return replaceByTruth(2, (l != r));
    case Operation::kNumberLess:
      return replaceByTruth(2, (l < r));
    case Operation::kNumberLessEqual:
      return replaceByTruth(2, (l <= r));
    case Operation::kNumberGreater:
      return replaceByTruth(2, (l > r));
    default:
      return replaceByTruth(2, (l >= r));  // kNumberGreaterEqual
  }
  // 2147483647 + 1 arrives as 2147483648 and faults, with both operands still on the stack.
  if (result < kMinNumber || result > kMaxNumber) return fail(faults::kOutOfRange);
  return replaceByNumber(2, static_cast<int32_t>(result));
}

// A prefix comes before the longer text; std::string_view compares unsigned bytes.
bool Machine::textOperation(Operation operation) {
  if (!canPop(2)) return false;
  const Value& left = stack_[stack_.size() - 2];
  const Value& right = stack_.back();
  switch (operation) {
    case Operation::kJoin: {
      // Tested before anything is allocated. Each text is itself within the limit, so the sum
      // cannot wrap.
      if (left.size() + right.size() > kTextLimit) return fail(faults::kTextTooLong);
      std::string joined;
      joined.reserve(left.size() + right.size());
      joined.append(left.text()).append(right.text());
      return replaceTop(2, Value(std::move(joined)));
    }
    case Operation::kEqual:
      return replaceByTruth(2, (left.text() == right.text()));
    case Operation::kNotEqual:
      return replaceByTruth(2, (left.text() != right.text()));
    // Compares texts, not numbers: "10" is less than "9" here, while kNumberLess finds 10 < 9
    // false.
    case Operation::kLess:
      return replaceByTruth(2, (left.text() < right.text()));
    case Operation::kLessEqual:
      return replaceByTruth(2, (left.text() <= right.text()));
    case Operation::kGreater:
      return replaceByTruth(2, (left.text() > right.text()));
    case Operation::kGreaterEqual:
      return replaceByTruth(2, (left.text() >= right.text()));
    case Operation::kAnd:
      return replaceByTruth(2, (left.isTrue() && right.isTrue()));
    default:
      return replaceByTruth(2, (left.isTrue() || right.isTrue()));  // kOr
  }
}

bool Machine::unaryOperation(Operation operation) {
  if (!canPop(1)) return false;
  const Value& operand = stack_.back();
  // Works on the truth of any text, so it comes before the number check.
  if (operation == Operation::kNot) return replaceByTruth(1, !operand.isTrue());
  if (operand.numberKind() != NumberKind::kNumber) return fail(numberFault(operand.numberKind()));
  // nNegate, or numeric, which writes the number in canonical form.
  const int64_t value =
      operation == Operation::kNegate ? -int64_t{operand.numberValue()} : operand.numberValue();
  // Negating -2147483648 is the one case that faults here; 2147483648 fits the 64-bit value but
  // not the result.
  if (value < kMinNumber || value > kMaxNumber) return fail(faults::kOutOfRange);
  return replaceByNumber(1, static_cast<int32_t>(value));
}

bool Machine::operate(uint32_t subOp) {
  const Operation operation = subOp < operations_.size() ? operations_[subOp] : Operation::kUnknown;
  switch (operation) {
    case Operation::kUnknown:
      return fail(faults::kUnknownOperation);
    case Operation::kSystem:
      // The pointer is set wherever the constructor writes kSystem, so it is not null here.
      return callSystem(*systemFunctions_[subOp]);
    case Operation::kNoop:
      return true;
    case Operation::kPop:
      if (!canPop(1)) return false;
      heldBytes_ -= stack_.back().size();
      stack_.pop_back();
      return true;
    case Operation::kDup:
      // A frame always holds its signature above the result slot, so the top
      // and the value below it exist; copying them pops nothing.
      return push(stack_.back());
    case Operation::kOver:
      return push(stack_[stack_.size() - 2]);
    case Operation::kSwap:
      // Nothing is popped, yet the check is needed: without it the exchange could displace the
      // frame's signature or a local. The byte count does not depend on the order.
      if (!canPop(2)) return false;
      std::swap(stack_.back(), stack_[stack_.size() - 2]);
      return true;
    case Operation::kPreCall:
      // This empty value becomes the result slot of a coming call, whose arguments are pushed
      // above it.
      return push(Value());
    case Operation::kJoin:
    case Operation::kEqual:
    case Operation::kNotEqual:
    case Operation::kLess:
    case Operation::kLessEqual:
    case Operation::kGreater:
    case Operation::kGreaterEqual:
    case Operation::kAnd:
    case Operation::kOr:
      return textOperation(operation);
    case Operation::kNot:
    case Operation::kNegate:
    case Operation::kNumeric:
      return unaryOperation(operation);
    default:
      return numericOperation(operation);
  }
}

// One word at `pc`, which moves to the next; false on a fault or at the end of
// the run, which `outcome` then holds. Inlined into the loop of run(), which
// then makes no call for a word that needs none.
[[gnu::always_inline]] inline bool Machine::execute(uint32_t& pc, Outcome& outcome) {
  const std::vector<uint32_t>& words = program_.words;
  const uint32_t word = words[pc];
  const uint32_t operand = operandOf(word);
  switch (opcodeOf(word)) {
    case kJump:
      if (operand >= words.size()) return fail(faults::kJumpOutside);
      pc = operand;
      return true;
    case kFetchConstant:
      if (operand >= program_.constants.size()) return fail(faults::kNoConstant);
      if (!push(constant(operand).value)) return false;
      ++pc;
      return true;
    case kJumpFalse: {
      if (!canPop(1)) return false;
      // Read before the pop destroys the value. A target outside the code faults only if the jump
      // is taken.
      const bool jumps = !stack_.back().isTrue();
      heldBytes_ -= stack_.back().size();
      stack_.pop_back();
      if (!jumps) {
        ++pc;
        return true;
      }
      if (operand >= words.size()) return fail(faults::kJumpOutside);
      pc = operand;
      return true;
    }
    case kStoreFP: {
      std::size_t index;
      if (!slotIndex(operand, index) || !canPop(1)) return false;
      // The popped value lies above the floor, so it is never the slot itself. Its bytes stay
      // counted as it moves; only those of the overwritten value come off.
      heldBytes_ -= stack_[index].size();
      stack_[index] = std::move(stack_.back());
      stack_.pop_back();
      ++pc;
      return true;
    }
    case kFetchFP: {
      std::size_t index;
      if (!slotIndex(operand, index)) return false;
      // The slot keeps what reading its number finds, for every later fetch.
      stack_[index].numberKind();
      if (!push(stack_[index])) return false;
      ++pc;
      return true;
    }
    case kOperate:
      if (!operate(operand)) return false;
      ++pc;
      return true;
    case kCall: {
      // `calls_` holds the waiting callers and `frame_` the running function, so with 9,999
      // callers the limit is reached and a further call faults.
      if (calls_.size() + 1 >= kCallLimit) return fail(faults::kCallsTooDeep);
      const std::optional<uint64_t> params = calleeCount(operand);
      if (!params) return fail(faults::kNoSignature);
      const std::size_t top = stack_.size() - 1;
      // The last argument, on top, becomes the callee's fp, and the result slot `params` below it
      // must lie above the caller's floor. With a floor of 4 and 2 parameters, top must be at
      // least 7. The first test keeps the subtraction from wrapping.
      if (top < *params || top - *params <= frame_.floor()) return fail(faults::kUnderflow);
      // Kept in the caller's own frame, which kReturn restores before reading it.
      frame_.returnAddress = pc + 1;
      calls_.push_back(frame_);
      frame_ = {top, *params, 0, 0};
      pc = operand;
      return true;
    }
    case kReturn: {
      // The operand packs both counts: 0x002003 names 2 locals and 3 parameters.
      const uint32_t locals = operand >> 12;
      const uint32_t params = operand & 0xFFF;
      if (locals != frame_.locals || params != frame_.params) return fail(faults::kReturnMismatch);
      const std::size_t resultSlot = frame_.fp - static_cast<std::size_t>(frame_.params);
      // Arguments, signature, locals and leftovers all go; the result slot stays for the caller,
      // its bytes still counted.
      for (std::size_t index = resultSlot + 1; index < stack_.size(); ++index) {
        heldBytes_ -= stack_[index].size();
      }
      stack_.resize(resultSlot + 1);
      // With no caller waiting, the entry function has returned; false ends the loop, and
      // `returned` tells this from a fault.
      if (calls_.empty()) {
        outcome.returned = true;
        outcome.result = stack_.back().text();
        return false;
      }
      frame_ = calls_.back();
      calls_.pop_back();
      pc = frame_.returnAddress;
      return true;
    }
    case kAllocateLocals:
      for (uint32_t count = 0; count < operand; ++count) {
        if (!push(Value())) return false;
      }
      // Raises the floor by the locals, which can now be addressed as slots but not popped.
      frame_.locals = operand;
      ++pc;
      return true;
    default:
      return fail(faults::kUnknownOpcode);
  }
}

Outcome Machine::run(uint32_t address, std::span<const std::string> args) {
  // Drops what an earlier run left on the stacks; the host's state carries on.
  stack_.clear();
  // Reserved whole, the stack never moves: only the pages that values reach
  // are ever touched.
  stack_.reserve(kStackLimit);
  calls_.clear();
  heldBytes_ = 0;
  fault_ = {};
  Outcome outcome;
  outcome.address = address;
  const std::optional<uint64_t> params = parameterCount(program_, address);
  // A wrong argument count is the caller's error and throws, while a missing signature becomes a
  // fault in the outcome.
  if (params && *params != args.size()) {
    throw std::invalid_argument("the argument count differs from the signature's");
  }
  // The result slot is index 0 and the arguments follow, so the last argument's index equals their
  // count: 2 arguments give fp = 2.
  frame_ = {args.size(), params.value_or(0), 0, 0};
  bool started = push(Value());
  for (const std::string& arg : args) started = started && push(Value(arg));
  if (!started) {
    outcome.fault = fault_;
    return outcome;
  }
  // Tested after the pushes, so arguments that pass a limit are reported first.
  if (!params) {
    outcome.fault = faults::kNoSignature;
    return outcome;
  }

  uint32_t pc = address;
  const std::size_t codeSize = program_.words.size();
  for (;;) {
    // execute() reads the word at `pc` unchecked, so this test must precede it on every turn.
    if (pc >= codeSize) {
      outcome.fault = faults::kPastTheEnd;
      outcome.address = static_cast<uint32_t>(codeSize);
      return outcome;
    }
    // With a limit of 10, ten words run and the eleventh faults; a return as the tenth still
    // succeeds.
    if (outcome.steps == maxSteps_) {
      outcome.fault = faults::kStepLimit;
      outcome.address = pc;
      return outcome;
    }
    const uint32_t at = pc;
    if (!execute(pc, outcome)) {
      if (outcome.returned) {
        ++outcome.steps;
        return outcome;
      }
      outcome.fault = fault_;
      outcome.address = at;
      return outcome;
    }
    ++outcome.steps;
  }
}

}  // namespace solvane::machine
