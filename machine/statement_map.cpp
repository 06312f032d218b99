/*
 * Turns the compiler's begin and end events into ranges of code words and gives a word to the
 * first range that claims it. Inner constructs end before the ones around them, so a wider range
 * that comes later fills just the gaps. At most one label is open at a time, and a new label, a
 * statement's start or end, or a block's close ends it first.
 */
#include "machine/statement_map.h"

namespace solvane::machine {

std::optional<SourceLocation> StatementMap::locate(uint32_t address) const {
  if (address >= owners_.size() || owners_[address] < 0) return std::nullopt;
  return locations_[static_cast<std::size_t>(owners_[address])];
}

void StatementMap::beganStatement(std::string_view, const SourceLocation& first, uint32_t address) {
  endLabel(address);
  statements_.push_back({first, address});
}

void StatementMap::endedStatement(const SourceLocation&, uint32_t address) {
  endLabel(address);
  if (statements_.empty()) return;
  const Opened statement = statements_.back();
  statements_.pop_back();
  map(statement.address, address, statement.first);
}

// A label's words run from its address to the next statement's, or to the end
// of the switch's block when its case is empty.
void StatementMap::labelled(std::string_view, const SourceLocation& where, const solvane::Value*,
                            uint32_t address) {
  endLabel(address);
  label_ = Opened{where, address};
}

void StatementMap::closedBlock(const SourceLocation&, uint32_t address) {
  endLabel(address);
}

void StatementMap::declaredFunction(const FunctionDeclaration& declaration) {
  const SourceLocation first =
      declaration.publicKeyword ? *declaration.publicKeyword : declaration.funcKeyword;
  declarations_.push_back({first, declaration.address});
}

void StatementMap::endedFunction(const Definition&, const SourceLocation&, uint32_t address) {
  if (declarations_.empty()) return;
  const Opened declaration = declarations_.back();
  declarations_.pop_back();
  map(declaration.address, address, declaration.first);
}

void StatementMap::endLabel(uint32_t address) {
  if (!label_) return;
  map(label_->address, address, label_->first);
  label_.reset();
}

uint32_t StatementMap::firstUnmapped(uint32_t address) {
  uint32_t found = address;
  while (found < skips_.size() && skips_[found] != found) found = skips_[found];
  // A second pass points the words just followed straight at the result: with 3 to 4 to 5 to 6,
  // words 3, 4 and 5 all point at 6 afterwards.
  while (address < skips_.size() && skips_[address] != address) {
    const uint32_t next = skips_[address];
    skips_[address] = found;
    address = next;
  }
  return found;
}

void StatementMap::map(uint32_t begin, uint32_t end, const SourceLocation& first) {
  if (begin >= end) return;
  // A new word starts unmapped, which means owner -1 and a skip to itself. Both vectors grow
  // together, so one bound serves for both.
  while (skips_.size() < end) {
    skips_.push_back(static_cast<uint32_t>(skips_.size()));
    owners_.push_back(-1);
  }
  const auto owner = static_cast<int32_t>(locations_.size());
  locations_.push_back(first);
  // With words 4 and 5 already mapped, a range from 2 to 7 takes 2, 3 and 6.
  for (uint32_t word = firstUnmapped(begin); word < end; word = firstUnmapped(word + 1)) {
    owners_[word] = owner;
    skips_[word] = word + 1;
  }
}

}  // namespace solvane::machine
