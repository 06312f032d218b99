// Where each code word of a compiled source came from: a recorder that hears
// the compiler tell where the words of each statement, switch label and
// function declaration begin and end, and maps every word to the innermost of
// them. A declaration holds the words outside its statements: the Jump over a
// nested function, the signature, AllocateLocals and the implicit return.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "compiler/recorder.h"
#include "lexer/location.h"

namespace solvane::machine {

class StatementMap : public Recorder {
 public:
  // The first token of the statement, label or declaration whose words hold
  // `address`; nothing for a word that none holds, such as the header word.
  std::optional<SourceLocation> locate(uint32_t address) const;

  void beganStatement(std::string_view keyword, const SourceLocation& first,
                      uint32_t address) override;
  void endedStatement(const SourceLocation& semicolon, uint32_t address) override;
  void labelled(std::string_view keyword, const SourceLocation& where, const solvane::Value* value,
                uint32_t address) override;
  void closedBlock(const SourceLocation& brace, uint32_t address) override;
  void declaredFunction(const FunctionDeclaration& declaration) override;
  void endedFunction(const Definition& function, const SourceLocation& last,
                     uint32_t address) override;

 private:
  struct Opened {
    SourceLocation first;
    uint32_t address;
  };

  // Gives the words from `begin` to `end` that no inner construct holds to
  // `first`. Inner constructs end first, so they are mapped first.
  void map(uint32_t begin, uint32_t end, const SourceLocation& first);
  // The first word at or after `address` that is not mapped yet.
  uint32_t firstUnmapped(uint32_t address);
  void endLabel(uint32_t address);

  std::vector<Opened> statements_;
  std::vector<Opened> declarations_;
  std::optional<Opened> label_;
  std::vector<SourceLocation> locations_;
  std::vector<int32_t> owners_;  // per word, an index of locations_, or -1
  // Per word, a word at or before the first unmapped one after it; chains
  // are shortened as they are followed, so mapping stays near linear however
  // deeply constructs nest.
  std::vector<uint32_t> skips_;
};

}  // namespace solvane::machine
