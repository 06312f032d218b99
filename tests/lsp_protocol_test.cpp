// Sessions with `varno lsp` as an editor holds them: the lifecycle, damaged and
// out-of-order messages, and the answers about a script, also while its text
// does not compile. Every place is the protocol's: 0-based lines and UTF-16
// columns.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "lsp_client.h"
#include "process.h"

namespace solvane::test {
namespace {

using nlohmann::json;

// Lines, counting from 0:
//  1 the prototype of greet; 3 tavern, public, with a default; 4 its local;
//  5 the nested order; 9 a call by qualified name; 10 a call of the prototype;
//  13 the definition of greet.
constexpr const char* kTavern =
    "// The tavern keeper.\n"
    "$FUNC greet(who, mood);\n"
    "\n"
    "$PUBLIC $FUNC tavern(drink = \"ale\") {\n"
    "  $VAR guest;\n"
    "  $FUNC order(what) {\n"
    "    $SAY(\"One \" + what + \" for \" + guest);\n"
    "  } order;\n"
    "  guest = $GET_CHAR_NAME($GET_PARTY_ACTIVECHAR());\n"
    "  tavern@order(drink);\n"
    "  greet(guest, \"merry\");\n"
    "} tavern;\n"
    "\n"
    "$FUNC greet(who, mood) {\n"
    "  $SAY(\"Hello, \" + who + \", you look \" + mood);\n"
    "} greet;\n";

// The errors among published diagnostics; the tavern's text compiles with the
// warnings that its default value and its outer variable earn.
json errorsIn(const json& published) {
  json errors = json::array();
  for (const json& diagnostic : published["diagnostics"]) {
    if (diagnostic["severity"] == 1) errors.push_back(diagnostic);
  }
  return errors;
}

json range(int line, int start, int end) {
  return {{"start", {{"line", line}, {"character", start}}},
          {"end", {{"line", line}, {"character", end}}}};
}

json range(int startLine, int start, int endLine, int end) {
  return {{"start", {{"line", startLine}, {"character", start}}},
          {"end", {{"line", endLine}, {"character", end}}}};
}

class LspSession : public testing::Test {
 protected:
  void initialize() {
    client.request(0, "initialize", {{"processId", nullptr}, {"capabilities", json::object()}});
    initializeResult = client.response(0);
    client.notify("initialized");
  }

  // Opens a document and returns the diagnostics published for it.
  json open(const std::string& uri, const std::string& text, int version = 1) {
    client.notify(
        "textDocument/didOpen",
        {{"textDocument",
          {{"uri", uri}, {"languageId", "varno"}, {"version", version}, {"text", text}}}});
    return diagnosticsFor(uri);
  }

  json change(const std::string& uri, const std::string& text, int version) {
    client.notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", version}}},
                                             {"contentChanges", {{{"text", text}}}}});
    return diagnosticsFor(uri);
  }

  json diagnosticsFor(const std::string& uri) {
    json published = client.notification("textDocument/publishDiagnostics");
    EXPECT_EQ(published["params"]["uri"], uri);
    return published["params"];
  }

  json ask(std::string_view method, const std::string& uri, int line, int character) {
    client.request(++lastId_, method, textDocumentPosition(uri, line, character));
    return client.response(lastId_);
  }

  json ask(std::string_view method, json params) {
    client.request(++lastId_, method, std::move(params));
    return client.response(lastId_);
  }

  LspClient client{SOLVANE_VARNO_PATH};
  json initializeResult;

 private:
  int lastId_ = 100;
};

