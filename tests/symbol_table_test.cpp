#include "program/symbol_table.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "program/catalogue.h"
#include "program/code_buffer.h"

namespace solvane {
namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

template <typename Entry>
std::vector<std::string> namesOf(const EntryList<Entry>& list) {
  std::vector<std::string> names;
  for (const Entry* entry = list.head; entry != nullptr; entry = entry->next) {
    names.emplace_back(entry->name);
  }
  return names;
}

std::vector<std::string> childNamesOf(const Dictionary& scope) {
  std::vector<std::string> names;
  for (const ScopeLink* child = scope.firstChild(); child != nullptr;
       child = child->nextSibling()) {
    names.emplace_back(child->name);
  }
  return names;
}

class SymbolTables : public testing::Test {
 protected:
  CodeBuffer code;
  Dictionary system{"system"};
  Compiler compiler{code, system};
};

TEST_F(SymbolTables, ResetStartsAFreshRootBelowTheSystemDictionary) {
  code.emit(0x06000001);
  compiler.root->addFunctionDefinition("f");
  compiler.root->addChildDictionary("f");
  compiler.suppressSignature = 1;
  compiler.breakChain = 5;
  compiler.continueChain = 0;
  compiler.currentFunction = compiler.root->definitions().head;

  compiler.resetCompiler();

  ASSERT_NE(compiler.root, nullptr);
  EXPECT_EQ(compiler.root->name, "root");
  EXPECT_EQ(compiler.root->parent, &system);
  EXPECT_EQ(compiler.root->definitions().head, nullptr);
  EXPECT_EQ(compiler.root->firstChild(), nullptr);
  EXPECT_EQ(system.firstChild(), nullptr);
  EXPECT_EQ(compiler.declarationScope, compiler.root);
  EXPECT_EQ(compiler.lookupScope, compiler.root);
  EXPECT_EQ(compiler.currentFunction, nullptr);
  EXPECT_EQ(compiler.breakChain, -1);
  EXPECT_EQ(compiler.continueChain, -1);
  EXPECT_EQ(compiler.suppressSignature, 0);
  EXPECT_EQ(code.count, 0u);
  EXPECT_EQ(code.capacity, 0u);
  EXPECT_EQ(code.words, nullptr);
}

TEST_F(SymbolTables, NewEntriesStartBlank) {
  Definition* entry = compiler.root->addDefinition("x");
  EXPECT_EQ(entry->value, -1);
  EXPECT_EQ(entry->isFunction | entry->isPrototype | entry->isFrameVariable | entry->isLocal |
                entry->isSystem | entry->isPublic,
            0);
  EXPECT_EQ(entry->countParameters(), 0);
  EXPECT_EQ(entry->countLocals(), 0);
  EXPECT_EQ(compiler.root->addParameter(*entry, "p")->defaultValue, "");
  EXPECT_EQ(entry->returnType, 0);
  for (uint8_t type : entry->parameterTypes) EXPECT_EQ(type, 0);
  EXPECT_EQ(compiler.root->addFunctionDefinition("f")->isFunction, 1);
}

TEST_F(SymbolTables, ALaterEntryShadowsAnEarlierOneOfTheSameName) {
  Dictionary& root = *compiler.root;
  Definition* first = root.addDefinition("x");
  root.addDefinition("y");
  Definition* second = root.addDefinition("x");
  EXPECT_EQ(root.findDefinition("x"), second);
  EXPECT_EQ(lookupName(&root, "x"), second);
  EXPECT_EQ(namesOf(root.definitions()), (std::vector<std::string>{"x", "y", "x"}));
  EXPECT_EQ(root.definitions().head->next->next, first);
  EXPECT_EQ(root.definitions().size, 3u);
}

TEST_F(SymbolTables, ChildScopesAreChainedNewestFirst) {
  Dictionary& root = *compiler.root;
  Dictionary* f = root.addChildDictionary("f");
  Dictionary* g = root.addChildDictionary("g");
  EXPECT_EQ(f->parent, &root);
  EXPECT_EQ(g->parent, &root);
  EXPECT_EQ(childNamesOf(root), (std::vector<std::string>{"g", "f"}));
  EXPECT_EQ(findDictionary(&root, "f"), f);
  EXPECT_EQ(findDictionary(g, "f"), f);
  EXPECT_EQ(findDictionary(&root, "h"), nullptr);
  EXPECT_EQ(findDictionary(nullptr, "f"), nullptr);
}

// Declares a function with these parameters in `scope` and starts its body, as
// the declaration compiler does; returns the body's scope.
Dictionary* declareFunction(Compiler& compiler, Dictionary& scope, const char* name,
                            const std::vector<std::string>& parameters) {
  Definition* function = scope.addFunctionDefinition(name);
  Dictionary* body = scope.addChildDictionary(name);
  for (const std::string& parameter : parameters) scope.addParameter(*function, parameter);
  compiler.enterParameters(*function, *body);
  return body;
}

TEST_F(SymbolTables, ParametersGetOffsetsFromTheLastDeclared) {
  Dictionary* body = declareFunction(compiler, *compiler.root, "f", {"a", "b", "c"});
  Definition* function = compiler.root->findDefinition("f");
  EXPECT_EQ(namesOf(function->parameters), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(function->countParameters(), 3);
  EXPECT_EQ(namesOf(body->definitions()), (std::vector<std::string>{"a", "b", "c"}));
  struct Case {
    const char* name;
    int32_t offset;
  };
  for (const Case& c : {Case{"a", 2}, Case{"b", 1}, Case{"c", 0}}) {
    const Definition* variable = lookupName(body, c.name);
    ASSERT_NE(variable, nullptr) << c.name;
    EXPECT_EQ(variable->isFrameVariable, 1) << c.name;
    EXPECT_EQ(variable->value, c.offset) << c.name;
  }
}

TEST_F(SymbolTables, OfTwoParametersWithOneNameTheFirstDeclaredIsFound) {
  Dictionary* body = declareFunction(compiler, *compiler.root, "f", {"x", "x"});
  EXPECT_EQ(lookupName(body, "x")->value, 1);
}

TEST_F(SymbolTables, LocalsShadowParametersAndEachOther) {
  Dictionary* body = declareFunction(compiler, *compiler.root, "f", {"x", "y"});
  Definition* function = compiler.root->findDefinition("f");
  for (int32_t offset = -1; offset >= -2; --offset) {
    function->addLocal();
    Definition* local = body->addDefinition("x");
    local->isFrameVariable = 1;
    local->isLocal = 1;
    local->value = offset;
    EXPECT_EQ(lookupName(body, "x"), local);
  }
  EXPECT_EQ(lookupName(body, "x")->value, -2);
  EXPECT_EQ(lookupName(body, "y")->value, 0);
  EXPECT_EQ(function->countLocals(), 2);
}

// The newest entry of the name in `scope` or the nearest of its ancestors that
// holds one, found by the texts of the names.
Definition* walkedDefinition(const Dictionary* scope, std::string_view name) {
  for (; scope != nullptr; scope = scope->parent) {
    for (Definition* entry = scope->definitions().head; entry != nullptr; entry = entry->next) {
      if (entry->name == name) return entry;
    }
  }
  return nullptr;
}

// One of the `open` scopes or the system dictionary, as `pick` chooses.
Dictionary& outerScope(const std::vector<Dictionary*>& open, Dictionary& system, uint32_t pick) {
  const std::size_t outer = pick % (open.size() + 1);
  return outer < open.size() ? *open[outer] : system;
}

// Ends the body of the innermost of the `open` scopes, as the declaration
// compiler does: an empty scope is folded, any other joins the `others`.
void endBody(std::vector<Dictionary*>& open, std::vector<Dictionary*>& others) {
  Dictionary* ended = open.back();
  open.pop_back();
  if (ended->definitions().head == nullptr && ended->firstChild() == nullptr) {
    open.back()->foldEmptyFirstChild();
  } else {
    others.push_back(ended);
  }
}

// root:  x, f, g           g:        x, q, (f: w)
// f:     y, (h: z)
class ScopeTree : public SymbolTables {
 protected:
  void SetUp() override {
    root = compiler.root;
    rootX = root->addDefinition("x");
    f = declareFunction(compiler, *root, "f", {});
    fY = f->addDefinition("y");
    h = declareFunction(compiler, *f, "h", {});
    hZ = h->addDefinition("z");
    g = declareFunction(compiler, *root, "g", {});
    gX = g->addDefinition("x");
    gQ = g->addDefinition("q");
    innerF = declareFunction(compiler, *g, "f", {});
    innerW = innerF->addDefinition("w");
  }

  Dictionary* root = nullptr;
  Dictionary* f = nullptr;
  Dictionary* h = nullptr;
  Dictionary* g = nullptr;
  Dictionary* innerF = nullptr;
  Definition* rootX = nullptr;
  Definition* fY = nullptr;
  Definition* hZ = nullptr;
  Definition* gX = nullptr;
  Definition* gQ = nullptr;
  Definition* innerW = nullptr;
};

TEST_F(ScopeTree, LookupsThroughScopesAndQualifiedNames) {
  struct Case {
    Dictionary* from;
    const char* name;
    Definition* expected;
  };
  const Case cases[] = {
      {root, "x", rootX},
      {f, "x", rootX},    // the root is an ancestor of every scope
      {g, "x", gX},       // a scope's own entry shadows the root's
      {h, "y", fY},       // a nested function sees its enclosing function's variables
      {f, "q", nullptr},  // another function's scope is out of reach ...
      {f, "g@q", gQ},     // ... unless the name is qualified
      {h, "g@q", gQ},     // the qualifier is searched among the ancestors' children
      {root, "g@x", gX},
      {root, "f@x", rootX},  // the rest goes on through the qualifier's ancestors
      {root, "z", nullptr},
      {root, "h@z", nullptr},  // h is no child of the root or of its ancestors
      {root, "h@x", nullptr},  // even though x alone would be found
      {f, "h@z", hZ},
      {f, "h@x", rootX},
      {root, "f@h@z", hZ},
      {g, "f@w", innerW},  // the nearest scope named f is g's own child
      {root, "f@w", nullptr},
      {g, "f@h@z", nullptr},  // and its line has no scope named h
      {root, "root@x", nullptr},
      {root, "system@x", nullptr},
      {root, "@x", nullptr},
      {root, "g@", nullptr},
      {root, "g@@x", nullptr},
      {nullptr, "x", nullptr},
      {nullptr, "g@x", nullptr},
      {nullptr, "$SAY", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lookupName(c.from, c.name), c.expected)
        << c.name << " from " << (c.from != nullptr ? c.from->name : std::string_view("none"));
  }
  EXPECT_EQ(system.definitions().head, nullptr);  // no failed lookup imports anything
}

TEST_F(ScopeTree, AQualifiedNameReachesTheCatalogue) {
  Definition* say = lookupName(root, "g@$SAY");
  ASSERT_NE(say, nullptr);
  EXPECT_EQ(say, system.findDefinition("$SAY"));
  EXPECT_EQ(say->value, 0x06000007);
}

TEST_F(ScopeTree, ManyQualifiersNeedNoRecursion) {
  std::string name;
  for (int i = 0; i < 200000; ++i) name += "g@";
  EXPECT_EQ(lookupName(root, name + "q"), gQ);
  EXPECT_EQ(lookupName(root, name + "h@q"), nullptr);
}

// Each scope's name and the prefix its entries get, in the order of the walk.
std::vector<std::string> walked(const Dictionary& scope, std::string prefix = {}) {
  std::vector<std::string> visits;
  forEachScope(
      scope,
      [&visits](const Dictionary& each, std::string_view eachPrefix) {
        visits.push_back(std::string(each.name) + " " + std::string(eachPrefix));
      },
      std::move(prefix));
  return visits;
}

TEST_F(ScopeTree, TheWalkGoesDownNewestChildFirstAndQualifiesOnTheWay) {
  EXPECT_EQ(walked(*root), (std::vector<std::string>{"root ", "g g@", "f g@f@", "f f@", "h f@h@"}));
  EXPECT_EQ(walked(*f, "f@"), (std::vector<std::string>{"f f@", "h f@h@"}));
  EXPECT_EQ(walked(*h), (std::vector<std::string>{"h "}));
}

TEST_F(ScopeTree, DiscardingANewScopeUncoversTheOlderOneOfTheSameName) {
  // A prototype of g declared again at the global level: its scope is made, then
  // discarded when no body follows.
  root->addFunctionDefinition("g")->isPrototype = 1;
  compiler.declarationScope = root->addChildDictionary("g");
  EXPECT_EQ(lookupName(root, "g@q"), nullptr);

  compiler.discardDeclarationScope();
  EXPECT_EQ(compiler.declarationScope, root);
  EXPECT_EQ(root->firstChild(), g);
  EXPECT_EQ(childNamesOf(*root), (std::vector<std::string>{"g", "f"}));
  EXPECT_EQ(lookupName(root, "g@q"), gQ);

  // Discarding a scope whose name no other child has leaves no trace of it.
  compiler.declarationScope = root->addChildDictionary("k");
  compiler.discardDeclarationScope();
  EXPECT_EQ(findDictionary(root, "k"), nullptr);
  EXPECT_EQ(childNamesOf(*root), (std::vector<std::string>{"g", "f"}));
}

// A function whose body declared nothing folds its scope, which must go on
// shadowing an outer scope of its name: "f@w" from k reaches k's empty f and
// goes on outwards from there, never into g's f.
TEST_F(ScopeTree, AFoldedScopeStillStandsBetweenTheSearchAndAnOuterScopeOfItsName) {
  Dictionary* k = g->addChildDictionary("k");
  k->addChildDictionary("f");
  const std::vector<std::string> qualified = {"f@w", "f@q", "f@x", "f@h@z", "k@f@q"};
  std::vector<Definition*> beforeFolding;
  for (const std::string& name : qualified) beforeFolding.push_back(lookupName(k, name));
  EXPECT_EQ(beforeFolding, (std::vector<Definition*>{nullptr, gQ, gX, nullptr, gQ}));

  k->foldEmptyFirstChild();
  for (std::size_t i = 0; i < qualified.size(); ++i) {
    EXPECT_EQ(lookupName(k, qualified[i]), beforeFolding[i]) << qualified[i];
  }
  EXPECT_EQ(k->findChild("f"), k);
  EXPECT_EQ(childNamesOf(*k), (std::vector<std::string>{"f"}));
  EXPECT_EQ(walked(*k, "k@"), (std::vector<std::string>{"k k@"}));

  // The next child takes the folded scope's storage and starts blank; a scope
  // that holds anything is not folded.
  Dictionary* m = k->addChildDictionary("m");
  EXPECT_EQ(m->definitions().head, nullptr);
  EXPECT_EQ(m->firstChild(), nullptr);
  Definition* v = m->addDefinition("v");
  k->foldEmptyFirstChild();
  EXPECT_EQ(lookupName(k, "m@v"), v);
  EXPECT_EQ(lookupName(k, "f@w"), nullptr);
  EXPECT_EQ(childNamesOf(*k), (std::vector<std::string>{"m", "f"}));
  EXPECT_EQ(walked(*k, "k@"), (std::vector<std::string>{"k k@", "m k@m@"}));
}

// The searches of a scope against the walk of its lists that they stand for,
// newest first, while entries and children are added and new children discarded
// in a mixed order, so that the lists grow past the length at which a scope
// indexes them.
TEST_F(SymbolTables, SearchesGiveWhatTheNewestFirstWalkGives) {
  const std::vector<std::string> names = {"a", "b", "c", "d", "e", "$SAY", "a@b", ""};
  const auto walkedDefinition = [](const Dictionary& scope, std::string_view name) {
    for (Definition* entry = scope.definitions().head; entry != nullptr; entry = entry->next) {
      if (entry->name == name) return entry;
    }
    return static_cast<Definition*>(nullptr);
  };
  // A folded child stands for the scope that lists it.
  const auto walkedChild = [](Dictionary& scope, std::string_view name) {
    for (ScopeLink* child = scope.firstChild(); child != nullptr; child = child->nextSibling()) {
      if (child->name == name) {
        return child->isFolded() ? &scope : static_cast<Dictionary*>(child);
      }
    }
    return static_cast<Dictionary*>(nullptr);
  };
  Dictionary& root = *compiler.root;
  uint32_t random = 12;
  for (int step = 0; step < 400; ++step) {
    random = random * 1103515245u + 12345u;
    const std::string& name = names[(random >> 8) % names.size()];
    switch ((random >> 20) % 9) {
      case 0:
      case 1:
      case 2:
        root.addDefinition(name);
        break;
      case 3:
      case 4:
      case 5:
        root.addChildDictionary(name);
        break;
      case 6:  // a prototype's scope: added, then discarded
        compiler.declarationScope = root.addChildDictionary(name);
        compiler.discardDeclarationScope();
        break;
      case 7:  // a function's scope that its body left empty
        root.addChildDictionary(name);
        root.foldEmptyFirstChild();
        break;
      default:  // and discarding twice in a row, which the compiler never does
        if (root.firstChild() != nullptr) root.removeFirstChild(root.firstChild());
        break;
    }
    for (const std::string& each : names) {
      ASSERT_EQ(root.findDefinition(each), walkedDefinition(root, each)) << step << " " << each;
      ASSERT_EQ(root.findChild(each), walkedChild(root, each)) << step << " " << each;
      // A qualified name is split, and a name that the root lacks goes on upwards.
      Definition* walked = walkedDefinition(root, each);
      if (walked != nullptr && each != "a@b") {
        ASSERT_EQ(lookupName(&root, each), walked);
      }
    }
    ASSERT_EQ(root.findDefinition("f"), nullptr);
    ASSERT_EQ(root.findChild("f"), nullptr);
  }
  EXPECT_GT(root.definitions().size, 20u);
  EXPECT_GT(root.childCount(), 20u);
}

// The children's index is built by a search rather than as the list grows, so
// a long list that was never searched, then a search, then more children and
// discarded scopes must still give the newest of each name.
TEST_F(SymbolTables, ChildrenSearchedOnlyAfterTheListGrewLongGiveTheNewest) {
  Dictionary& root = *compiler.root;
  std::vector<Dictionary*> made;
  for (int i = 0; i < 40; ++i) made.push_back(root.addChildDictionary(std::to_string(i % 10)));
  EXPECT_EQ(root.findChild("3"), made[33]);
  EXPECT_EQ(root.findChild("9"), made[39]);
  Dictionary* newer = root.addChildDictionary("3");
  Dictionary* newest = root.addChildDictionary("4");
  EXPECT_EQ(root.findChild("3"), newer);
  EXPECT_EQ(root.findChild("4"), newest);
  // Discarding twice in a row unlinks a child that the index holds.
  root.removeFirstChild(newest);
  root.removeFirstChild(newer);
  EXPECT_EQ(root.findChild("3"), made[33]);
  EXPECT_EQ(root.findChild("4"), made[34]);
  EXPECT_EQ(root.findChild("10"), nullptr);
}

// So is the definitions' index: the lookups from the open scopes leave the
// long lists of a program unsearched until a lookup from elsewhere comes.
TEST_F(SymbolTables, DefinitionsSearchedOnlyAfterTheListGrewLongGiveTheNewest) {
  Dictionary& root = *compiler.root;
  std::vector<Definition*> made;
  for (int i = 0; i < 40; ++i) made.push_back(root.addDefinition(std::to_string(i % 10)));
  EXPECT_EQ(root.findDefinition("3"), made[33]);
  EXPECT_EQ(lookupName(&root, "f@9"), nullptr);
  Dictionary* f = root.addChildDictionary("f");
  EXPECT_EQ(lookupName(&root, "f@9"), made[39]);
  Definition* newer = root.addDefinition("3");
  EXPECT_EQ(root.findDefinition("3"), newer);
  EXPECT_EQ(lookupName(f, "3"), newer);
  EXPECT_EQ(root.findDefinition("4"), made[34]);
  EXPECT_EQ(root.findDefinition("10"), nullptr);
}

TEST_F(SymbolTables, TheFirstLookupOfASystemFunctionImportsIt) {
  Definition* say = lookupName(compiler.root, "$SAY");
  ASSERT_NE(say, nullptr);
  EXPECT_EQ(system.definitions().head, say);
  EXPECT_EQ(system.definitions().size, 1u);
  EXPECT_EQ(say->isFunction, 1);
  EXPECT_EQ(say->isSystem, 1);
  EXPECT_EQ(say->value, 0x06000007);
  EXPECT_EQ(namesOf(say->parameters), std::vector<std::string>{"a"});
  EXPECT_FALSE(say->isPublicFunction());

  EXPECT_EQ(lookupName(compiler.root, "$SAY"), say);
  compiler.resetCompiler();
  EXPECT_EQ(lookupName(compiler.root, "$SAY"), say);
  EXPECT_EQ(system.definitions().size, 1u);
}

TEST_F(SymbolTables, ImportedParametersAndTypes) {
  struct Case {
    const char* name;
    int32_t value;
    std::vector<std::string> parameters;
    uint8_t returnType;
    std::vector<uint8_t> parameterTypes;
  };
  const Case cases[] = {
      {"$InvokeSpellOnTargetAs", 0x06000148, {"aaa", "aa", "a"}, 0, {1, 0, 1, 0, 0}},
      {"$IsLineOfSight", 0x06000186, {"aaaaa", "aaaa", "aaa", "aa", "a"}, 0, {0, 0, 0, 0, 0}},
      {"$Myself", 0x060000AA, {}, 1, {0, 0, 0, 0, 0}},
      {"$NEAREST_TO", 0x06000114, {"a"}, 1, {1, 0, 0, 0, 0}},
      {"$GET_ITEM_SA", 0x06000151, {"aa", "a"}, 0, {2, 0, 0, 0, 0}},
      {"$Spell", 0x06000173, {}, 3, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Definition* function = lookupName(compiler.root, c.name);
    ASSERT_NE(function, nullptr) << c.name;
    EXPECT_EQ(function->value, c.value) << c.name;
    EXPECT_EQ(namesOf(function->parameters), c.parameters) << c.name;
    EXPECT_EQ(function->countParameters(), static_cast<int>(c.parameters.size())) << c.name;
    EXPECT_EQ(function->returnType, c.returnType) << c.name;
    EXPECT_EQ(std::vector<uint8_t>(function->parameterTypes, function->parameterTypes + 5),
              c.parameterTypes)
        << c.name;
  }
  EXPECT_EQ(namesOf(system.definitions()),
            (std::vector<std::string>{"$Spell", "$GET_ITEM_SA", "$NEAREST_TO", "$Myself",
                                      "$IsLineOfSight", "$InvokeSpellOnTargetAs"}));
}

TEST_F(SymbolTables, NamesThatAreNoRowImportNothing) {
  for (const char* name : {"$say", "$Say", "SAY", "$SAYX", "$SA", "$", ""}) {
    EXPECT_EQ(lookupName(compiler.root, name), nullptr) << name;
  }
  EXPECT_EQ(system.definitions().head, nullptr);
}

TEST_F(SymbolTables, AUserEntryNamedLikeASystemFunctionIsFoundFirst) {
  Definition* own = compiler.root->addFunctionDefinition("$SAY");
  EXPECT_EQ(lookupName(compiler.root, "$SAY"), own);
  EXPECT_EQ(system.definitions().head, nullptr);
}

TEST_F(SymbolTables, ImportSystemFunctionMakesOneEntryPerCall) {
  const SystemFunction* row = findSystemFunction("$GREP");
  ASSERT_NE(row, nullptr);
  Definition* grep = importSystemFunction(system, *row);
  EXPECT_EQ(grep->value, 0x0600000F);
  EXPECT_EQ(namesOf(grep->parameters), (std::vector<std::string>{"aa", "a"}));
  EXPECT_EQ(lookupName(compiler.root, "$GREP"), grep);
}

// Lookups against the walk that they stand for: each scope from the start
// outwards, newest entry first, then the catalogue. Entries named like system
// functions and like names that are defined nowhere arrive in inner scopes only
// after the lookups of those names have gone straight to the system dictionary.
TEST_F(SymbolTables, LookupsGiveWhatTheWalkThroughTheScopesGives) {
  const std::vector<std::string> names = {"x", "$SAY", "$Myself", "true", "nothing", "f"};
  Dictionary& root = *compiler.root;
  Dictionary* f = declareFunction(compiler, root, "f", {"x"});
  Dictionary* g = declareFunction(compiler, *f, "g", {});
  Dictionary* k = declareFunction(compiler, root, "k", {});
  const std::vector<Dictionary*> scopes = {&root, f, g, k};
  // How often an entry came after its name's import, and how often each kind of
  // result came, so that the sequence is seen to cover them.
  int definedAfterImport = 0;
  int outcomes[3] = {};
  uint32_t random = 7;
  for (int step = 0; step < 600; ++step) {
    random = random * 1103515245u + 12345u;
    const std::string& name = names[(random >> 8) % names.size()];
    Dictionary* scope = scopes[(random >> 16) % scopes.size()];
    if ((random >> 24) % 4 == 0) {
      if (system.findDefinition(name) != nullptr) ++definedAfterImport;
      scope->addDefinition(name);
      continue;
    }
    Definition* walked = walkedDefinition(scope, name);
    const uint32_t imported = system.definitions().size;
    Definition* found = lookupName(scope, name);
    if (walked != nullptr) {
      ASSERT_EQ(found, walked) << step << " " << name;
      ASSERT_EQ(system.definitions().size, imported) << step << " " << name;
      ++outcomes[0];
    } else if (findSystemFunction(name) != nullptr) {
      ASSERT_EQ(found, system.definitions().head) << step << " " << name;
      ASSERT_EQ(found->name, name);
      ASSERT_EQ(system.definitions().size, imported + 1) << step << " " << name;
      ++outcomes[1];
    } else {
      ASSERT_EQ(found, nullptr) << step << " " << name;
      ASSERT_EQ(system.definitions().size, imported) << step << " " << name;
      ++outcomes[2];
    }
  }
  EXPECT_GT(definedAfterImport, 0);
  for (int count : outcomes) EXPECT_GT(count, 0);
  EXPECT_LE(system.definitions().size, 2u);
}

// The compiler looks names up from the scope it compiles in, which opens and
// closes as functions nest; a scope's entries hide outer ones only while it is
// open, and an entry added to an outer scope counts at once.
TEST_F(SymbolTables, EntriesOfAClosedScopeNoLongerHideTheOuterOnes) {
  Dictionary& root = *compiler.root;
  Definition* rootX = root.addDefinition("x");
  Dictionary* f = declareFunction(compiler, root, "f", {"x"});
  Definition* fX = f->findDefinition("x");
  Dictionary* g = declareFunction(compiler, *f, "g", {});
  EXPECT_EQ(lookupName(g, "x"), fX);
  Definition* gX = g->addDefinition("x");
  EXPECT_EQ(lookupName(g, "x"), gX);
  EXPECT_EQ(lookupName(f, "x"), fX);
  EXPECT_EQ(lookupName(&root, "x"), rootX);
  EXPECT_EQ(lookupName(g, "x"), gX);

  // From g, an entry of the root is found until an inner scope gets one.
  EXPECT_EQ(lookupName(g, "y"), nullptr);
  Definition* rootY = root.addDefinition("y");
  EXPECT_EQ(lookupName(g, "y"), rootY);
  Definition* fY = f->addDefinition("y");
  EXPECT_EQ(lookupName(g, "y"), fY);
  Definition* newerRootY = root.addDefinition("y");
  EXPECT_EQ(lookupName(g, "y"), fY);
  Definition* systemY = system.addDefinition("y");
  EXPECT_EQ(lookupName(g, "y"), fY);
  EXPECT_EQ(lookupName(&system, "y"), systemY);
  EXPECT_EQ(lookupName(g, "y"), fY);
  EXPECT_EQ(lookupName(&root, "y"), newerRootY);
  EXPECT_EQ(lookupName(g, "y"), fY);

  // A sibling of f sees none of f's entries, and f's entries come back with f.
  Dictionary* k = declareFunction(compiler, root, "k", {});
  EXPECT_EQ(lookupName(k, "x"), rootX);
  EXPECT_EQ(lookupName(k, "y"), newerRootY);
  EXPECT_EQ(lookupName(g, "x"), gX);
  EXPECT_EQ(lookupName(f, "y"), fY);
  EXPECT_EQ(lookupName(k, "g@x"), nullptr);
  EXPECT_EQ(lookupName(k, "f@g@x"), gX);
  EXPECT_EQ(lookupName(g, "k@x"), rootX);
}

// A name that only a closed scope held, even twice, is nobody's again, and one
// that the global scope defines after an inner scope hid it comes back whole.
TEST_F(SymbolTables, ANameOnlyAClosedScopeHeldIsBoundToNothing) {
  Dictionary& root = *compiler.root;
  Dictionary* f = declareFunction(compiler, root, "f", {});
  EXPECT_EQ(lookupName(f, "z"), nullptr);
  f->addDefinition("z");
  Definition* newerZ = f->addDefinition("z");
  EXPECT_EQ(lookupName(f, "z"), newerZ);
  Dictionary* k = declareFunction(compiler, root, "k", {});
  EXPECT_EQ(lookupName(k, "z"), nullptr);
  EXPECT_EQ(lookupName(&root, "z"), nullptr);
  EXPECT_EQ(lookupName(f, "z"), newerZ);
  Definition* rootZ = root.addDefinition("z");
  EXPECT_EQ(lookupName(f, "z"), newerZ);
  EXPECT_EQ(lookupName(k, "z"), rootZ);
  EXPECT_EQ(lookupName(f, "z"), newerZ);
  EXPECT_EQ(lookupName(&root, "z"), rootZ);
}

// The storage of a folded scope makes the next child, maybe of another scope;
// the new child must not inherit what the old one saw.
TEST_F(SymbolTables, ANewScopeInAFoldedOnesStorageSeesOnlyItsOwnLine) {
  Dictionary& root = *compiler.root;
  Dictionary* f = declareFunction(compiler, root, "f", {"v"});
  Definition* v = f->findDefinition("v");
  Dictionary* empty = declareFunction(compiler, *f, "c", {});
  EXPECT_EQ(lookupName(empty, "v"), v);
  f->foldEmptyFirstChild();
  Dictionary* d = root.addChildDictionary("d");
  ASSERT_EQ(d, empty);  // the folded scope's storage
  EXPECT_EQ(lookupName(d, "v"), nullptr);
  EXPECT_EQ(lookupName(d, "f"), root.findDefinition("f"));
}

// A new root may take the old one's address; lookups from it must find nothing
// of the old tree, while the system functions stay imported.
TEST_F(SymbolTables, AResetForgetsTheScopesThatWereOpen) {
  Dictionary* scope = compiler.root;
  for (int depth = 0; depth < 5; ++depth) {
    scope = declareFunction(compiler, *scope, "f", {"p"});
    scope->addDefinition("local");
  }
  Definition* say = lookupName(scope, "$SAY");
  EXPECT_EQ(lookupName(scope, "local"), scope->definitions().head);
  compiler.resetCompiler();
  for (const char* name : {"local", "p", "f", "f@local"}) {
    EXPECT_EQ(lookupName(compiler.root, name), nullptr) << name;
  }
  EXPECT_EQ(lookupName(compiler.root, "$SAY"), say);
  Dictionary* again = declareFunction(compiler, *compiler.root, "f", {});
  EXPECT_EQ(lookupName(again, "p"), nullptr);
  EXPECT_EQ(lookupName(again, "f"), compiler.root->definitions().head);
}

// The new root may take the old one's address, and a qualified name that
// resolved into the old tree must resolve from the new one afresh.
TEST_F(SymbolTables, AResetForgetsWhatQualifiedNamesResolvedTo) {
  Dictionary* f = declareFunction(compiler, *compiler.root, "f", {"p"});
  EXPECT_EQ(lookupName(compiler.root, "f@p"), f->findDefinition("p"));
  EXPECT_EQ(lookupName(f, "f@p"), f->findDefinition("p"));
  compiler.resetCompiler();
  EXPECT_EQ(lookupName(compiler.root, "f@p"), nullptr);
}

// Lookups against the walk while scopes open and close as a compilation moves
// through nested functions, with entries added to the current scope and to
// outer ones, prototypes discarded, empty scopes folded, the system functions
// imported, lookups from other scopes and qualified names in between, and a
// reset now and then.
TEST_F(SymbolTables, LookupsWhileScopesOpenAndCloseGiveTheWalk) {
  const std::vector<std::string> names = {"x", "y", "f", "g", "$SAY", "$Myself", "nothing"};
  const auto check = [&](Dictionary* from, const std::string& name, int step) {
    Definition* walked = walkedDefinition(from, name);
    const uint32_t imported = system.definitions().size;
    Definition* found = lookupName(from, name);
    if (walked == nullptr && findSystemFunction(name) != nullptr) {
      ASSERT_EQ(system.definitions().size, imported + 1) << step << " " << name;
      walked = system.definitions().head;
    }
    ASSERT_EQ(found, walked) << step << " " << name << " from " << std::string_view(from->name);
  };
  std::vector<Dictionary*> open = {compiler.root};  // the current function's line
  std::vector<Dictionary*> others;                  // scopes of functions left behind
  uint32_t random = 5;
  for (int step = 0; step < 3000; ++step) {
    random = random * 1103515245u + 12345u;
    const std::string& name = names[(random >> 8) % names.size()];
    Dictionary* current = open.back();
    switch ((random >> 16) % 12) {
      case 0:
      case 1:  // a function declaration and its body
        if (open.size() < 6) {
          open.push_back(declareFunction(compiler, *current, name.c_str(), {names[random % 3]}));
        }
        break;
      case 2:  // the end of a body, which may leave an empty scope to fold
        if (open.size() > 1) {
          endBody(open, others);
        }
        break;
      case 3:
      case 4:
        current->addDefinition(name);
        break;
      case 5:  // into an outer scope, the system dictionary too
        outerScope(open, system, random >> 24).addDefinition(name);
        break;
      case 6:  // a prototype's scope
        compiler.declarationScope = current->addChildDictionary(name);
        lookupName(compiler.declarationScope, name);
        compiler.discardDeclarationScope();
        break;
      case 7:
        if (!others.empty()) check(others[(random >> 24) % others.size()], name, step);
        break;
      case 8:
        check(open[(random >> 24) % open.size()], name, step);
        break;
      case 9:
        if (random % 16 == 0) {
          compiler.resetCompiler();
          open = {compiler.root};
          others.clear();
        }
        break;
      default:
        check(current, name, step);
        break;
    }
    if (HasFatalFailure()) return;
    // A qualified name that reaches back into the current line.
    if (open.size() > 2) {
      Definition* found = lookupName(open[1], std::string(open[2]->name) + "@" + name);
      if (walkedDefinition(open[2], name) != nullptr) {
        ASSERT_EQ(found, walkedDefinition(findDictionary(open[1], open[2]->name), name)) << step;
      }
    }
  }
}

// A qualified name's lookups against the walk that they stand for, by the texts
// of the names: a repeat lookup may answer from what the name resolved to
// before, so the same few names are looked up again and again, from scopes all
// over the tree, while scopes and entries of the names of their parts come,
// shadow older ones, are discarded and are folded, and the tree is reset.
TEST_F(SymbolTables, RepeatedQualifiedLookupsGiveTheWalk) {
  // The functions of the root are named a and b, nested ones f and g, until
  // late in the run an a is nested too.
  const std::vector<std::string> outerNames = {"a", "b"};
  const std::vector<std::string> innerNames = {"f", "g"};
  const std::vector<std::string> entryNames = {"x", "f", "a", "$SAY", "nothing"};
  const std::vector<std::string> qualified = {"a@x",       "a@f@x", "b@$SAY", "b@g@a",   "a@f@g@x",
                                              "b@nothing", "f@x",   "a@a",    "b@f@$SAY"};
  const auto walkedScope = [](const Dictionary* scope, std::string_view name) {
    for (; scope != nullptr; scope = scope->parent) {
      for (const ScopeLink* child = scope->firstChild(); child != nullptr;
           child = child->nextSibling()) {
        if (child->name != name) continue;
        if (child->isFolded()) return scope;
        return static_cast<const Dictionary*>(child);
      }
    }
    return static_cast<const Dictionary*>(nullptr);
  };
  const auto check = [&](Dictionary* from, std::string_view name, int step) {
    const Dictionary* scope = from;
    std::string_view rest = name;
    for (auto at = rest.find('@'); scope != nullptr && at != std::string_view::npos;
         at = rest.find('@')) {
      scope = walkedScope(scope, rest.substr(0, at));
      rest.remove_prefix(at + 1);
    }
    Definition* walked = scope == nullptr ? nullptr : walkedDefinition(scope, rest);
    const uint32_t imported = system.definitions().size;
    Definition* found = lookupName(from, name);
    if (scope != nullptr && walked == nullptr && findSystemFunction(rest) != nullptr) {
      ASSERT_EQ(system.definitions().size, imported + 1) << step << " " << name;
      walked = system.definitions().head;
    }
    ASSERT_EQ(found, walked) << step << " " << name << " from " << std::string_view(from->name);
  };
  std::vector<Dictionary*> open = {compiler.root};
  std::vector<Dictionary*> others;
  int found = 0;
  uint32_t random = 11;
  for (int step = 0; step < 6000; ++step) {
    random = random * 1103515245u + 12345u;
    const std::vector<std::string>& scopeNames =
        open.size() == 1 || (step > 5000 && random % 8 == 0) ? outerNames : innerNames;
    const std::string& scopeName = scopeNames[(random >> 8) % scopeNames.size()];
    const std::string& entryName = entryNames[(random >> 12) % entryNames.size()];
    Dictionary* current = open.back();
    switch ((random >> 16) % 10) {
      case 0:  // a function declaration and its body
        if (open.size() < 5)
          open.push_back(declareFunction(compiler, *current, scopeName.c_str(), {}));
        break;
      case 1:  // the end of a body, which may leave an empty scope to fold
        if (open.size() > 1) {
          endBody(open, others);
        }
        break;
      case 2:  // into the current scope or an outer one, the system dictionary too
        outerScope(open, system, random >> 24).addDefinition(entryName);
        break;
      case 3:  // a prototype's scope
        compiler.declarationScope = current->addChildDictionary(scopeName);
        check(compiler.declarationScope, qualified[random % qualified.size()], step);
        compiler.discardDeclarationScope();
        break;
      case 4:
        if (random % 64 == 0) {
          compiler.resetCompiler();
          open = {compiler.root};
          others.clear();
        }
        break;
      case 5:
        if (!others.empty()) {
          check(others[(random >> 24) % others.size()], qualified[random % qualified.size()], step);
        }
        break;
      default:
        check(open[(random >> 24) % open.size()], qualified[random % qualified.size()], step);
        break;
    }
    if (HasFatalFailure()) return;
    if (lookupName(open.back(), qualified[0]) != nullptr) ++found;
  }
  EXPECT_GT(found, 100);
}

// A system function's name, once a function's scope defines it, is that scope's
// within the function and stays the system's elsewhere.
TEST_F(SymbolTables, ASystemFunctionsNameDefinedAfterItsImportIsFoundFirst) {
  Dictionary& root = *compiler.root;
  Dictionary* m = declareFunction(compiler, root, "m", {});
  Definition* say = lookupName(m, "$SAY");
  ASSERT_NE(say, nullptr);
  EXPECT_EQ(lookupName(m, "nothing"), nullptr);
  Definition* own = m->addDefinition("$SAY");
  Definition* something = m->addDefinition("nothing");
  EXPECT_EQ(lookupName(m, "$SAY"), own);
  EXPECT_EQ(lookupName(m, "nothing"), something);
  EXPECT_EQ(lookupName(declareFunction(compiler, *m, "n", {}), "$SAY"), own);
  Dictionary* p = declareFunction(compiler, root, "p", {});
  EXPECT_EQ(lookupName(p, "$SAY"), say);
  EXPECT_EQ(lookupName(p, "nothing"), nullptr);
  EXPECT_EQ(lookupName(&root, "m@$SAY"), own);
  EXPECT_EQ(system.definitions().size, 1u);
}

// Only the system dictionary meets the catalogue: a tree of its own, whose top
// has no parent, finds in that top what no inner scope holds, and nothing else.
TEST(ScopesOfTheirOwn, ATopThatIsNoSystemDictionaryImportsNothing) {
  Dictionary top("top");
  Dictionary* inner = top.addChildDictionary("inner");
  Definition* x = top.addDefinition("x");
  EXPECT_EQ(lookupName(inner, "x"), x);
  EXPECT_EQ(lookupName(inner, "$SAY"), nullptr);
  EXPECT_EQ(lookupName(inner, "y"), nullptr);
  Definition* innerX = inner->addDefinition("x");
  EXPECT_EQ(lookupName(inner, "x"), innerX);
  EXPECT_EQ(lookupName(&top, "x"), x);
  EXPECT_EQ(&inner->outermost(), &top);
  EXPECT_EQ(namesOf(top.definitions()), std::vector<std::string>{"x"});

  // A scope made with a parent shares the table and the outermost scope of the
  // parent's tree, and so do the searches from it.
  Dictionary below("below", inner);
  EXPECT_EQ(&below.outermost(), &top);
  EXPECT_EQ(&below.names(), &top.names());
  EXPECT_EQ(lookupName(&below, "x"), innerX);
}

TEST_F(SymbolTables, EntriesAddedUnderTheirInternedNamesAreFoundLikeAnyOther) {
  Dictionary& root = *compiler.root;
  const CountedText name = root.names().intern("f");
  Definition* function = root.addInternedFunctionDefinition(name);
  Dictionary* body = root.addInternedChildDictionary(name);
  EXPECT_EQ(function->isFunction, 1);
  EXPECT_EQ(function->name.data(), name.data());
  EXPECT_EQ(body->name.data(), name.data());
  EXPECT_EQ(body->parent, &root);
  EXPECT_EQ(lookupName(body, "f"), function);
  EXPECT_EQ(findDictionary(&root, "f"), body);
  Definition* variable = body->addInternedDefinition(name);
  EXPECT_EQ(lookupName(body, "f"), variable);
  EXPECT_EQ(lookupInternedName(body, name), variable);
  EXPECT_EQ(lookupName(&root, "f"), function);
}

TEST_F(SymbolTables, ChainsFollowTheCompilerHeads) {
  code.emit(0x06000001);
  compiler.breakChain = 0;
  compiler.continueChain = 0;
  code.emitJumpForward();  // 1
  compiler.linkBreak();
  code.emitJumpForward();  // 2
  compiler.linkContinue();
  code.emitJumpForward();  // 3
  compiler.linkBreak();
  EXPECT_EQ(compiler.breakChain, 3);
  EXPECT_EQ(compiler.continueChain, 2);
  compiler.resolveContinues(1);
  compiler.resolveBreaks(4);
  EXPECT_EQ(compiler.breakChain, 0);
  EXPECT_EQ(compiler.continueChain, 0);
  EXPECT_EQ(std::vector<uint32_t>(code.words, code.words + code.count),
            (std::vector<uint32_t>{0x06000001, 0x01000004, 0x01000001, 0x01000004}));
}

TEST(Definitions, LacksParameter) {
  Dictionary scope("s");
  Definition empty;
  Definition& three = *scope.addFunctionDefinition("three");
  for (const char* name : {"a", "b", "c"}) scope.addParameter(three, name);
  struct Case {
    const Definition* function;
    int position;
    bool lacks;
  };
  const Case cases[] = {
      {&empty, -1, false}, {&empty, 0, true}, {&three, -1, false}, {&three, 0, false},
      {&three, 2, false},  {&three, 3, true}, {&three, 4, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.function->lacksParameter(c.position), c.lacks)
        << c.function->countParameters() << " parameters, position " << c.position;
  }
}

TEST(Definitions, OnlyUserFunctionsWithCodeArePublic) {
  struct Case {
    uint8_t isFunction, isSystem, isPublic, isPrototype;
    bool expected;
  };
  const Case cases[] = {
      {1, 0, 1, 0, true},  {1, 0, 0, 0, false},
      {1, 0, 1, 1, false},  // a prototype has no code to enter
      {1, 1, 1, 0, false}, {0, 0, 1, 0, false},
  };
  for (const Case& c : cases) {
    Definition entry;
    entry.isFunction = c.isFunction;
    entry.isSystem = c.isSystem;
    entry.isPublic = c.isPublic;
    entry.isPrototype = c.isPrototype;
    EXPECT_EQ(entry.isPublicFunction(), c.expected)
        << int(c.isFunction) << int(c.isSystem) << int(c.isPublic) << int(c.isPrototype);
  }
}

TEST(Definitions, DestroyingALinkedDefinitionWarns) {
  Definition successor;
  Definition* linked = new Definition;
  linked->next = &successor;
  CaptureStderr();
  delete linked;
  EXPECT_NE(GetCapturedStderr().find("DEFINITION destructor error"), std::string::npos);

  CaptureStderr();
  {
    Dictionary scope("s");
    scope.addParameter(*scope.addDefinition("a"), "p");
    scope.addDefinition("b")->addLocal();
  }
  EXPECT_EQ(GetCapturedStderr(), "");
}

TEST_F(SymbolTables, LongListsAndDeepTreesAreDestroyedWithoutTrouble) {
  Dictionary* scope = compiler.root;
  for (int depth = 0; depth < 300; ++depth) scope = scope->addChildDictionary("f");
  Definition* function = scope->addFunctionDefinition("many");
  for (int i = 0; i < 100000; ++i) {
    scope->addDefinition(std::to_string(i));
    scope->addParameter(*function, "p");
    function->addLocal();
  }
  EXPECT_EQ(lookupName(scope, "0")->name, "0");
  EXPECT_EQ(function->countParameters(), 100000);
  CaptureStderr();
  compiler.resetCompiler();
  EXPECT_EQ(GetCapturedStderr(), "");
}

}  // namespace
}  // namespace solvane
