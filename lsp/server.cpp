#include "lsp/server.h"

#include <malloc.h>

#include <cstdio>
#include <exception>
#include <new>
#include <utility>

#include "lsp/features.h"
#include "lsp/json_text.h"
#include "lsp/memory_reserve.h"
#include "lsp/text_edits.h"

namespace solvane::lsp {

namespace {

using nlohmann::json;

// The error codes of JSON-RPC and of the protocol.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;

constexpr std::string_view kNotJson = "Parse error: the message is not valid JSON";
constexpr std::string_view kNoMessage =
    "Parse error: bytes without a valid Content-Length header, skipped up to the next message";
constexpr std::string_view kNotInitialized = "The server is not initialized: send initialize first";
constexpr std::string_view kNotAnObject = "Invalid request: a message must be a JSON object";
constexpr std::string_view kNoMethod = "Invalid request: the message has no method";
constexpr std::string_view kBadMethodOrId =
    "Invalid request: the method must be a string and the id a number or a string";
constexpr std::string_view kInitializedTwice = "Invalid request: initialize was sent before";
constexpr std::string_view kShutDown =
    "Invalid request: the server has been shut down and only takes exit";

constexpr int kIncrementalSync = 2;  // TextDocumentSyncKind.Incremental

// Enough for a step to reach its end once memory runs short, and for the
// unwinding of one that fails: the JSON library's destructors allocate a
// pointer's worth for each element of an array they free.
constexpr std::size_t kSpareMemory = 4 << 20;
constexpr std::size_t kUnwindingMemory = 8 << 20;

// A handler's refusal of its parameters, answered with its code and message.
struct RequestError {
  int code;
  std::string message;
};

RequestError invalidParams(std::string_view what) {
  return {kInvalidParams, "Invalid params: " + std::string(what)};
}

// Returns a reference into the object, which must outlive it. All the readers below go through
// here, so a missing or misplaced member ends as a RequestError with the key in its message.
const json& member(const json& object, const char* key) {
  if (!object.is_object())
    throw invalidParams("an object was expected around '" + std::string(key) + "'");
  const auto found = object.find(key);
  if (found == object.end()) throw invalidParams("'" + std::string(key) + "' is missing");
  return *found;
}

json& member(json& object, const char* key) {
  return const_cast<json&>(member(std::as_const(object), key));
}

std::string textOf(const json& object, const char* key) {
  const json& value = member(object, key);
  if (!value.is_string()) throw invalidParams("'" + std::string(key) + "' must be a string");
  return value.get<std::string>();
}

// Moves a string out of the parameters, which are not needed after.
std::string takeText(json& object, const char* key) {
  json& value = member(object, key);
  if (!value.is_string()) throw invalidParams("'" + std::string(key) + "' must be a string");
  return std::move(value.get_ref<std::string&>());
}

int64_t integerOf(const json& object, const char* key) {
  const json& value = member(object, key);
  // A number written with a fraction or an exponent, such as 3.0, is held as floating point and
  // refused.
  if (!value.is_number_integer())
    throw invalidParams("'" + std::string(key) + "' must be an integer");
  return value.get<int64_t>();
}

std::string uriOf(const json& params) {
  return textOf(member(params, "textDocument"), "uri");
}

Position positionValue(const json& position) {
  return {integerOf(position, "line"), integerOf(position, "character")};
}

Position positionOf(const json& object) {
  return positionValue(member(object, "position"));
}

// The text after a didChange's changes, each applied to what the ones before
// it left: one with a range replaces that part, one without all of the text,
// so that the changes before the last of those need not be applied at all.
std::string changedText(const std::string& text, json& changes) {
  std::size_t lastWhole = 0;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (!changes[i].is_object() || !changes[i].contains("range")) lastWhole = i;
  }
  const bool whole = !changes.empty() && !changes[lastWhole].contains("range");
  TextEditor editor(whole ? takeText(changes[lastWhole], "text") : text);
  for (std::size_t i = whole ? lastWhole + 1 : 0; i < changes.size(); ++i) {
    const std::string replacement = takeText(changes[i], "text");
    const json& range = member(changes[i], "range");
    if (!editor.replace(positionValue(member(range, "start")), positionValue(member(range, "end")),
                        replacement)) {
      throw invalidParams("a change's range ends before it starts");
    }
  }
  return std::move(editor).text();
}

// What a compilation's objects and a closed document's analyses held goes back
// to the system, not only to the allocator, so that the server shrinks again
// after a big text compiles and when its documents close.
void giveBackMemory() {
  malloc_trim(0);
}

// Null is not accepted, so a message with "id": null is refused rather than taken for a
// notification.
bool isValidId(const json& id) {
  return id.is_string() || id.is_number();
}

}  // namespace