TEST_F(LspSession, FollowsTheLifecycleFromInitializeToExit) {
  client.request(1, "textDocument/hover", textDocumentPosition(documentUri("a.varno"), 0, 0));
  EXPECT_EQ(client.response(1)["error"]["code"], -32002);  // not initialized yet

  initialize();
  const json& capabilities = initializeResult["result"]["capabilities"];
  EXPECT_EQ(capabilities["positionEncoding"], "utf-16");
  EXPECT_EQ(capabilities["textDocumentSync"]["change"], 2);  // each change as its edits
  EXPECT_EQ(capabilities["textDocumentSync"]["openClose"], true);
  for (const char* provider : {"hoverProvider", "definitionProvider", "documentSymbolProvider"}) {
    EXPECT_EQ(capabilities[provider], true) << provider;
  }
  EXPECT_TRUE(capabilities["completionProvider"].is_object());
  EXPECT_EQ(initializeResult["result"]["serverInfo"]["name"], "varno");

  client.request(2, "initialize");
  EXPECT_EQ(client.response(2)["error"]["code"], -32600);

  // An unknown notification goes unanswered; an unknown request gets an error
  // that names it.
  client.notify("workspace/didChangeWatchedFiles");
  client.request(3, "workspace/executeCommand");
  const json unknown = client.response(3);
  EXPECT_EQ(unknown["error"]["code"], -32601);
  EXPECT_NE(unknown["error"]["message"].get<std::string>().find("'workspace/executeCommand'"),
            std::string::npos);

  client.request(4, "shutdown");
  const json shutdown = client.response(4);
  EXPECT_TRUE(shutdown.contains("result"));
  EXPECT_TRUE(shutdown["result"].is_null());
  client.request(5, "textDocument/hover", textDocumentPosition(documentUri("a.varno"), 0, 0));
  EXPECT_EQ(client.response(5)["error"]["code"], -32600);
  client.notify("exit");
  EXPECT_EQ(client.finish(), 0);
}

TEST(LspCommand, TakesOnlyItsOptions) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"lsp", "--help"}, 0, "Usage: varno lsp\n", ""},
      {{"lsp", "--version"}, 0, "varno " SOLVANE_VERSION "\n", ""},
      // The end of the input, before any message: the server was not shut down.
      {{"lsp", "--stdio"}, 1, "", ""},
      {{"lsp", "file.varno"},
       2,
       "",
       "varno: error: unexpected argument 'file.varno'\nTry 'varno lsp --help'.\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult result = runProcess(SOLVANE_VARNO_PATH, c.args);
    EXPECT_EQ(result.status, c.status) << c.args.back();
    EXPECT_EQ(result.out.substr(0, c.out.size()), c.out) << c.args.back();
    EXPECT_EQ(result.err, c.err) << c.args.back();
  }
}

TEST(LspExit, WithoutShutdownOrAtTheEndOfItsInputTheServerEndsWithStatusOne) {
  LspClient exiting(SOLVANE_VARNO_PATH);
  exiting.notify("exit");
  EXPECT_EQ(exiting.finish(), 1);

  LspClient abandoned(SOLVANE_VARNO_PATH);
  abandoned.request(1, "initialize");
  EXPECT_TRUE(abandoned.response(1).contains("result"));
  EXPECT_EQ(abandoned.finish(), 1);
}

// Each damaged message is answered with its error, and the message after it is
// answered as if nothing had happened.
TEST_F(LspSession, AnswersDamagedMessagesAndGoesOn) {
  initialize();
  struct Damage {
    std::string bytes;
    int code;
  };
  const auto framed = [](std::string_view body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
  };
  const std::vector<Damage> damages = {
      {framed("{\"id\": 1,"), -32700},  // not JSON
      {framed("[1,2,3]"), -32600},      // not an object
      {framed("42"), -32600},
      {framed("{\"jsonrpc\":\"2.0\",\"id\":7}"), -32600},                      // no method
      {framed("{\"jsonrpc\":\"2.0\",\"id\":{},\"method\":\"x\"}"), -32600},    // a bad id
      {framed("{\"jsonrpc\":\"2.0\",\"id\":8,\"method\":5}"), -32600},         // a bad method
      {framed("{\"jsonrpc\":\"2.0\",\"id\":9,\"method\":\"\xff\"}"), -32700},  // not UTF-8
      {"Content-Type: text/plain\r\n\r\n{}", -32700},                          // no length
      {"Content-Length: twelve\r\n\r\n", -32700},                              // no number
      {"Content-Length: 5\r\nContent-Length: 5\r\n\r\n", -32700},
      {"garbage before the header", -32700},  // no header at all
      {"Content-Length: 2\n\n{}", -32700},    // lines ended by a bare LF
      {"Content-Length: 2\r\r{}", -32700},    // or by a bare CR
  };
  int id = 10;
  for (const Damage& damage : damages) {
    client.sendBytes(damage.bytes);
    client.request(++id, "textDocument/documentSymbol", {{"textDocument", {{"uri", "x"}}}});
    const json error = client.next().value_or(json());
    EXPECT_EQ(error["error"]["code"], damage.code) << damage.bytes;
    EXPECT_FALSE(error["error"].value("message", "").empty()) << damage.bytes;
    // The request right after the damage is answered for itself: "x" is not open.
    const json answer = client.next().value_or(json());
    EXPECT_EQ(answer["id"], id) << damage.bytes;
    EXPECT_EQ(answer["error"]["code"], -32602) << damage.bytes;
  }

  // A run of junk gets one error, however many headers' names it repeats.
  std::string junk;
  while (junk.size() < (8u << 20)) junk += "Content-Length";
  client.sendBytes(junk + "\r\n\r\n");
  client.request(++id, "textDocument/documentSymbol", {{"textDocument", {{"uri", "x"}}}});
  EXPECT_EQ(client.next().value_or(json())["error"]["code"], -32700);
  EXPECT_EQ(client.next().value_or(json())["id"], id);

  // Parameters of the wrong shape are refused with the request's own id.
  const std::string uri = documentUri("shapes.varno");
  open(uri, kTavern);
  for (const json& params :
       {json::object(), json{{"textDocument", {{"uri", uri}}}},
        json{{"textDocument", {{"uri", uri}}}, {"position", "3:4"}},
        json{{"textDocument", {{"uri", 7}}}, {"position", {{"line", 0}}}},
        json{{"textDocument", {{"uri", uri}}}, {"position", {{"line", 1.5}, {"character", 0}}}}}) {
    const json answer = ask("textDocument/hover", params);
    EXPECT_EQ(answer["error"]["code"], -32602) << params;
  }

  // A response from the client to a request of the server's needs no answer.
  client.send({{"jsonrpc", "2.0"}, {"id", 99}, {"result", nullptr}});
  EXPECT_EQ(ask("shutdown", json::object())["result"], nullptr);
}

