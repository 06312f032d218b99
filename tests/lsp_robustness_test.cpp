// Ten thousand messages, random and damaged, with damaged script texts, sent to
// the server in one stream: it reads through all of them, answers every request
// that arrived whole exactly once, and ends when it is told to. Built with
// -DSOLVANE_SANITIZE=ON, the sanitizers watch every one of them for faults and
// leaks. Some texts make the compiler fail from inside its parser, through an
// exception or a fatal exit, as a fault of its own would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "lsp/server.h"
#include "platform/platform.h"
#include "varno/compile_source.h"

namespace solvane::lsp {
namespace {

using nlohmann::json;

// Each pass of the main loop uses its number as an id, so ids run from 1 to 10000; 0 and "last"
// are kept for the requests outside the loop.
constexpr int kMessages = 10000;
// Enters a text only as one of the fragments that damaged() inserts; JSON escapes it, so it
// reaches the compiler intact.
constexpr char kFaultMarker = '\x01';

// The compiler, failing at its first report in a text with the marker in it.
std::optional<Diagnostic> compileOrFail(Compilation& compilation, std::string_view text) {
  if (text.find(kFaultMarker) == std::string_view::npos) {
    return varno::compileSource(compilation, text);
  }
  // The parity of the length picks the failure, so the same text fails the same way each time it
  // is compiled: 120 bytes throw, 121 bytes take the fatal exit. A text that gives the compiler
  // nothing to report does not fail at all.
  if (text.size() % 2 == 0) {
    return varno::compileSource(compilation, text,
                                [](const char*) -> int { throw std::bad_alloc(); });
  }
  return varno::compileSource(compilation, text,
                              [](const char*) -> int { platform::fatalExit(1); });
}

std::string readExample(const char* name) {
  // Stream buffer iterators take every byte, whitespace included. A file that cannot be opened
  // yields an empty text, which the generator can still damage and send.
  std::ifstream in(std::string(SOLVANE_SOURCE_DIR) + "/examples/" + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// All randomness of the test comes from this one engine, so the order of calls decides the whole
// stream: one draw added or removed changes everything generated after it.
class Generator {
 public:
  Generator() {
    for (const char* name : {"tavern.varno", "quest.varno", "combat.varno", "library.varno"}) {
      texts_.push_back(readExample(name));
    }
    std::string nested;
    // Three hundred function headers, each opened inside the one before and none of them closed.
    for (int i = 0; i < 300; ++i) nested += "$FUNC f" + std::to_string(i) + "() {\n";
    texts_.push_back(nested);
    texts_.push_back("$FUNC f() { $SAY(" + std::string(3000, '(') + "\"x\"" +
                     std::string(3000, ')') + "); } f;\n");
    texts_.push_back("$FUNC long() { $SAY(\"" + std::string(5000, 'x') + "\"); } long;\n");
    // The length is given because a constructor taking only the pointer would stop at the zero
    // byte and keep just the six bytes of "$FUNC ".
    texts_.push_back(std::string("$FUNC \0nul() {} nul;\n", 21));
  }

  // Gives 0 to n - 1, and 0 for an empty range without drawing. A plain remainder gives the same
  // numbers with every standard library, which std::uniform_int_distribution does not promise.
  std::size_t below(std::size_t n) { return n == 0 ? 0 : engine_() % n; }
  bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }

  std::string text() { return texts_[below(texts_.size())]; }

  // A text damaged a few times over: bytes cut out, fragments of the language
  // put in, a stretch doubled, or the end cut off.
  std::string damaged(std::string text) {
    // The zero byte needs the count constructor, since a literal would give an empty string. A
    // later cut can split the multi-byte characters and leave invalid UTF-8, which dumped() has to
    // cope with.
    static const std::vector<std::string> fragments = {"$FUNC ",
                                                       "{",
                                                       "}",
                                                       "(",
                                                       ")",
                                                       ";",
                                                       "@",
                                                       "$SAY(",
                                                       "\"",
                                                       "\\",
                                                       "\n",
                                                       "\r",
                                                       "\t",
                                                       "$VAR x;",
                                                       "0x",
                                                       "=#",
                                                       "#PUBLIC",
                                                       "outer@inner",
                                                       "$IF (",
                                                       "é",
                                                       "😀",
                                                       "//",
                                                       "$SWITCH",
                                                       ":",
                                                       "$GCASE",
                                                       "$Myself()",
                                                       std::string(1, '\0'),
                                                       std::string(1, kFaultMarker),
                                                       "$RETURN",
                                                       ",",
                                                       "-#",
                                                       "$PUBLIC"};
    // One to four edits; the count is drawn once, while the position is drawn anew from the
    // current length, because each edit changes it.
    for (std::size_t edits = 1 + below(4); edits > 0; --edits) {
      // The end itself is a possible position. Anything beyond it would make erase, insert and
      // substr throw.
      const std::size_t at = below(text.size() + 1);
      switch (below(5)) {
        case 0:
          text.erase(at, below(40));
          break;
        case 1:
        case 2:
          text.insert(at, fragments[below(fragments.size())]);
          break;
        case 3:
          // substr makes a copy first, so the text is not inserted into itself while it moves.
          // Near the end the copy is simply shorter.
          text.insert(at, text.substr(at, below(200)));
          break;
        default:
          // Truncation happens in one of five cases and then one time in five, so about 4% of
          // edits. Changes build on earlier damaged texts, and frequent truncation would soon
          // leave them nearly empty.
          if (chance(20)) text.resize(at);
          break;
      }
    }
    return text;
  }

  json position(const std::string& text) {
    if (chance(5)) return {{"line", 1000000000000LL}, {"character", -7}};
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    // Lines run from one before the text to two past its last: with 10 line breaks the last line
    // is 10 and the draw gives -1 to 12. The cast comes before the subtraction, since an unsigned
    // 0 - 1 would wrap to a huge number.
    return {{"line", static_cast<int64_t>(below(lines + 4)) - 1},
            {"character", static_cast<int64_t>(below(60)) - 1}};
  }

  std::string anyBytes(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>(below(256));
    return bytes;
  }

 private:
  // A fixed seed, so a failing run can be repeated exactly.
  std::mt19937 engine_{20240611};
  std::vector<std::string> texts_;
};

std::string framed(std::string_view content) {
  return "Content-Length: " + std::to_string(content.size()) + "\r\n\r\n" + std::string(content);
}

std::string dumped(const json& message) {
  // Damaged texts may hold invalid UTF-8, on which dump() throws by default; here such bytes
  // become the replacement character.
  return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The stream, and the ids of the requests in it that arrive whole.
struct Stream {
  std::string bytes;
  // Counts answers due per id. Numbers in json compare by value, so an id stored as a signed int
  // equals the unsigned one parsed from the output, and numeric and string ids can share the map.
  std::map<json, int> expected;

  void request(const json& id, std::string_view method, json params) {
    bytes +=
        framed(dumped({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}));
    ++expected[id];
  }
  void notify(std::string_view method, json params) {
    bytes += framed(dumped({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}));
  }
};

// Every damage keeps the frame of the message after it: a length too short
// leaves bytes that run into the next header, one too long is padded.
void addDamage(Generator& random, Stream& stream, int id) {
  const std::string valid = dumped({{"jsonrpc", "2.0"},
                                    {"id", id},
                                    {"method", "textDocument/hover"},
                                    {"params", json::object()}});
  switch (random.below(8)) {
    case 0:
      stream.bytes += framed(random.anyBytes(random.below(100)));
      break;
    case 1:
      // The prefix is always at least one byte short, so the closing brace is missing and the
      // content cannot parse.
      stream.bytes += framed(valid.substr(0, random.below(valid.size())));
      break;
    case 2:
      // The content stops inside the "params" key, and the five bytes left over, ":{}} with its
      // leading quote, stand before the next header.
      stream.bytes += "Content-Length: " + std::to_string(valid.size() - 5) + "\r\n\r\n" + valid;
      break;
    case 3:
      stream.bytes +=
          "Content-Length: " + std::to_string(valid.size() + 5) + "\r\n\r\n" + valid + "]]]]]";
      break;
    case 4:
      // The request is complete, but its length cannot be read, so its content is skipped and no
      // answer is expected.
      stream.bytes += "Content-Length: x" + random.anyBytes(4) + "\r\n\r\n" + valid;
      break;
    case 5:
      stream.bytes += random.anyBytes(random.below(64)) + "\r\n";
      break;
    case 6:
      stream.bytes += framed(std::string(random.below(2) == 0 ? 20000 : 5, '[') + "1");
      break;
    default:
      // Parameters nested deeper than any recursion could go.
      stream.bytes +=
          framed("{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) +
                 ",\"method\":\"textDocument/hover\",\"params\":" + std::string(50000, '[') +
                 std::string(50000, ']') + "}");
      // Unlike the other cases this is valid JSON in a correct frame, so an answer is due. It
      // bypasses request() and must be counted by hand.
      ++stream.expected[id];
      break;
  }
}

// Requests and notifications of the wrong shape: each request still gets its
// answer, an error.
void addWrongShape(Generator& random, Stream& stream, int id, const std::string& uri) {
  const std::vector<json> params = {
      json::array({1, 2}),
      {{"textDocument", 5}},
      {{"textDocument", {{"uri", 5}}}, {"position", {{"line", 0}, {"character", 0}}}},
      {{"textDocument", {{"uri", uri}}}, {"position", "3:4"}},
      {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 1.5}, {"character", 0}}}},
      {{"textDocument", {{"uri", uri}, {"version", "two"}}}, {"contentChanges", 3}},
      {{"textDocument", {{"uri", uri}, {"version", 1000000}}},
       {"contentChanges", {{{"range", 7}, {"text", "x"}}}}},
  };
  static const std::vector<std::string> methods = {
      "textDocument/hover",      "textDocument/definition",
      "textDocument/completion", "textDocument/didChange",
      "workspace/symbol",        "",
      "$/cancelRequest",         "initialize"};
  const json& chosen = params[random.below(params.size())];
  const std::string& method = methods[random.below(methods.size())];
  if (random.chance(30)) {
    stream.notify(method, chosen);
  } else {
    // For id 7 these are 7, "r7", -7 and 7.5: no two passes can produce the same id, and the half
    // survives printing and parsing exactly.
    const json ids[] = {id, "r" + std::to_string(id), -id, static_cast<double>(id) + 0.5};
    stream.request(ids[random.below(4)], method, chosen);
  }
}

// The server says on standard error what it drops; thousands of lines of that
// would bury the test's own report.
class QuietStandardError {
 public:
  // Works on the descriptor, so output through C stdio, std::cerr or a direct write is silenced
  // alike. The duplicate keeps the real target for the destructor to restore.
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    close(null);
  }
  ~QuietStandardError() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  // A copy would restore and close the same saved descriptor a second time.
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

std::vector<json> messagesOf(const std::string& output) {
  std::vector<json> messages;
  std::size_t at = 0;
  while (at < output.size()) {
    const std::size_t end = output.find("\r\n\r\n", at);
    if (end == std::string::npos) break;
    // "Content-Length: " is 16 characters long. With a header of "Content-Length: 38" at 0, end is
    // 18, the digits are the two characters from 16, and the next message starts at 22 + 38 = 60.
    const std::size_t length = std::stoul(output.substr(at + 16, end - at - 16));
    messages.push_back(json::parse(output.substr(end + 4, length)));
    at = end + 4 + length;
  }
  EXPECT_EQ(at, output.size()) << "the output ends inside a message";
  return messages;
}

TEST(ServerRobustness, TenThousandRandomAndDamagedMessagesAreAllReadAndAnswered) {
  Generator random;
  Stream stream;
  stream.request(0, "initialize", json::object());
  stream.notify("initialized", json::object());
  const std::vector<std::string> uris = {"file:///a.varno", "file:///b.varno", "file:///c.varno"};
  // A key here means the document is open. The texts are only the client's view: they guide later
  // damage and positions, and need not match what the server holds.
  std::map<std::string, std::string> texts;
  std::map<std::string, int> versions;
  static const std::vector<std::string> questions = {
      "textDocument/hover", "textDocument/definition", "textDocument/documentSymbol",
      "textDocument/completion"};

  for (int id = 1; id <= kMessages; ++id) {
    const std::string& uri = uris[random.below(uris.size())];
    // Out of 100: 8 open, 32 replace the text, 5 edit a range, 2 close, 35 ask, 10 damage the
    // stream and 8 have a wrong shape. A document that is not open is opened whatever the number,
    // so the later branches can rely on an open one.
    const std::size_t kind = random.below(100);
    const bool open = texts.count(uri) != 0;
    const std::string text = open ? texts[uri] : std::string();
    if (kind < 8 || !open) {
      texts[uri] = random.chance(50) ? random.text() : random.damaged(random.text());
      versions[uri] = static_cast<int>(random.below(5));
      stream.notify("textDocument/didOpen", {{"textDocument",
                                              {{"uri", uri},
                                               {"languageId", "varno"},
                                               {"version", versions[uri]},
                                               {"text", texts[uri]}}}});
    } else if (kind < 40) {
      texts[uri] = random.damaged(random.chance(70) ? text : random.text());
      // Now and then a version out of order, which the server drops.
      versions[uri] += random.chance(90) ? 1 : -1;
      stream.notify("textDocument/didChange",
                    {{"textDocument", {{"uri", uri}, {"version", versions[uri]}}},
                     {"contentChanges", {{{"text", texts[uri]}}}}});
    } else if (kind < 45) {
      // The two ends are drawn independently, so the range may run backwards or lie outside the
      // text. The recorded text stays as it was, since the edit is not applied here.
      stream.notify(
          "textDocument/didChange",
          {{"textDocument", {{"uri", uri}, {"version", ++versions[uri]}}},
           {"contentChanges",
            {{{"range", {{"start", random.position(text)}, {"end", random.position(text)}}},
              {"text", random.damaged("$SAY(\"x\");")}}}}});
    } else if (kind < 47) {
      stream.notify("textDocument/didClose", {{"textDocument", {{"uri", uri}}}});
      texts.erase(uri);
    } else if (kind < 82) {
      // Mostly the cheap questions; now and then a completion, whose list is long.
      const std::string& method = questions[random.chance(90) ? random.below(3) : 3];
      stream.request(id, method,
                     {{"textDocument", {{"uri", uri}}}, {"position", random.position(text)}});
    } else if (kind < 92) {
      addDamage(random, stream, id);
    } else {
      addWrongShape(random, stream, id, uri);
    }
  }
  // The protocol gives exit status 0 only when shutdown came before exit, which the status check
  // below relies on.
  stream.request("last", "shutdown", nullptr);
  stream.notify("exit", nullptr);

  std::size_t at = 0;
  std::string output;
  std::optional<QuietStandardError> quiet(std::in_place);
  const int status = serve(
      [&](char* buffer, std::size_t size) {
        const std::size_t given = std::min(size, stream.bytes.size() - at);
        std::copy_n(stream.bytes.data() + at, given, buffer);
        at += given;
        // Once the stream is used up this returns 0, which the reader takes as its end.
        return given;
      },
      [&](std::string_view bytes) {
        output += bytes;
        return true;
      },
      {"test", compileOrFail});
  // Standard error is restored before the checks, so that whatever they report can be seen.
  quiet.reset();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(at, stream.bytes.size()) << "the server stopped reading";

  std::map<json, int> answered;
  for (const json& message : messagesOf(output)) {
    // Notifications carry no id, and errors for unreadable messages carry a null one; neither
    // answers a request that was counted.
    if (message.contains("id") && !message["id"].is_null()) ++answered[message["id"]];
  }
  // Comparing whole maps catches a missing answer, a second one and one for an id that was not
  // asked.
  EXPECT_EQ(answered, stream.expected);
}

}  // namespace
}  // namespace solvane::lsp