// The parameters are not copied: a copy of a value nested a million deep would
// take a million calls.
// A notification's parameters may be taken apart: a document's text is moved
// out of them, not copied.
struct Server::Request {
  std::string method;
  json id;  // null for a notification
  json& params;
};

// Each method is a request, with a result, or a notification, without one.
struct Server::Handler {
  std::string_view method;
  json (Server::*request)(const json& params);
  void (Server::*notification)(json& params);
};

const Server::Handler Server::kHandlers[] = {
    {"initialize", &Server::initialize, nullptr},
    {"shutdown", &Server::shutdown, nullptr},
    {"textDocument/hover", &Server::hover, nullptr},
    {"textDocument/completion", &Server::completion, nullptr},
    {"textDocument/definition", &Server::definition, nullptr},
    {"textDocument/documentSymbol", &Server::documentSymbol, nullptr},
    {"textDocument/codeAction", &Server::codeAction, nullptr},
    {"initialized", nullptr, &Server::initialized},
    {"exit", nullptr, &Server::exit},
    {"textDocument/didOpen", nullptr, &Server::didOpen},
    {"textDocument/didChange", nullptr, &Server::didChange},
    {"textDocument/didClose", nullptr, &Server::didClose},
};

Server::Server(ByteSink output, ServerOptions options)
    : output_(std::move(output)), options_(std::move(options)) {}

// Every outgoing message passes here. After the first failed write the rest are dropped silently,
// and serve() stops its loop when it sees the flag.
void Server::send(const json& message) {
  if (outputBroken_) return;
  // A text cut inside a character, such as a long name in a message, must not
  // stop the answer.
  const std::string content = message.dump(-1, ' ', false, json::error_handler_t::replace);
  if (!writeMessage(output_, content)) outputBroken_ = true;
}

// A null result is still written as "result": null, since a successful response must have that
// member.
void Server::respond(const json& id, json result) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void Server::respondError(const json& id, int code, const std::string& message) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void Server::notify(std::string_view method, json params) {
  send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

// The id is null because no message could be read that would hold one. The session goes on with
// the next frame.
void Server::malformed() {
  respondError(nullptr, kParseError, std::string(kNoMessage));
}

void Server::outOfMemory() {
  respondError(nullptr, kInternalError, std::string(kOutOfMemory));
}

// The content is freed once it is parsed, so that a big message is not held
// twice while it is handled.
bool Server::handle(std::string content) {
  replaceLoneSurrogates(content);
  json message;
  try {
    message = json::parse(content, nullptr, false);
    endIfMemoryRanShort();
  } catch (const std::bad_alloc&) {
    outOfMemory();
    return !exited_;
  }
  std::string().swap(content);
  if (message.is_discarded()) {
    respondError(nullptr, kParseError, std::string(kNotJson));
  } else if (!message.is_object()) {
    respondError(nullptr, kInvalidRequest, std::string(kNotAnObject));
  } else {
    handleObject(message);
  }
  return !exited_;
}

void Server::handleObject(json& message) {
  const auto method = message.find("method");
  const auto id = message.find("id");
  const bool hasId = id != message.end();
  // The id that an error answers with: the message's own, or null where it has
  // none that is valid.
  const json replyId = hasId && isValidId(*id) ? *id : json(nullptr);
  if (method == message.end()) {
    // A response to a request of the server's, which sends none that wait for one.
    const bool isResponse = message.contains("result") || message.contains("error");
    if (!hasId || !isResponse) respondError(replyId, kInvalidRequest, std::string(kNoMethod));
    return;
  }
  if (!method->is_string() || (hasId && !isValidId(*id))) {
    respondError(replyId, kInvalidRequest, std::string(kBadMethodOrId));
    return;
  }
  const std::string name = method->get<std::string>();
  const Handler* handler = nullptr;
  for (const Handler& each : kHandlers) {
    if (each.method == name) handler = &each;
  }
  json noParams = json::object();
  const auto params = message.find("params");
  const Request request{name, replyId, params != message.end() ? *params : noParams};
  if (hasId) {
    handleRequest(request, handler);
  } else {
    handleNotification(request, handler);
  }
}

// Before initialize and after shutdown only exit is taken; other notifications
// are dropped, as are those of methods the server does not know.
void Server::handleNotification(const Request& notification, const Handler* handler) {
  if (handler == nullptr || handler->notification == nullptr) return;
  if (state_ != State::Running && handler->notification != &Server::exit) return;
  try {
    (this->*handler->notification)(notification.params);
    endIfMemoryRanShort();
  } catch (const RequestError& error) {
    std::fprintf(stderr, "varno lsp: %s ignored: %s\n", notification.method.c_str(),
                 error.message.c_str());
  } catch (const std::bad_alloc&) {
    lostToMemory(notification);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "varno lsp: %s failed: %s\n", notification.method.c_str(), error.what());
  }
}

