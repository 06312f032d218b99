// The server at the limits of its input: documents of megabytes, a line of a
// megabyte, changes that come faster than they compile, and memory that runs
// out. Each ends as a serious tool ends it: answered, and the server goes on.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "lsp/server.h"
#include "lsp_client.h"
#include "varno/compile_source.h"

namespace solvane::test {
namespace {

using nlohmann::json;

#ifdef SOLVANE_SANITIZED
constexpr bool kSanitized = true;  // the sanitizers reserve more address space than any limit
#else
constexpr bool kSanitized = false;
#endif

constexpr std::string_view kOutOfMemory = "Cannot allocate memory";

// A name with a number: "f12".
std::string numbered(std::string_view prefix, std::size_t n) {
  std::string name(prefix);
  name += std::to_string(n);
  return name;
}

// A function of the shape that the big documents repeat.
std::string function(int n) {
  const std::string name = numbered("f", static_cast<std::size_t>(n));
  return "$PUBLIC $FUNC " + name + "(a, b) { $VAR x; x = a + b + \"k" + std::to_string(n) +
         "\"; $SAY(x); } " + name + ";\n";
}

// Functions up to at least `size` bytes.
std::string functions(std::size_t size) {
  std::string text;
  for (int n = 0; text.size() < size; ++n) text += function(n);
  return text;
}

void initialize(LspClient& client) {
  client.request(0, "initialize", {{"capabilities", json::object()}});
  client.response(0);
  client.notify("initialized");
}

void open(LspClient& client, const std::string& uri, const std::string& text, int version = 1) {
  client.notify("textDocument/didOpen",
                {{"textDocument",
                  {{"uri", uri}, {"languageId", "varno"}, {"version", version}, {"text", text}}}});
}

json symbolsRequest(const std::string& uri) {
  return {{"textDocument", {{"uri", uri}}}};
}

bool isOutOfMemory(const json& message) {
  if (message.contains("error")) return message["error"].value("message", "") == kOutOfMemory;
  const json& list = message["params"]["diagnostics"];
  return list.size() == 1 && list[0]["message"] == kOutOfMemory;
}

// After whatever ran out, a small document is opened and asked about, and the
// server is shut down as usual.
void expectTheServerGoesOn(LspClient& client, const std::string& where) {
  const std::string uri = documentUri("small.varno");
  open(client, uri, "$FUNC g() { $SAY(\"x\"); } g;\n");
  client.request(90, "textDocument/documentSymbol", symbolsRequest(uri));
  const json symbols = client.response(90);
  ASSERT_TRUE(symbols.contains("result")) << where << symbols;
  EXPECT_EQ(symbols["result"].size(), 1u) << where;
  client.request(91, "shutdown");
  EXPECT_TRUE(client.response(91).contains("result")) << where;
  client.notify("exit");
  EXPECT_EQ(client.finish(), 0) << where;
}

// Under address spaces from too small to compile a megabyte of functions to
// enough for them and their symbols, every step that runs out ends in
// "Cannot allocate memory": the opening in its diagnostics, documentSymbol in
// its error answer. Both happen somewhere in the sweep.
TEST(LspLimits, RunningOutOfMemoryEndsOneStepAndTheServerGoesOn) {
  if (kSanitized) GTEST_SKIP() << "a memory limit cannot work under the sanitizers";
  const std::string text = functions(1 << 20);
  const std::string uri = documentUri("big.varno");
  bool openRanOut = false;
  bool symbolsRanOut = false;
  for (const uint64_t mebibytes : {24, 28, 32, 40, 48, 56, 64, 72, 80, 96}) {
    const std::string where = std::to_string(mebibytes) + " MiB: ";
    LspClient client(SOLVANE_VARNO_PATH, mebibytes << 20);
    initialize(client);
    open(client, uri, text);
    const json opened = client.next().value_or(json());
    ASSERT_TRUE(opened.contains("params") || opened.contains("error")) << where << opened;
    openRanOut = openRanOut || isOutOfMemory(opened);
    client.request(1, "textDocument/documentSymbol", symbolsRequest(uri));
    const json symbols = client.response(1);
    if (symbols.contains("error") && symbols["error"]["code"] == -32603) {
      EXPECT_EQ(symbols["error"]["message"], kOutOfMemory) << where;
      symbolsRanOut = true;
    }
    expectTheServerGoesOn(client, where);
  }
  EXPECT_TRUE(openRanOut);
  EXPECT_TRUE(symbolsRanOut);
}

// A message of 20 MB under an address space of 100 MB runs out while it is read
// and parsed, before any handler: its error answer has no id to give.
TEST(LspLimits, AMessageTooBigToReadIsAnsweredAndTheServerGoesOn) {
  if (kSanitized) GTEST_SKIP() << "a memory limit cannot work under the sanitizers";
  LspClient client(SOLVANE_VARNO_PATH, 100 << 20);
  initialize(client);
  open(client, documentUri("big.varno"), functions(20 << 20));
  EXPECT_TRUE(isOutOfMemory(client.next().value_or(json()))) << "no answer";
  expectTheServerGoesOn(client, "20 MB: ");
}

// A megabyte on one line: each function's range is its place on the line, in
// UTF-16 units, worked out from the lengths of the functions before it.
TEST(LspLimits, TheSymbolsOfAMegabyteOnOneLineStandWhereTheirFunctionsDo) {
  std::string text;
  std::vector<std::size_t> starts;
  for (int n = 0; text.size() < (1 << 20); ++n) {
    starts.push_back(text.size());
    const std::string name = numbered("g", static_cast<std::size_t>(n));
    text += "$FUNC " + name + "(a) { $SAY(a); } " + name + "; ";
  }
  LspClient client(SOLVANE_VARNO_PATH);
  initialize(client);
  const std::string uri = documentUri("line.varno");
  open(client, uri, text);
  // The functions are never called, so only warnings may stand.
  const json published = client.notification("textDocument/publishDiagnostics");
  for (const json& diagnostic : published["params"]["diagnostics"]) {
    ASSERT_NE(diagnostic["severity"], 1) << diagnostic.dump();
  }
  client.request(1, "textDocument/documentSymbol", symbolsRequest(uri));
  const json symbols = client.response(1)["result"];
  ASSERT_EQ(symbols.size(), starts.size());
  for (const std::size_t n : {std::size_t{0}, starts.size() / 2, starts.size() - 1}) {
    const std::string name = numbered("g", static_cast<std::size_t>(n));
    const int64_t start = static_cast<int64_t>(starts[n]);
    const int64_t end =
        start + static_cast<int64_t>(("$FUNC " + name + "(a) { $SAY(a); } " + name).size());
    EXPECT_EQ(symbols[n]["name"], name);
    EXPECT_EQ(symbols[n]["range"]["start"], (json{{"line", 0}, {"character", start}}));
    EXPECT_EQ(symbols[n]["range"]["end"], (json{{"line", 0}, {"character", end}}));
    EXPECT_EQ(symbols[n]["selectionRange"]["start"]["character"], start + 6);
  }
}

// A change of thousands of edits to a megabyte, as an editor sends a search and
// replace over the whole text: each function's first parameter renamed, from
// the first line down, and the last function removed, ranges of lines that
// the edits before have moved.
TEST(LspLimits, AChangeOfThousandsOfEditsToAMegabyteIsApplied) {
  LspClient client(SOLVANE_VARNO_PATH);
  initialize(client);
  const std::string uri = documentUri("edits.varno");
  std::string text;
  int count = 0;
  for (; text.size() < (1 << 20); ++count) text += function(count);
  open(client, uri, text);
  client.notification("textDocument/publishDiagnostics");
  json edits = json::array();
  // "$PUBLIC $FUNC fN(" is 16 characters and the digits of N.
  for (int n = 0; n < count - 1; n += 5) {
    const int at = 16 + static_cast<int>(std::to_string(n).size());
    edits.push_back({{"range",
                      {{"start", {{"line", n}, {"character", at}}},
                       {"end", {{"line", n}, {"character", at + 1}}}}},
                     {"text", "q"}});
  }
  edits.push_back({{"range",
                    {{"start", {{"line", count - 1}, {"character", 0}}},
                     {"end", {{"line", count}, {"character", 0}}}}},
                   {"text", ""}});
  client.notify("textDocument/didChange",
                {{"textDocument", {{"uri", uri}, {"version", 2}}}, {"contentChanges", edits}});
  // "a" is renamed in the signature only, so the body's "a" is now undefined,
  // in every fifth function: the server reports the first 20 of them.
  const json published = client.notification("textDocument/publishDiagnostics")["params"];
  EXPECT_EQ(published["version"], 2);
  ASSERT_EQ(published["diagnostics"].size(), 20u);
  EXPECT_EQ(published["diagnostics"][0]["range"]["start"]["line"], 0);
  client.request(1, "textDocument/documentSymbol", symbolsRequest(uri));
  const json symbols = client.response(1)["result"];
  ASSERT_FALSE(symbols.empty());
  EXPECT_TRUE(symbols[0]["detail"].get<std::string>().ends_with("(q, b)")) << symbols[0];
}

// A field of the server's /proc status, in kibibytes.
uint64_t statusKib(const LspClient& client, std::string_view field) {
  std::ifstream status("/proc/" + std::to_string(client.pid()) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field)) return std::stoull(line.substr(field.size() + 1));
  }
  ADD_FAILURE() << "no " << field << " in the server's status";
  return 0;
}

