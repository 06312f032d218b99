// The language server: the protocol's lifecycle, the open documents, and the
// dispatch of each message to the handler of its method. It answers every
// request exactly once, with a result or an error, whatever the message held.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "lsp/analysis.h"
#include "lsp/transport.h"

namespace solvane::lsp {

struct ServerOptions {
  std::string version;  // shown to the client as the server's
  CompileFunction compile;
};

class Server {
 public:
  Server(ByteSink output, ServerOptions options);

  // Handles the content of one message; false once the client has sent "exit".
  bool handle(std::string content);
  // Answers bytes that were no message with the protocol's parse error.
  void malformed();
  // Answers a message whose work ran out of memory, where its id is unknown.
  void outOfMemory();
  // Compiles the texts staged and publishes their diagnostics.
  void compileStaged();

  // 0 when the client shut the server down before it exited, else 1.
  int exitStatus() const { return state_ == State::ShutDown ? 0 : 1; }
  // The output has broken, so no answer reaches the client any more.
  bool outputBroken() const { return outputBroken_; }

 private:
  enum class State { Starting, Running, ShutDown };
  struct Request;
  struct Handler;
  static const Handler kHandlers[];

  void handleObject(nlohmann::json& message);
  void handleNotification(const Request& notification, const Handler* handler);
  void handleRequest(const Request& request, const Handler* handler);
  void respond(const nlohmann::json& id, nlohmann::json result);
  void respondError(const nlohmann::json& id, int code, const std::string& message);
  void notify(std::string_view method, nlohmann::json params);
  void send(const nlohmann::json& message);

  // Requests.
  nlohmann::json initialize(const nlohmann::json& params);
  nlohmann::json shutdown(const nlohmann::json& params);
  nlohmann::json hover(const nlohmann::json& params);
  nlohmann::json completion(const nlohmann::json& params);
  nlohmann::json definition(const nlohmann::json& params);
  nlohmann::json documentSymbol(const nlohmann::json& params);
  nlohmann::json codeAction(const nlohmann::json& params);
  // Notifications.
  void initialized(nlohmann::json& params);
  void exit(nlohmann::json& params);
  void didOpen(nlohmann::json& params);
  void didChange(nlohmann::json& params);
  void didClose(nlohmann::json& params);

  const Document& openDocument(const nlohmann::json& params);
  // Compiles a document's staged text; false when memory ran out and the
  // document was closed as lost.
  bool compileStaged(std::map<std::string, Document>::iterator document);
  void lostToMemory(const Request& notification);
  void lose(const std::string& uri);
  void publishDiagnostics(const std::string& uri, const Document& document);

  ByteSink output_;
  ServerOptions options_;
  State state_ = State::Starting;
  bool exited_ = false;
  bool outputBroken_ = false;
  std::map<std::string, Document> documents_;
};

// Serves the protocol from `input` to `output` until the client exits, the input
// ends or the output breaks; returns the exit status. A staged text is compiled
// once `ready` says that no more input is waiting; without it, at once.
int serve(ByteSource input, ByteSink output, ServerOptions options, ByteReady ready = nullptr);

}  // namespace solvane::lsp