// Every request is answered: with its result, or with the error that says why
// not. A failure inside a handler is an internal error, never the end of the
// server.
void Server::handleRequest(const Request& request, const Handler* handler) {
  if (state_ == State::ShutDown) {
    respondError(request.id, kInvalidRequest, std::string(kShutDown));
  } else if (state_ == State::Starting &&
             (handler == nullptr || handler->request != &Server::initialize)) {
    respondError(request.id, kServerNotInitialized, std::string(kNotInitialized));
  } else if (handler == nullptr) {
    respondError(request.id, kMethodNotFound,
                 "Unknown method '" + request.method + "': the server does not answer it");
  } else if (handler->request == nullptr) {
    respondError(request.id, kInvalidRequest,
                 "Invalid request: '" + request.method + "' is a notification, sent without an id");
  } else {
    try {
      json result = (this->*handler->request)(request.params);
      endIfMemoryRanShort();
      respond(request.id, std::move(result));
    } catch (const RequestError& error) {
      respondError(request.id, error.code, error.message);
    } catch (const std::bad_alloc&) {
      respondError(request.id, kInternalError, std::string(kOutOfMemory));
    } catch (const std::exception& error) {
      respondError(request.id, kInternalError, std::string("Internal error: ") + error.what());
    }
  }
}

json Server::initialize(const json&) {
  if (state_ != State::Starting)
    throw RequestError{kInvalidRequest, std::string(kInitializedTwice)};
  state_ = State::Running;
  return {{"capabilities",
           {{"positionEncoding", "utf-16"},
            {"textDocumentSync", {{"openClose", true}, {"change", kIncrementalSync}}},
            {"hoverProvider", true},
            {"completionProvider", {{"triggerCharacters", {"$", "@"}}}},
            {"definitionProvider", true},
            {"documentSymbolProvider", true},
            {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}}}},
          {"serverInfo", {{"name", "varno"}, {"version", options_.version}}}};
}

// Only changes the state: the loop keeps reading until exit or the end of the input, and answers
// further requests with an error. The state also makes exitStatus() return 0.
json Server::shutdown(const json&) {
  state_ = State::ShutDown;
  return nullptr;
}

void Server::initialized(json&) {}

void Server::exit(json&) {
  exited_ = true;
}

// A question about a document is answered about the text last sent: a text
// staged is compiled first, and its diagnostics go out before the answer.
const Document& Server::openDocument(const json& params) {
  const std::string uri = uriOf(params);
  const auto found = documents_.find(uri);
  if (found == documents_.end()) throw invalidParams("the document '" + uri + "' is not open");
  if (!compileStaged(found)) throw RequestError{kInternalError, std::string(kOutOfMemory)};
  return found->second;
}

void Server::compileStaged() {
  for (auto document = documents_.begin(); document != documents_.end();) {
    compileStaged(document++);
  }
}

// A document whose text cannot be compiled for want of memory is closed, with
// a diagnostic that says so, rather than left with an analysis of another text.
bool Server::compileStaged(std::map<std::string, Document>::iterator document) {
  try {
    if (document->second.compileStaged(options_.compile)) {
      endIfMemoryRanShort();
      giveBackMemory();
      publishDiagnostics(document->first, document->second);
    }
    return true;
  } catch (const std::bad_alloc&) {
    const std::string uri = document->first;
    documents_.erase(document);
    lose(uri);
    return false;
  }
}

