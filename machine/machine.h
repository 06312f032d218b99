// The stack machine that runs a program's code words as the engine would: a
// value stack of byte strings, a frame pointer and a stack of call records,
// with every word's checks and the limits of a run, so that any module, however
// damaged or hostile, ends with a return or a fault. It never recurses: a call
// of the program is a record on a stack of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/faults.h"
#include "machine/host.h"
#include "machine/limits.h"
#include "machine/program.h"
#include "machine/value.h"

namespace solvane::machine {

// What an Operate word does, found by its sub-op in one step (machine.cpp).
enum class Operation : uint8_t;

// A system call that the host answered, reported as it happens.
struct SystemCall {
  std::string_view name;
  std::span<const Value> args;  // the first parameter first
  std::string_view result;
};

// How a run ended: a return with its result, or a fault at a word's address.
struct Outcome {
  bool returned = false;
  std::string result;
  std::string_view fault;
  uint32_t address = 0;
  uint64_t steps = 0;  // words executed; a faulting word does not count
};

class Machine {
 public:
  using Observer = std::function<void(const SystemCall&)>;

  Machine(const Program& program, Host& host, uint64_t maxSteps = kDefaultMaxSteps,
          Observer observer = {});

  // Runs the function at `address` with `args`, of which there must be as many
  // as its signature counts when it has one.
  Outcome run(uint32_t address, std::span<const std::string> args);

 private:
  // One call's frame: slot o >= 0 is at fp - o, up to the result slot at
  // fp - params; slot -k is at fp + 1 + k, up to k = locals; nothing at or
  // below the floor, fp + 1 + locals, may be popped.
  struct Frame {
    std::size_t fp = 0;
    uint64_t params = 0;
    uint32_t locals = 0;
    uint32_t returnAddress = 0;
    std::size_t floor() const { return fp + 1 + locals; }
  };

  bool execute(uint32_t& pc, Outcome& outcome);

  bool operate(uint32_t subOp);
  bool numericOperation(Operation operation);
  bool textOperation(Operation operation);
  bool unaryOperation(Operation operation);
  bool callSystem(const SystemFunction& function);
  bool slotIndex(uint32_t operand, std::size_t& index);
  // Inline, as nearly every word pops or pushes.
  bool canPop(std::size_t count) {
    if (count == 0 || stack_.size() > frame_.floor() + count) return true;
    return fail(faults::kUnderflow);
  }
  bool push(Value value) {
    if (value.size() > kTextLimit) return fail(faults::kTextTooLong);
    if (heldBytes_ + value.size() + host_.heldBytes() > kMemoryLimit)
      return fail(faults::kMemoryLimit);
    if (stack_.size() >= kStackLimit) return fail(faults::kStackOverflow);
    heldBytes_ += value.size();
    stack_.push_back(std::move(value));
    return true;
  }
  // Replaces the top `count` values, which the caller has checked may be
  // popped, by `result`.
  bool replaceTop(std::size_t count, Value result);
  // The same for the one or two values of an operator.
  bool replaceOne(Value result);
  bool replaceTwo(Value result);
  // The same for the number or truth value that an operator of two gives, which
  // is written into the left operand's place.
  bool replaceTwoByNumber(int32_t number) {
    return replaceTwoBy(Value::decimalLength(number),
                        [number](Value& left) { left.assignNumber(number); });
  }
  bool replaceTwoByTruth(bool truth) {
    return replaceTwoBy(truth ? 1 : 0, [truth](Value& left) { left.assignTruth(truth); });
  }
  template <typename Assign>
  bool replaceTwoBy(std::size_t size, Assign assign) {
    const std::size_t top = stack_.size() - 1;
    const uint64_t held = heldBytes_ - stack_[top - 1].size() - stack_[top].size() + size;
    if (held + host_.heldBytes() > kMemoryLimit) return fail(faults::kMemoryLimit);
    heldBytes_ = held;
    stack_.pop_back();
    assign(stack_.back());
    return true;
  }
  bool fail(std::string_view fault) {
    fault_ = fault;
    return false;
  }

  const Program& program_;
  Host& host_;
  uint64_t maxSteps_;
  Observer observer_;
  std::vector<Operation> operations_;                   // by sub-op
  std::vector<const SystemFunction*> systemFunctions_;  // by sub-op
  // The program's constants, each a bare number where its text is one's
  // canonical form.
  std::vector<Value> constants_;

  std::vector<Value> stack_;
  uint64_t heldBytes_ = 0;  // the bytes of the stack's texts
  Frame frame_;
  std::vector<Frame> calls_;
  std::string_view fault_;
  std::string answer_;
};

}  // namespace solvane::machine
