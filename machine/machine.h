// The stack machine that runs a program's code words as the engine would: a
// value stack of byte strings, a frame pointer and a stack of call records,
// with every word's checks and the limits of a run, so that any module, however
// damaged or hostile, ends with a return or a fault. It never recurses: a call
// of the program is a record on a stack of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
  // The parameter count of the function at `address`, as parameterCount()
  // finds it, read once for each constant.
  std::optional<uint64_t> calleeCount(uint32_t address);

  // Inline, as nearly every word pops or pushes.
  bool canPop(std::size_t count) {
    if (count == 0 || stack_.size() > frame_.floor() + count) return true;
    return fail(faults::kUnderflow);
  }
  bool push(const Value& value) {
    if (!mayReplace(0, value.size())) return false;
    heldBytes_ += value.size();
    stack_.push_back(value);
    return true;
  }
  // Whether the top `count` values, which the caller has checked may be
  // popped, may give way to a text of `size` bytes: the limits of a text, of
  // memory and, for a push, of the stack.
  bool mayReplace(std::size_t count, std::size_t size) {
    if (size > kTextLimit) return fail(faults::kTextTooLong);
    uint64_t popped = 0;
    for (std::size_t index = stack_.size() - count; index < stack_.size(); ++index) {
      popped += stack_[index].size();
    }
    if (heldBytes_ - popped + size + host_.heldBytes() > kMemoryLimit) {
      return fail(faults::kMemoryLimit);
    }
    if (count == 0 && stack_.size() >= kStackLimit) return fail(faults::kStackOverflow);
    return true;
  }
  // Replaces the top `count` values by `result`, which mayReplace allowed.
  void replace(std::size_t count, Value result);
  bool replaceTop(std::size_t count, Value result) {
    if (!mayReplace(count, result.size())) return false;
    replace(count, std::move(result));
    return true;
  }
  // The number or truth value that an operator gives, written in place of its
  // first operand, as `assign` writes it into the value there.
  bool replaceByNumber(std::size_t count, int32_t number) {
    return replaceBy(count, Value::decimalLength(number),
                     [number](Value& first) { first.assignNumber(number); });
  }
  bool replaceByTruth(std::size_t count, bool truth) {
    return replaceBy(count, truth ? 1 : 0, [truth](Value& first) { first.assignTruth(truth); });
  }
  template <typename Assign>
  bool replaceBy(std::size_t count, std::size_t size, Assign assign) {
    if (!mayReplace(count, size)) return false;
    for (std::size_t index = stack_.size() - count; index < stack_.size(); ++index) {
      heldBytes_ -= stack_[index].size();
    }
    heldBytes_ += size;
    stack_.resize(stack_.size() - count + 1);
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
  // A constant as the machine uses it, made at its first use: its value, a
  // bare number where its text is one's canonical form, and its count as a
  // signature, kUnread until a call reads it (a signature may be megabytes
  // long, and a loop of calls would read it each time), kNoSignature when it
  // has none.
  static constexpr uint64_t kUnread = UINT64_MAX;
  static constexpr uint64_t kNoSignature = UINT64_MAX - 1;
  struct Constant {
    Value value;
    uint64_t signatureCount = kUnread;
    bool made = false;
  };
  // The constants in blocks, each allocated when one of its constants is first
  // used, so that the memory follows what a run touches, not the count that a
  // module claims.
  static constexpr unsigned kBlockBits = 8;
  static constexpr uint32_t kBlockMask = (uint32_t{1} << kBlockBits) - 1;
  Constant& constant(uint32_t index) {
    std::unique_ptr<Constant[]>& block = constantBlocks_[index >> kBlockBits];
    if (block == nullptr) [[unlikely]] {
      block = std::make_unique<Constant[]>(std::size_t{1} << kBlockBits);
    }
    Constant& slot = block[index & kBlockMask];
    if (!slot.made) [[unlikely]] {
      slot.value = Value(std::string(program_.constants[index])).canonical();
      slot.made = true;
    }
    return slot;
  }
  std::vector<std::unique_ptr<Constant[]>> constantBlocks_;

  std::vector<Value> stack_;
  uint64_t heldBytes_ = 0;  // the bytes of the stack's texts
  Frame frame_;
  std::vector<Frame> calls_;
  std::string_view fault_;
  std::string answer_;
};

}  // namespace solvane::machine