void Server::lose(const std::string& uri) {
  notify("textDocument/publishDiagnostics", lostDiagnostics(uri, kOutOfMemory));
}

// Of the notifications, a document's opening and its changes hold its text:
// the document whose text they could not keep is closed as lost.
void Server::lostToMemory(const Request& notification) {
  std::fprintf(stderr, "varno lsp: %s failed: %s\n", notification.method.c_str(),
               kOutOfMemory.data());
  if (notification.method != "textDocument/didOpen" &&
      notification.method != "textDocument/didChange") {
    return;
  }
  // A notification that names no document has none to close.
  try {
    const std::string uri = uriOf(notification.params);
    documents_.erase(uri);
    lose(uri);
  } catch (const RequestError&) {
  }
}

json Server::hover(const json& params) {
  // The qualifier is needed: inside the class, the plain name would find this member function and
  // not the free one. The same holds for completion and definition.
  return lsp::hover(openDocument(params), positionOf(params));
}

json Server::completion(const json& params) {
  return lsp::completion(openDocument(params), positionOf(params));
}

json Server::definition(const json& params) {
  return lsp::definition(openDocument(params), positionOf(params), uriOf(params));
}

json Server::documentSymbol(const json& params) {
  return documentSymbols(openDocument(params));
}

json Server::codeAction(const json& params) {
  const json& range = member(params, "range");
  return codeActions(openDocument(params), uriOf(params),
                     {positionValue(member(range, "start")), positionValue(member(range, "end"))});
}

void Server::publishDiagnostics(const std::string& uri, const Document& document) {
  notify("textDocument/publishDiagnostics", diagnostics(document, uri));
}

// Opening a document that is open already starts it afresh.
void Server::didOpen(json& params) {
  json& item = member(params, "textDocument");
  const std::string uri = textOf(item, "uri");
  const int64_t version = integerOf(item, "version");
  std::string text = takeText(item, "text");
  documents_.erase(uri);
  documents_.try_emplace(uri, std::move(text), version);
}

// A change to a document that is not open, or one older than the version that
// the server has, came out of order and is dropped.
void Server::didChange(json& params) {
  const json& item = member(params, "textDocument");
  const std::string uri = textOf(item, "uri");
  const int64_t version = integerOf(item, "version");
  const auto found = documents_.find(uri);
  if (found == documents_.end()) throw invalidParams("the document '" + uri + "' is not open");
  Document& document = found->second;
  if (version <= document.version()) throw invalidParams("an older version of '" + uri + "'");
  json& changes = member(params, "contentChanges");
  if (!changes.is_array()) throw invalidParams("'contentChanges' must be an array");
  std::string text = changedText(document.text(), changes);
  if (text.size() > kMaxTextSize) throw invalidParams("the text of '" + uri + "' grows too long");
  document.stage(std::move(text), version);
}

void Server::didClose(json& params) {
  const std::string uri = uriOf(params);
  if (documents_.erase(uri) == 0) return;
  giveBackMemory();
  notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
}

int serve(ByteSource input, ByteSink output, ServerOptions options, ByteReady ready) {
  MessageReader reader(std::move(input), std::move(ready));
  Server server(std::move(output), std::move(options));
  // Running out of memory ends the work of one message, wherever it happens.
  MemoryReserve reserve(kSpareMemory, kUnwindingMemory);
  for (bool more = true; more && !server.outputBroken();) {
    reserve.renew();
    try {
      Frame frame = reader.next();
      switch (frame.kind) {
        case Frame::Kind::End:
          more = false;
          break;
        case Frame::Kind::Malformed:
          server.malformed();
          break;
        case Frame::Kind::OutOfMemory:
          server.outOfMemory();
          break;
        case Frame::Kind::Message:
          more = server.handle(std::move(frame.body));
          break;
      }
      if (more && !reader.waiting()) {
        reserve.renew();
        server.compileStaged();
      }
    } catch (const std::bad_alloc&) {
      server.outOfMemory();
    }
  }
  return server.exitStatus();
}

}  // namespace solvane::lsp