// A client that cuts a string inside a surrogate pair sends half of it: the
// change is applied, with the replacement character for the half.
TEST_F(LspSession, AppliesAChangeWithALoneSurrogate) {
  initialize();
  const std::string uri = documentUri("surrogate.varno");
  open(uri, "$FUNC f() {} f;\n");
  const std::string change =
      R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" +
      uri +
      R"(","version":2},"contentChanges":[{"text":"$PUBLIC $FUNC g() { $SAY(\"\ud83d\"); } g;\n"}]}})";
  client.sendBytes("Content-Length: " + std::to_string(change.size()) + "\r\n\r\n" + change);
  const json published = diagnosticsFor(uri);
  EXPECT_EQ(published["version"], 2);
  EXPECT_EQ(published["diagnostics"], json::array());
  const json symbols = ask("textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}});
  EXPECT_EQ(symbols["result"][0]["name"], "g");
}

TEST_F(LspSession, DropsChangesThatComeOutOfOrder) {
  initialize();
  const std::string uri = documentUri("order.varno");
  const std::string broken = "$FUNC f() { nothing(); } f;\n";
  const std::string fixed = "$PUBLIC $FUNC f() { $SAY(\"a\"); } f;\n";

  // A change before the document is open, and an older version after it is,
  // are dropped: no diagnostics come for them, and the text stays as it was.
  client.notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 1}}},
                                           {"contentChanges", {{{"text", fixed}}}}});
  EXPECT_EQ(ask("textDocument/hover", uri, 0, 13)["error"]["code"], -32602);  // not open
  EXPECT_EQ(open(uri, broken, 5)["diagnostics"].size(), 1u);
  client.notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 4}}},
                                           {"contentChanges", {{{"text", fixed}}}}});
  EXPECT_TRUE(ask("textDocument/hover", uri, 0, 14)["result"].is_null());  // still "nothing"

  const json diagnostics = change(uri, fixed, 6);
  EXPECT_EQ(diagnostics["version"], 6);
  EXPECT_TRUE(diagnostics["diagnostics"].empty());

  // Closing clears the document's diagnostics.
  client.notify("textDocument/didClose", {{"textDocument", {{"uri", uri}}}});
  EXPECT_TRUE(diagnosticsFor(uri)["diagnostics"].empty());
}

struct DiagnosticCase {
  const char* name;
  std::string text;
  std::string message;
  json range;
  std::vector<std::pair<std::string, json>> notes;  // each at its own range
};