// Once its documents are closed, the server holds about what it held before the
// first was opened: what the analyses of megabytes of text took goes back to the
// system.
TEST(LspLimits, ClosingTheDocumentsGivesTheirMemoryBack) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' allocator holds freed memory in quarantine";
  LspClient client(SOLVANE_VARNO_PATH);
  initialize(client);
  const uint64_t before = statusKib(client, "VmRSS");
  const std::string uri = documentUri("closed.varno");
  const std::string text = functions(6 << 20);
  open(client, uri, text);
  client.notification("textDocument/publishDiagnostics");
  client.notify("textDocument/didChange",
                {{"textDocument", {{"uri", uri}, {"version", 2}}},
                 {"contentChanges", {{{"text", text + "nothing();\n"}}}}});
  client.notification("textDocument/publishDiagnostics");
  client.notify("textDocument/didClose", {{"textDocument", {{"uri", uri}}}});
  client.notification("textDocument/publishDiagnostics");
  EXPECT_LE(statusKib(client, "VmRSS"), before + (32 << 10));
}

// The server's peak stays within twelve times the open documents' total size
// and 64 MiB: two documents of a megabyte each, one edited so that it breaks
// near its end, which keeps the last analysis that compiled beside the new one.
TEST(LspLimits, ThePeakStaysWithinTheBoundOfTheOpenDocuments) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' shadow memory is resident too";
  LspClient client(SOLVANE_VARNO_PATH);
  initialize(client);
  const std::string text = functions(1 << 20);
  const std::string first = documentUri("peak-first.varno");
  const std::string second = documentUri("peak-second.varno");
  open(client, first, text);
  client.notification("textDocument/publishDiagnostics");
  open(client, second, text);
  client.notification("textDocument/publishDiagnostics");
  std::string broken = text;
  broken.insert(broken.size() - function(0).size(), "$FUNC (\n");
  client.notify("textDocument/didChange", {{"textDocument", {{"uri", second}, {"version", 2}}},
                                           {"contentChanges", {{{"text", broken}}}}});
  EXPECT_FALSE(
      client.notification("textDocument/publishDiagnostics")["params"]["diagnostics"].empty());
  const uint64_t totalKib = (text.size() + broken.size()) >> 10;
  EXPECT_LE(statusKib(client, "VmHWM"), 12 * totalKib + (64 << 10));
}

