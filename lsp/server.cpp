#include "lsp/server.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "lsp/features.h"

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

constexpr int kFullSync = 1;  // TextDocumentSyncKind.Full

// A handler's refusal of its parameters, answered with its code and message.
struct RequestError {
  int code;
  std::string message;
};

RequestError invalidParams(std::string_view what) {
  return {kInvalidParams, "Invalid params: " + std::string(what)};
}

const json& member(const json& object, const char* key) {
  if (!object.is_object())
    throw invalidParams("an object was expected around '" + std::string(key) + "'");
  const auto found = object.find(key);
  if (found == object.end()) throw invalidParams("'" + std::string(key) + "' is missing");
  return *found;
}

std::string textOf(const json& object, const char* key) {
  const json& value = member(object, key);
  if (!value.is_string()) throw invalidParams("'" + std::string(key) + "' must be a string");
  return value.get<std::string>();
}

int64_t integerOf(const json& object, const char* key) {
  const json& value = member(object, key);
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

// A change with a range replaces that part of the text; one without replaces
// all of it.
std::string applyChange(const std::string& text, const json& change) {
  std::string replacement = textOf(change, "text");
  if (!change.contains("range")) return replacement;
  const json& range = member(change, "range");
  const TextLines lines(text);
  const std::size_t begin = lines.offsetOf(positionValue(member(range, "start")));
  const std::size_t end = lines.offsetOf(positionValue(member(range, "end")));
  if (end < begin) throw invalidParams("a change's range ends before it starts");
  return text.substr(0, begin) + replacement + text.substr(end);
}

bool isValidId(const json& id) {
  return id.is_string() || id.is_number();
}

}  // namespace

// The parameters are not copied: a copy of a value nested a million deep would
// take a million calls.
struct Server::Request {
  std::string method;
  json id;  // null for a notification
  const json& params;
};

// Each method is a request, with a result, or a notification, without one.
struct Server::Handler {
  std::string_view method;
  json (Server::*request)(const json& params);
  void (Server::*notification)(const json& params);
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

void Server::send(const json& message) {
  if (outputBroken_) return;
  // A text cut inside a character, such as a long name in a message, must not
  // stop the answer.
  const std::string content = message.dump(-1, ' ', false, json::error_handler_t::replace);
  if (!writeMessage(output_, content)) outputBroken_ = true;
}

void Server::respond(const json& id, json result) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void Server::respondError(const json& id, int code, const std::string& message) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void Server::notify(std::string_view method, json params) {
  send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

void Server::malformed() {
  respondError(nullptr, kParseError, std::string(kNoMessage));
}

bool Server::handle(std::string_view content) {
  const json message = json::parse(content, nullptr, false);
  if (message.is_discarded()) {
    respondError(nullptr, kParseError, std::string(kNotJson));
  } else if (!message.is_object()) {
    respondError(nullptr, kInvalidRequest, std::string(kNotAnObject));
  } else {
    handleObject(message);
  }
  return !exited_;
}

void Server::handleObject(const json& message) {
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
  const json noParams = json::object();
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
  } catch (const RequestError& error) {
    std::fprintf(stderr, "varno lsp: %s ignored: %s\n", notification.method.c_str(),
                 error.message.c_str());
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
      respond(request.id, (this->*handler->request)(request.params));
    } catch (const RequestError& error) {
      respondError(request.id, error.code, error.message);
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
            {"textDocumentSync", {{"openClose", true}, {"change", kFullSync}}},
            {"hoverProvider", true},
            {"completionProvider", {{"triggerCharacters", {"$", "@"}}}},
            {"definitionProvider", true},
            {"documentSymbolProvider", true},
            {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}}}},
          {"serverInfo", {{"name", "varno"}, {"version", options_.version}}}};
}

json Server::shutdown(const json&) {
  state_ = State::ShutDown;
  return nullptr;
}

void Server::initialized(const json&) {}

void Server::exit(const json&) {
  exited_ = true;
}

const Document& Server::openDocument(const json& params) const {
  const std::string uri = uriOf(params);
  const auto found = documents_.find(uri);
  if (found == documents_.end()) throw invalidParams("the document '" + uri + "' is not open");
  return found->second;
}

json Server::hover(const json& params) {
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
void Server::didOpen(const json& params) {
  const json& item = member(params, "textDocument");
  const std::string uri = textOf(item, "uri");
  std::string text = textOf(item, "text");
  const int64_t version = integerOf(item, "version");
  documents_.erase(uri);
  const auto [document, added] =
      documents_.try_emplace(uri, std::move(text), version, options_.compile);
  publishDiagnostics(uri, document->second);
}

// A change to a document that is not open, or one older than the version that
// the server has, came out of order and is dropped.
void Server::didChange(const json& params) {
  const json& item = member(params, "textDocument");
  const std::string uri = textOf(item, "uri");
  const int64_t version = integerOf(item, "version");
  const auto found = documents_.find(uri);
  if (found == documents_.end()) throw invalidParams("the document '" + uri + "' is not open");
  Document& document = found->second;
  if (version <= document.version()) throw invalidParams("an older version of '" + uri + "'");
  const json& changes = member(params, "contentChanges");
  if (!changes.is_array()) throw invalidParams("'contentChanges' must be an array");
  std::string text = document.current().text();
  for (const json& change : changes) text = applyChange(text, change);
  document.update(std::move(text), version, options_.compile);
  publishDiagnostics(uri, document);
}

void Server::didClose(const json& params) {
  const std::string uri = uriOf(params);
  if (documents_.erase(uri) == 0) return;
  notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
}

int serve(ByteSource input, ByteSink output, ServerOptions options) {
  MessageReader reader(std::move(input));
  Server server(std::move(output), std::move(options));
  while (!server.outputBroken()) {
    const Frame frame = reader.next();
    if (frame.kind == Frame::Kind::End) break;
    if (frame.kind == Frame::Kind::Malformed) {
      server.malformed();
    } else if (!server.handle(frame.body)) {
      break;
    }
  }
  return server.exitStatus();
}

}  // namespace solvane::lsp