TEST_F(LspSession, ReportsTheErrorAtItsTokenAndClearsItOnceTheTextCompiles) {
  initialize();
  const std::pair<std::string, json> inF = {"in function `f`", range(0, 6, 7)};
  const std::vector<DiagnosticCase> cases = {
      // "é" is one UTF-16 unit in two bytes, the emoji two units in four bytes.
      {"utf16.varno",
       "$FUNC f() {\n  $SAY(\"é😀\"); nothing();\n} f;\n",
       "Undefined name 'nothing' at start of statement",
       range(1, 15, 22),
       {inF}},
      {"crlf.varno",
       "$FUNC f() {\r\n  $SAY(\"a\");\r\n  nothing();\r\n} f;\r\n",
       "Undefined name 'nothing' at start of statement",
       range(2, 2, 9),
       {inF}},
      // The compiler's lines end at "\n" alone; the protocol's also at a lone "\r".
      {"cr.varno",
       "$FUNC f() {\r  nothing();\r} f;\r",
       "Undefined name 'nothing' at start of statement",
       range(1, 2, 9),
       {inF}},
      // An error found at the end of the source stands at the end of its last
      // token, never past the end of the document.
      {"end.varno",
       "$FUNC f() {\n  $SAY(\"a\");\n",
       "Statement starts badly: '': the block opened at 1:11 is not closed",
       range(1, 12, 12),
       {inF}},
      {"global.varno",
       "$SAY(\"a\");\n",
       "Illegal statement at global level: found '$SAY'",
       range(0, 0, 4),
       {}},
      // A missing ";" stands just past the token before it.
      {"semicolon.varno",
       "$FUNC f() {\n  $SAY(\"a\")\n} f;\n",
       "Expected semi-colon at end of statement: '$SAY': the ';' is missing at the end of line 2",
       range(1, 11, 11),
       {inF}},
  };
  for (const DiagnosticCase& c : cases) {
    const std::string uri = documentUri(c.name);
    const json published = open(uri, c.text);
    EXPECT_EQ(published["version"], 1) << c.name;
    ASSERT_EQ(published["diagnostics"].size(), 1u) << c.name;
    const json& diagnostic = published["diagnostics"][0];
    EXPECT_EQ(diagnostic["message"], c.message) << c.name;
    EXPECT_EQ(diagnostic["range"], c.range) << c.name;
    EXPECT_EQ(diagnostic["severity"], 1) << c.name;
    std::vector<std::pair<std::string, json>> notes;
    for (const json& related : diagnostic.value("relatedInformation", json::array())) {
      notes.emplace_back(related["message"], related["location"]["range"]);
      EXPECT_EQ(related["location"]["uri"], uri) << c.name;
    }
    EXPECT_EQ(notes, c.notes) << c.name;

    const json fixed = change(uri, "$PUBLIC $FUNC f() { $SAY(\"a\"); } f;\n", 2);
    EXPECT_EQ(fixed["version"], 2) << c.name;
    EXPECT_TRUE(fixed["diagnostics"].empty()) << c.name;
  }
}

TEST_F(LspSession, ReportsEveryBrokenDeclarationWithItsNotes) {
  initialize();
  const std::string uri = documentUri("three.varno");
  const json published = open(uri,
                              "$FUNC h();\n"
                              "$FUNC a() {\n  h();\n} a;\n"
                              "$FUNC b() {\n  $say(\"b\");\n} b;\n"
                              "$FUNC c() {\n  $SAY(\"c\" +);\n");
  const json& list = published["diagnostics"];
  ASSERT_EQ(list.size(), 3u);
  // The error that SolvaneCompile reports comes first, then the others in text order.
  EXPECT_EQ(list[0]["message"],
            "Undefined name '$say' at start of statement: did you mean '$SAY'?");
  EXPECT_EQ(list[0]["range"], range(5, 2, 6));
  EXPECT_EQ(list[1]["message"], "Function 'h' was called but never defined");
  EXPECT_EQ(list[1]["range"], range(2, 2, 3));
  EXPECT_EQ(list[1]["relatedInformation"][0]["location"]["range"], range(0, 6, 7));
  EXPECT_EQ(list[2]["message"], "Unrecognized syntax for a term in an expression: found ')'");
  EXPECT_EQ(list[2]["range"], range(8, 12, 13));
  EXPECT_EQ(list[2]["relatedInformation"][0]["message"], "in the arguments of `$SAY`");
  EXPECT_EQ(list[2]["relatedInformation"][0]["location"]["range"], range(8, 2, 6));
  EXPECT_EQ(list[2]["relatedInformation"][1]["location"]["range"], range(7, 6, 7));
}

struct HoverCase {
  int line;
  int character;
  std::string text;  // empty for no hover
  json range;
};

