/*
 * Runs the server as a child process and exchanges length-prefixed JSON messages with it. Outgoing
 * messages are framed by `send` and pushed through the pipe by `sendBytes`. Incoming bytes gather
 * in `buffer_`, from which `next` cuts one message at a time. `take` looks through `kept_` before
 * it reads on, and stores there what it passes over, so `response` and `notification` may be
 * called in a different order from the arrivals. `finish` ends the conversation and records
 * `status_`, which also tells the destructor that the child is already reaped.
 */
#include "lsp_client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace solvane::test {

namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr std::string_view kLengthHeader = "Content-Length: ";

}  // namespace

LspClient::LspClient(const std::string& varno, uint64_t addressSpace) {
  int toServer[2];
  int fromServer[2];
  if (pipe(toServer) != 0) throw std::runtime_error("pipe failed");
  if (pipe(fromServer) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(toServer[0], STDIN_FILENO);
    dup2(fromServer[1], STDOUT_FILENO);
    // The duplicates on the standard streams stay open. A write end of its own input left open
    // here would keep the server from ever seeing end of file.
    close(toServer[0]);
    close(toServer[1]);
    close(fromServer[0]);
    close(fromServer[1]);
    // Set between fork and exec, so the limit binds the server and not the test process.
    const rlimit limit{addressSpace, addressSpace};
    if (addressSpace != 0 && setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    execl(varno.c_str(), varno.c_str(), "lsp", static_cast<char*>(nullptr));
    _exit(127);
  }
  // While the parent held the write end of the server's output, reading it would never report end
  // of file.
  close(toServer[0]);
  close(fromServer[1]);
  input_ = toServer[1];
  output_ = fromServer[0];
  // A server that has gone away must fail the test, not end it with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
}

LspClient::~LspClient() {
  if (!status_) {
    // Killed first, so that `finish` meets end of file soon and only has to reap the child.
    kill(pid_, SIGKILL);
    finish();
  }
  if (output_ >= 0) close(output_);
}

void LspClient::sendBytes(std::string_view bytes) {
  // A pipe may accept only part of a large message, so the rest is offered again.
  while (!bytes.empty()) {
    const ssize_t written = write(input_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw std::runtime_error("the server takes no more input");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void LspClient::send(const nlohmann::json& message) {
  const std::string content = message.dump();
  sendBytes(std::string(kLengthHeader) + std::to_string(content.size()) + std::string(kHeaderEnd) +
            content);
}

void LspClient::request(int id, std::string_view method, nlohmann::json params) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
}

void LspClient::notify(std::string_view method, nlohmann::json params) {
  send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

std::optional<nlohmann::json> LspClient::next(std::chrono::milliseconds patience) {
  // One deadline covers all the reads for this message; partial data does not extend it.
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    const std::size_t end = buffer_.find(kHeaderEnd);
    if (end != std::string::npos && buffer_.starts_with(kLengthHeader)) {
      const std::size_t length = std::stoul(buffer_.substr(kLengthHeader.size()));
      const std::size_t start = end + kHeaderEnd.size();
      // For `Content-Length: 8` and an 8-byte body, `end` is 17 and `start` is 21, so the message
      // is complete at 29 bytes. Bytes beyond that stay for the next call.
      if (buffer_.size() >= start + length) {
        nlohmann::json message = nlohmann::json::parse(buffer_.substr(start, length));
        buffer_.erase(0, start + length);
        return message;
      }
    } else if (end != std::string::npos) {
      throw std::runtime_error("the server wrote a header without a Content-Length: " + buffer_);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd ready{output_, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return std::nullopt;
    char block[65536];
    const ssize_t got = read(output_, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    buffer_.append(block, static_cast<std::size_t>(got));
  }
}

nlohmann::json LspClient::take(const std::function<bool(const nlohmann::json&)>& wanted,
                               const char* what) {
  for (auto kept = kept_.begin(); kept != kept_.end(); ++kept) {
    if (wanted(*kept)) {
      nlohmann::json message = std::move(*kept);
      kept_.erase(kept);
      return message;
    }
  }
  // Each call of `next` has its full patience again, so unrelated messages prolong the wait.
  while (std::optional<nlohmann::json> message = next()) {
    if (wanted(*message)) return *message;
    kept_.push_back(std::move(*message));
  }
  throw std::runtime_error(std::string("no answer from the server: ") + what);
}

nlohmann::json LspClient::response(int id) {
  return take(
      [id](const nlohmann::json& message) {
        // Requests from a server carry an id too; having no `method` is what marks a response.
        return !message.contains("method") && message.value("id", nlohmann::json()) == id;
      },
      "a response");
}

nlohmann::json LspClient::notification(std::string_view method) {
  return take(
      [method](const nlohmann::json& message) {
        return message.value("method", std::string()) == method;
      },
      "a notification");
}

int LspClient::finish() {
  if (status_) return *status_;
  if (input_ >= 0) close(input_);
  input_ = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    pollfd ready{output_, POLLIN, 0};
    // Short waits let the deadline be checked even when the server is silent. Draining keeps it
    // from blocking on a full pipe before it can exit.
    if (poll(&ready, 1, 100) > 0) {
      char block[65536];
      const ssize_t got = read(output_, block, sizeof block);
      if (got == 0 || (got < 0 && errno != EINTR)) break;
      // Messages read here can still be taken with `next` after `finish`.
      if (got > 0) buffer_.append(block, static_cast<std::size_t>(got));
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      break;
    }
  }
  int wstatus = 0;
  while (waitpid(pid_, &wstatus, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  // Death by a signal is reported as a shell does: SIGKILL, 9, gives 137.
  status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return *status_;
}

nlohmann::json textDocumentPosition(const std::string& uri, int line, int character) {
  return {{"textDocument", {{"uri", uri}}},
          {"position", {{"line", line}, {"character", character}}}};
}

}  // namespace solvane::test