// A big document alone, opened: its compiler objects, its index and its text
// together stay within the bound. Sixteen megabytes, so that the index's share,
// which grows with the text, outweighs the 64 MiB that the server may take
// besides.
TEST(LspLimits, TheOpeningOfABigDocumentStaysWithinTheBound) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' shadow memory is resident too";
  LspClient client(SOLVANE_VARNO_PATH);
  initialize(client);
  const std::string text = functions(16 << 20);
  open(client, documentUri("big.varno"), text);
  client.notification("textDocument/publishDiagnostics");
  EXPECT_LE(statusKib(client, "VmHWM"), 12 * (text.size() >> 10) + (64 << 10));
}

// Full changes sent back to back: the diagnostics that come are for versions in
// order, the last for the last version, and a question after them is answered
// about the last text.
TEST(LspLimits, ChangesBackToBackEndInTheLastText) {
  LspClient client(SOLVANE_VARNO_PATH);
  initialize(client);
  const std::string uri = documentUri("changes.varno");
  const std::string text = functions(200 << 10);
  open(client, uri, text);
  constexpr int kChanges = 50;
  for (int version = 2; version <= kChanges + 1; ++version) {
    client.notify("textDocument/didChange",
                  {{"textDocument", {{"uri", uri}, {"version", version}}},
                   {"contentChanges", {{{"text", function(1000 + version) + text}}}}});
  }
  client.request(1, "textDocument/documentSymbol", symbolsRequest(uri));
  int64_t last = 0;
  for (;;) {
    const json message = client.next().value_or(json());
    ASSERT_FALSE(message.is_null()) << "no answer";
    if (message.value("method", "") != "textDocument/publishDiagnostics") {
      EXPECT_EQ(message["id"], 1);
      EXPECT_EQ(message["result"][0]["name"], numbered("f", 1000 + kChanges + 1));
      break;
    }
    EXPECT_GT(message["params"]["version"].get<int64_t>(), last);
    last = message["params"]["version"].get<int64_t>();
  }
  EXPECT_EQ(last, kChanges + 1);
}

}  // namespace
}  // namespace solvane::test

