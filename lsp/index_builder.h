// Builds a DocumentIndex from what the parser tells it while it compiles a text:
// set it as the parser's recorder, compile, and take the index with finish()
// while the compilation's objects still live, as it reads the final flags of
// the functions it was told about.
#pragma once

#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compiler/recorder.h"
#include "lsp/document_index.h"
#include "lsp/text_positions.h"

namespace solvane::lsp {

class IndexBuilder : public Recorder {
 public:
  explicit IndexBuilder(const TextLines& lines) : lines_(lines) { index_.text = lines.text(); }

  DocumentIndex finish();

  void declaredFunction(const FunctionDeclaration& declaration) override;
  void declaredParameter(const Definition& function, const NameEntry& parameter, int index,
                         const SourceLocation& name, const SourceLocation* defaultValue) override;
  void declaredLocal(const Definition& function, const Definition& local,
                     const SourceLocation& name) override;
  void resolvedName(const Definition& definition, const SourceLocation& name) override;
  void openedBody(const Definition& function, const SourceLocation& brace,
                  uint32_t address) override;
  void enteredParameter(const Definition& function, int index, const Definition& variable) override;
  void closedBody(const Definition& function, const SourceLocation& endingName) override;

 private:
  int add(const Entity& entity, const Definition& definition);
  // The entity of a definition; a system function's is made on its first use.
  int entityOf(const Definition& definition);
  Entity& entity(int id) { return index_.entities[static_cast<std::size_t>(id)]; }
  // The parts of the entity if it is a function; nullptr for kNoEntity.
  FunctionParts* partsOf(int id);
  void occurs(const SourceLocation& where, int id);
  // A parameter or a local of `function`, declared by the name at `name`.
  int addVariable(EntityKind kind, const Definition& function, const SourceLocation& name);
  void addBodyName(const Definition& variable, int id);
  // The list that holds an entity, nullptr for a system function.
  IdList* listOf(const Entity& entity);
  void listIds();

  const TextLines& lines_;
  DocumentIndex index_;
  std::unordered_map<const Definition*, int> entities_;
  std::deque<std::pair<int, const Definition*>> functions_;  // as declared
  std::vector<int> openBodies_;
  // The function declared last and its parameters, which its body enters.
  int declaring_ = kNoEntity;
  std::vector<int> declaringParameters_;
  // The locals and the parameters' variables of the open bodies, each body's
  // from where its entry in `bodyStarts_` says: they leave `entities_` when
  // their body closes, as no name after it can reach them.
  std::vector<const Definition*> bodyNames_;
  std::vector<std::size_t> bodyStarts_;
};

}  // namespace solvane::lsp