TEST_F(LspSession, HoverSaysWhatANameIsAndWhereItIsDeclared) {
  initialize();
  const std::string uri = documentUri("tavern.varno");
  ASSERT_TRUE(errorsIn(open(uri, kTavern)).empty());
  const std::vector<HoverCase> cases = {
      {6, 5, "```varno\n$SAY(String): String\n```\nSystem function, sub-op 7.", range(6, 4, 8)},
      // Right after a name, where a cursor stands once it is typed.
      {6, 8, "```varno\n$SAY(String): String\n```\nSystem function, sub-op 7.", range(6, 4, 8)},
      {8, 12, "```varno\n$GET_CHAR_NAME(String): String\n```\nSystem function, sub-op 29.",
       range(8, 10, 24)},
      {3, 16,
       "```varno\n$PUBLIC $FUNC tavern(drink = \"ale\")\n```\n"
       "Function, public: an entry point of the module, declared at line 4.",
       range(3, 14, 20)},
      {9, 8, "```varno\n$FUNC tavern@order(what)\n```\nFunction, not public, declared at line 6.",
       range(9, 2, 14)},
      {7, 5, "```varno\n$FUNC tavern@order(what)\n```\nFunction, not public, declared at line 6.",
       range(7, 4, 9)},
      {10, 3,
       "```varno\n$FUNC greet(who, mood);\n```\n"
       "Prototype, not public, declared at line 2, defined at line 14.",
       range(10, 2, 7)},
      {9, 16, "```varno\ndrink = \"ale\"\n```\nParameter 1 of `tavern`, declared at line 4.",
       range(9, 15, 20)},
      {14, 43, "```varno\nmood\n```\nParameter 2 of `greet`, declared at line 14.",
       range(14, 41, 45)},
      {6, 36, "```varno\n$VAR guest\n```\nLocal variable of `tavern`, declared at line 5.",
       range(6, 35, 40)},
      {6, 11, "", nullptr},  // inside a string
      {2, 0, "", nullptr},   // an empty line
  };
  for (const HoverCase& c : cases) {
    const json answer = ask("textDocument/hover", uri, c.line, c.character);
    const std::string where = std::to_string(c.line) + ":" + std::to_string(c.character);
    if (c.text.empty()) {
      EXPECT_TRUE(answer["result"].is_null()) << where << " " << answer;
      continue;
    }
    EXPECT_EQ(answer["result"]["contents"]["kind"], "markdown") << where;
    EXPECT_EQ(answer["result"]["contents"]["value"], c.text) << where;
    EXPECT_EQ(answer["result"]["range"], c.range) << where;
  }
}

struct DefinitionCase {
  int line;
  int character;
  json range;  // null where there is no definition in the text
};

TEST_F(LspSession, DefinitionGoesToWhereTheNameIsDeclared) {
  initialize();
  const std::string uri = documentUri("tavern.varno");
  ASSERT_TRUE(errorsIn(open(uri, kTavern)).empty());
  const std::vector<DefinitionCase> cases = {
      {9, 8, range(5, 8, 13)},      // tavern@order, a nested function by its qualified name
      {7, 6, range(5, 8, 13)},      // its ending name
      {10, 3, range(13, 6, 11)},    // greet, called through its prototype: the body
      {1, 8, range(13, 6, 11)},     // the prototype itself
      {9, 17, range(3, 21, 26)},    // drink, a parameter
      {6, 36, range(4, 7, 12)},     // guest, a local of the enclosing function
      {14, 20, range(13, 12, 15)},  // who
      {6, 5, nullptr},              // $SAY, a system function
  };
  for (const DefinitionCase& c : cases) {
    const json answer = ask("textDocument/definition", uri, c.line, c.character);
    const std::string where = std::to_string(c.line) + ":" + std::to_string(c.character);
    if (c.range.is_null()) {
      EXPECT_TRUE(answer["result"].is_null()) << where << " " << answer;
      continue;
    }
    EXPECT_EQ(answer["result"]["uri"], uri) << where;
    EXPECT_EQ(answer["result"]["range"], c.range) << where;
  }
}

