// A language server client for tests: starts `varno lsp` as a process with
// pipes to both of its standard streams, sends messages framed as an editor
// frames them, and reads the server's messages back one at a time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace solvane::test {

class LspClient {
 public:
  // The server's address space may be limited, in bytes; 0 leaves it as it is.
  explicit LspClient(const std::string& varno, uint64_t addressSpace = 0);
  ~LspClient();
  LspClient(const LspClient&) = delete;
  LspClient& operator=(const LspClient&) = delete;

  // The server's process id, for reading its state in /proc.
  pid_t pid() const { return pid_; }

  void sendBytes(std::string_view bytes);
  void send(const nlohmann::json& message);
  void request(int id, std::string_view method, nlohmann::json params = nlohmann::json::object());
  void notify(std::string_view method, nlohmann::json params = nlohmann::json::object());

  // The next message from the server; nothing when none comes in time or the
  // server has closed its output.
  std::optional<nlohmann::json> next(std::chrono::milliseconds patience = std::chrono::seconds(10));
  // The response with this id, and the next notification of this method; the
  // messages read on the way are kept for the other.
  nlohmann::json response(int id);
  nlohmann::json notification(std::string_view method);

  // Closes the server's input and waits for it to end, reading what it still
  // writes; its exit status. A server that does not end within ten seconds is
  // killed.
  int finish();

 private:
  nlohmann::json take(const std::function<bool(const nlohmann::json&)>& wanted, const char* what);

  pid_t pid_ = -1;
  int input_ = -1;   // the server's standard input
  int output_ = -1;  // its standard output
  std::string buffer_;
  std::deque<nlohmann::json> kept_;
  std::optional<int> status_;
};

// The URI of a document that a test opens; no file of that name is needed.
inline std::string documentUri(std::string_view name) {
  return "file:///tmp/solvane-lsp-test/" + std::string(name);
}

nlohmann::json textDocumentPosition(const std::string& uri, int line, int character);

}  // namespace solvane::test