namespace solvane::lsp {
namespace {

using nlohmann::json;

// With the input all there before the server reads it, the texts of a document
// that later ones replace are never compiled, and their diagnostics never sent:
// one compilation for the opening and every change after it, at the question
// that needs it; the other document's text is compiled once the input is read.
TEST(StagedTexts, ATextReplacedInTheInputIsNotCompiled) {
  auto framed = [](const json& message) {
    const std::string content = message.dump();
    return "Content-Length: " + std::to_string(content.size()) + "\r\n\r\n" + content;
  };
  auto didChange = [](const std::string& uri, int version, const std::string& text) {
    return json{{"jsonrpc", "2.0"},
                {"method", "textDocument/didChange"},
                {"params",
                 {{"textDocument", {{"uri", uri}, {"version", version}}},
                  {"contentChanges", {{{"text", text}}}}}}};
  };
  auto didOpen = [](const std::string& uri, const std::string& text) {
    return json{{"jsonrpc", "2.0"},
                {"method", "textDocument/didOpen"},
                {"params",
                 {{"textDocument",
                   {{"uri", uri}, {"languageId", "varno"}, {"version", 1}, {"text", text}}}}}};
  };
  std::string input = framed({{"jsonrpc", "2.0"}, {"id", 0}, {"method", "initialize"}});
  input += framed(didOpen("file:///a", "$FUNC a0() {} a0;\n"));
  input += framed(didOpen("file:///b", "$FUNC b0() {} b0;\n"));
  for (int version = 2; version <= 20; ++version) {
    input += framed(didChange("file:///a", version, "$FUNC a" + std::to_string(version) + "() {"));
    input += framed(didChange("file:///b", version, "$FUNC b" + std::to_string(version) + "() {"));
  }
  input += framed(didChange("file:///a", 21, "$FUNC a21() {} a21;\n"));
  input += framed({{"jsonrpc", "2.0"},
                   {"id", 1},
                   {"method", "textDocument/documentSymbol"},
                   {"params", {{"textDocument", {{"uri", "file:///a"}}}}}});

  std::vector<std::string> compiled;
  std::size_t at = 0;
  std::vector<json> output;
  serve(
      [&](char* buffer, std::size_t size) {
        const std::size_t given = std::min(size, input.size() - at);
        std::copy_n(input.data() + at, given, buffer);
        at += given;
        return given;
      },
      [&](std::string_view bytes) {
        if (!bytes.starts_with("Content-Length")) output.push_back(json::parse(bytes));
        return true;
      },
      {"test",
       [&](Compilation& compilation, std::string_view text) {
         compiled.emplace_back(text);
         return varno::compileSource(compilation, text);
       }},
      [&] { return at < input.size(); });

  EXPECT_EQ(compiled, (std::vector<std::string>{"$FUNC a21() {} a21;\n", "$FUNC b20() {"}));
  ASSERT_EQ(output.size(), 4u);
  EXPECT_EQ(output[1]["params"]["uri"], "file:///a");
  EXPECT_EQ(output[1]["params"]["version"], 21);
  EXPECT_EQ(output[2]["id"], 1);
  EXPECT_EQ(output[2]["result"][0]["name"], "a21");
  EXPECT_EQ(output[3]["params"]["uri"], "file:///b");
  EXPECT_EQ(output[3]["params"]["version"], 20);
}

}  // namespace
}  // namespace solvane::lsp