// The labels, each with its detail, of the items of a group: 0 the names in
// scope, 1 the keywords, 2 the system functions.
std::map<std::string, std::string> itemsOf(const json& list, char group, const json& replaced) {
  std::map<std::string, std::string> items;
  for (const json& item : list["items"]) {
    if (item["sortText"].get<std::string>().front() != group) continue;
    EXPECT_EQ(item["textEdit"]["range"], replaced) << item;
    EXPECT_EQ(item["textEdit"]["newText"], item["label"]) << item;
    items[item["label"]] = item.value("detail", "");
  }
  return items;
}

TEST_F(LspSession, CompletionOffersTheNamesInScopeTheKeywordsAndTheSystemFunctions) {
  initialize();
  const std::string uri = documentUri("tavern.varno");
  ASSERT_TRUE(errorsIn(open(uri, kTavern)).empty());

  // Inside order, after "$S": its parameter, the enclosing function's local and
  // parameter, the functions declared before; not greet's parameters.
  const json inOrder = ask("textDocument/completion", uri, 6, 6)["result"];
  const json replaced = range(6, 4, 6);
  EXPECT_EQ(itemsOf(inOrder, '0', replaced),
            (std::map<std::string, std::string>{
                {"what", "parameter of tavern@order"},
                {"guest", "local of tavern"},
                {"drink", "parameter of tavern"},
                {"order", "$FUNC tavern@order(what)"},
                {"tavern", "$PUBLIC $FUNC tavern(drink = \"ale\")"},
                {"greet", "$FUNC greet(who, mood)"},
            }));
  const auto keywords = itemsOf(inOrder, '1', replaced);
  EXPECT_EQ(keywords.size(), 18u);
  for (const char* keyword : {"$WHILE", "$ENDSWITCH", "$GCASE", "true", "#PUBLIC"}) {
    EXPECT_EQ(keywords.count(keyword), 1u) << keyword;
  }
  const auto system = itemsOf(inOrder, '2', replaced);
  EXPECT_EQ(system.size(), 303u);
  EXPECT_EQ(system.at("$SAY"), "$SAY(String): String");
  EXPECT_EQ(system.at("$GET_CHAR_NAME"), "$GET_CHAR_NAME(String): String");
  const std::set<std::string> variables = {"what", "guest", "drink"};
  for (const json& item : inOrder["items"]) {
    const char group = item["sortText"].get<std::string>().front();
    const int kind = group == '1' ? 14 : variables.count(item["label"]) != 0 ? 6 : 3;
    EXPECT_EQ(item["kind"], kind) << item;
  }

  // In greet's body, tavern's names are out of scope.
  const auto inGreet =
      itemsOf(ask("textDocument/completion", uri, 14, 2)["result"], '0', range(14, 2, 2));
  EXPECT_EQ(inGreet.count("who"), 1u);
  EXPECT_EQ(inGreet.count("guest"), 0u);
  EXPECT_EQ(inGreet.count("order"), 0u);

  // After "tavern@", the names declared in tavern, qualified.
  const json qualified = ask("textDocument/completion", uri, 9, 9)["result"];
  EXPECT_EQ(itemsOf(qualified, '0', range(9, 2, 9)),
            (std::map<std::string, std::string>{
                {"tavern@order", "$FUNC tavern@order(what)"},
                {"tavern@drink", "parameter of tavern"},
                {"tavern@guest", "local of tavern"},
            }));
  EXPECT_EQ(qualified["items"].size(), 3u);
}

json symbol(const std::string& name, const std::string& detail, json range, json selection,
            json children = json::array()) {
  return {{"name", name},
          {"detail", detail},
          {"kind", 12},
          {"range", range},
          {"selectionRange", selection},
          {"children", children}};
}

json tavernSymbols() {
  return {symbol("greet", "prototype (who, mood)", range(1, 0, 11), range(1, 6, 11)),
          symbol("tavern", "$PUBLIC (drink = \"ale\")", range(3, 0, 11, 8), range(3, 14, 20),
                 json::array({symbol("order", "(what)", range(5, 2, 7, 9), range(5, 8, 13))})),
          symbol("greet", "(who, mood)", range(13, 0, 15, 7), range(13, 6, 11))};
}

