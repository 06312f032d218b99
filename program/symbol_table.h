// The symbol tables: a tree of scopes (DICTIONARY), each holding named entries
// (DEFINITION), and the COMPILER state that says where declarations go and where
// lookups start. Every list grows at its head, so every walk runs newest first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace solvane {

class CodeBuffer;
struct SystemFunction;

struct Definition;

// A singly linked list of owned definitions, newest first.
struct DefinitionList {
  Definition* head = nullptr;
  uint32_t size = 0;

  Definition* pushFront(std::string_view name);
  void clear();  // destroys the entries from the head
};

struct Definition {
  char tag[4] = {'d', 'e', 'f', '\0'};
  Definition* next = nullptr;
  std::string name;
  uint8_t isPrototype = 0;
  uint8_t isFunction = 0;
  uint8_t isFrameVariable = 0;
  uint8_t isLocal = 0;
  uint8_t isSystem = 0;
  uint8_t isPublic = 0;
  DefinitionList parameters;
  DefinitionList locals;
  std::string defaultValue;
  int32_t value = -1;
  uint8_t returnType = 0;
  uint8_t parameterTypes[5] = {};

  Definition() = default;
  explicit Definition(std::string_view entryName) : name(entryName) {}
  ~Definition();  // warns when still linked, as a list must unlink first
  Definition(const Definition&) = delete;
  Definition& operator=(const Definition&) = delete;

  Definition* addParameter(std::string_view parameterName);
  Definition* addLocal(std::string_view localName);
  int countParameters() const { return static_cast<int>(parameters.size); }
  int countLocals() const { return static_cast<int>(locals.size); }
  bool lacksParameter(int position) const;
  bool isPublicFunction() const;
};

// The scope that collects the imported system functions, and the global scope.
inline constexpr std::string_view kSystemDictionaryName = "system";
inline constexpr std::string_view kRootDictionaryName = "root";

// Entries and child scopes must be added through addDefinition and
// addChildDictionary, which keep the name indexes that the searches use.
struct Dictionary {
  char tag[4] = {'d', 'i', 'c', '\0'};
  std::string name;
  Dictionary* parent = nullptr;
  Dictionary* nextSibling = nullptr;
  Dictionary* firstChild = nullptr;
  DefinitionList definitions;

  explicit Dictionary(std::string_view scopeName, Dictionary* parentScope = nullptr);
  ~Dictionary();  // destroys the definitions and every child scope
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

  Definition* addDefinition(std::string_view entryName);
  Definition* addFunctionDefinition(std::string_view entryName);
  Dictionary* addChildDictionary(std::string_view childName);
  Definition* findDefinition(std::string_view entryName) const;
  // The newest child scope with this name, or nullptr.
  Dictionary* findChild(std::string_view childName) const;
  // Unlinks the newest child (which must be `child`) and destroys it.
  void removeFirstChild(Dictionary* child);
  // The parentless scope named "system", where the lookups meet the catalogue.
  bool isSystemDictionary() const;

 private:
  // Name indexes over `definitions` and the children: each name maps to its newest
  // holder. The keys view the names of the entries, which never change or move.
  std::unordered_map<std::string_view, Definition*> newestDefinition_;
  std::unordered_map<std::string_view, Dictionary*> newestChild_;
  // The next older sibling with the same name, which becomes the newest again
  // when this scope is removed.
  Dictionary* olderNamesake_ = nullptr;
};

// The nearest scope of that name among the children of `scope` and of each of its
// ancestors, newest child first; nullptr if there is none or `scope` is nullptr.
Dictionary* findDictionary(Dictionary* scope, std::string_view name);

// Resolves a name from `scope` outwards, through the system dictionary and on to
// the catalogue, which imports a system function on first use. "f@g@x" reaches
// into the scopes of other functions.
Definition* lookupName(Dictionary* scope, std::string_view name);

Definition* importSystemFunction(Dictionary& system, const SystemFunction& row);

// Visits `scope` and every scope below it in the order of the module's entry-point
// table: each scope before its children, the children newest first. `prefix` is
// what qualifies the names of a scope's own definitions: the given one for
// `scope`, extended by each child's name and "@" on the way down.
using ScopeVisitor = std::function<void(const Dictionary& scope, std::string_view prefix)>;
void forEachScope(const Dictionary& scope, const ScopeVisitor& visit, std::string prefix = {});

// The COMPILER: the one compiler state object, built in compiler_state.cpp.
class Compiler {
 public:
  // Performs a first resetCompiler, as at start-up.
  Compiler(CodeBuffer& code, Dictionary& systemDictionary);
  ~Compiler();
  Compiler(const Compiler&) = delete;
  Compiler& operator=(const Compiler&) = delete;

  void resetCompiler();
  void enterParameters(Definition& function, Dictionary& scope);
  void discardDeclarationScope();

  void linkBreak();
  void linkContinue();
  void resolveBreaks(uint32_t target);
  void resolveContinues(uint32_t target);

  CodeBuffer& code;
  Dictionary& system;
  Dictionary* root = nullptr;  // owned
  Dictionary* declarationScope = nullptr;
  Dictionary* lookupScope = nullptr;
  Definition* currentFunction = nullptr;
  int32_t breakChain = -1;
  int32_t continueChain = -1;
  uint8_t suppressSignature = 0;
};

}  // namespace solvane