TEST_F(LspSession, SymbolsAreTheFunctionsWithNestedOnesUnderTheirParents) {
  initialize();
  const std::string uri = documentUri("tavern.varno");
  ASSERT_TRUE(errorsIn(open(uri, kTavern)).empty());
  EXPECT_EQ(ask("textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}})["result"],
            tavernSymbols());
}

// The typo leaves "wha" undefined at line 6: what comes before it is answered
// from what was compiled of the text, what comes after it from the text that
// compiled last, shifted by the byte that the typo took away.
TEST_F(LspSession, WhileTheTextDoesNotCompileAnswersFromBeforeTheErrorAndFromTheLastText) {
  initialize();
  const std::string uri = documentUri("tavern.varno");
  ASSERT_TRUE(errorsIn(open(uri, kTavern)).empty());
  std::string typo = kTavern;
  typo.replace(typo.find("+ what +"), 8, "+ wha +");
  const json broken = change(uri, typo, 2)["diagnostics"];
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_EQ(broken[0]["message"],
            "Undefined symbol in expression term: 'wha'; did you mean 'what'?");
  EXPECT_EQ(broken[0]["range"], range(6, 18, 21));

  EXPECT_EQ(ask("textDocument/hover", uri, 5, 15)["result"]["contents"]["value"],
            "```varno\nwhat\n```\nParameter 1 of `tavern@order`, declared at line 6.");
  EXPECT_EQ(ask("textDocument/hover", uri, 10, 3)["result"]["contents"]["value"],
            "```varno\n$FUNC greet(who, mood);\n```\n"
            "Prototype, not public, declared at line 2, defined at line 14.");
  EXPECT_EQ(ask("textDocument/hover", uri, 14, 20)["result"]["range"], range(14, 19, 22));
  EXPECT_EQ(ask("textDocument/definition", uri, 10, 3)["result"]["range"], range(13, 6, 11));
  EXPECT_EQ(ask("textDocument/definition", uri, 9, 8)["result"]["range"], range(5, 8, 13));
  const auto inOrder =
      itemsOf(ask("textDocument/completion", uri, 6, 18)["result"], '0', range(6, 18, 18));
  EXPECT_EQ(inOrder.count("what"), 1u);
  EXPECT_EQ(inOrder.count("guest"), 1u);
  EXPECT_EQ(ask("textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}})["result"],
            tavernSymbols());

  EXPECT_TRUE(errorsIn(change(uri, kTavern, 3)).empty());
}

}  // namespace
}  // namespace solvane::test

namespace solvane::test {
namespace {

// Warnings come with the severity Warning and their names as codes, and each
// has a code action that silences it, besides the fix of the obvious ones.
TEST_F(LspSession, ReportsWarningsAndFixesThem) {
  initialize();
  EXPECT_EQ(initializeResult["result"]["capabilities"]["codeActionProvider"]["codeActionKinds"],
            json::array({"quickfix"}));
  const std::string uri = documentUri("warned.varno");
  const json published =
      open(uri, "$PUBLIC $FUNC f(a) {\n  $IF (a < 10) {};\n  $RETURN;\n  $SAY(a);\n} f;\n");
  ASSERT_EQ(published["diagnostics"].size(), 2u);
  const json& compare = published["diagnostics"][0];
  EXPECT_EQ(compare["severity"], 2);
  EXPECT_EQ(compare["code"], "string-compare");
  EXPECT_EQ(compare["range"], range(1, 9, 10));
  EXPECT_EQ(published["diagnostics"][1]["code"], "unreachable");
  EXPECT_EQ(published["diagnostics"][1]["range"], range(3, 2, 6));

  const auto actionsAt = [&](int line, int character) {
    return ask("textDocument/codeAction",
               {{"textDocument", {{"uri", uri}}},
                {"range", range(line, character, character)},
                {"context", {{"diagnostics", json::array()}}}})["result"];
  };
  const auto editOf = [&uri](const json& action) { return action["edit"]["changes"][uri][0]; };
  const json atCompare = actionsAt(1, 9);
  ASSERT_EQ(atCompare.size(), 2u);
  EXPECT_EQ(atCompare[0]["title"], "Compare as numbers with '<#'");
  EXPECT_EQ(editOf(atCompare[0]), (json{{"range", range(1, 9, 10)}, {"newText", "<#"}}));
  EXPECT_EQ(editOf(atCompare[1]),
            (json{{"range", range(1, 0, 0)}, {"newText", "  // varno-ignore string-compare\n"}}));
  const json atStatement = actionsAt(3, 4);
  ASSERT_EQ(atStatement.size(), 2u);
  EXPECT_EQ(editOf(atStatement[0]), (json{{"range", range(3, 2, 10)}, {"newText", ""}}));
  EXPECT_TRUE(actionsAt(0, 3).empty());
}

}  // namespace
}  // namespace solvane::test
