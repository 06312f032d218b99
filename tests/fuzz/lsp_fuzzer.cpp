// Fuzz target: a session with the language server, from the fuzzer's bytes.
// After an initialize and the opening of a document, the input is either one
// raw stream of bytes (it begins with "R"), which tries the framing, or pieces
// apart by the byte 0x1E, each sent as one message with its right length,
// which try the JSON and every method; a shutdown and an exit end it. Any
// crash or sanitizer report is a fault, and so is a frame of the server's that
// is not a message of the protocol. Where every message was framed, each
// request (an object with a string method and an id) is answered exactly
// once, and no id gets more answers than the messages that carry it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "lsp/json_text.h"
#include "lsp/server.h"
#include "varno/compile_source.h"

namespace {

using nlohmann::json;

constexpr char kPieceSeparator = '\x1e';

[[noreturn]] void fault(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "lsp_fuzzer: %s %s\n", what, detail.substr(0, 200).c_str());
  std::abort();
}

std::string framed(std::string_view content) {
  return "Content-Length: " + std::to_string(content.size()) + "\r\n\r\n" + std::string(content);
}

const std::string& prologue() {
  static const std::string bytes =
      framed(R"({"jsonrpc":"2.0","id":"start","method":"initialize","params":{}})") +
      framed(R"({"jsonrpc":"2.0","method":"initialized","params":{}})") +
      framed(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
             R"({"uri":"file:///f.varno","languageId":"varno","version":1,"text":)"
             R"("$PUBLIC $FUNC f(a, b = 2) {\n  $VAR x;\n  $FUNC g() { $SAY(x); } g;\n)"
             R"(  x = a + b;\n  f@g();\n} f;\n"}}})");
  return bytes;
}

const std::string& epilogue() {
  static const std::string bytes = framed(R"({"jsonrpc":"2.0","id":"end","method":"shutdown"})") +
                                   framed(R"({"jsonrpc":"2.0","method":"exit"})");
  return bytes;
}

bool isValidId(const json& id) {
  return id.is_string() || id.is_number();
}

// The ids that a piece's message must and may be answered with; true when it
// is the exit notification, after which nothing is read.
bool expect(std::string piece, std::map<json, int>& required, std::map<json, int>& allowed) {
  solvane::lsp::replaceLoneSurrogates(piece);
  const json message = json::parse(piece, nullptr, false);
  if (!message.is_object()) return false;
  const auto id = message.find("id");
  if (id == message.end()) return message.value("method", json()) == "exit";
  if (!isValidId(*id)) return false;
  ++allowed[*id];
  const auto method = message.find("method");
  if (method != message.end() && method->is_string()) ++required[*id];
  return false;
}

// Every frame of the output is a message of the protocol; the ids answered.
std::map<json, int> answersOf(std::string_view output) {
  constexpr std::string_view kHeader = "Content-Length: ";
  std::map<json, int> answered;
  while (!output.empty()) {
    if (!output.starts_with(kHeader)) fault("a frame without its header:", std::string(output));
    output.remove_prefix(kHeader.size());
    std::size_t length = 0;
    std::size_t digits = 0;
    while (digits < output.size() && output[digits] >= '0' && output[digits] <= '9') {
      length = length * 10 + static_cast<std::size_t>(output[digits++] - '0');
    }
    output.remove_prefix(digits);
    if (digits == 0 || !output.starts_with("\r\n\r\n") || output.size() < 4 + length) {
      fault("a frame whose header is not whole:", std::string(output));
    }
    const json message = json::parse(output.substr(4, length), nullptr, false);
    output.remove_prefix(4 + length);
    if (!message.is_object() || message.value("jsonrpc", "") != "2.0") {
      fault("a frame that is no message:", message.dump());
    }
    if (message.contains("method")) {
      if (!message["method"].is_string() || message.contains("id")) fault("a bad notification");
      continue;
    }
    if (!message.contains("id") || message.contains("result") == message.contains("error")) {
      fault("a bad response:", message.dump());
    }
    if (!message["id"].is_null()) ++answered[message["id"]];
  }
  return answered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool raw = bytes.starts_with("R");
  std::string input = prologue();
  std::map<json, int> required{{"start", 1}, {"end", 1}};
  std::map<json, int> allowed = required;
  if (raw) {
    input += bytes.substr(1);
  } else {
    bool exits = false;
    for (std::size_t at = 0; at <= bytes.size() && !exits;) {
      const std::size_t end = std::min(bytes.find(kPieceSeparator, at), bytes.size());
      const std::string piece(bytes.substr(at, end - at));
      input += framed(piece);
      exits = expect(piece, required, allowed);
      at = end + 1;
    }
    if (exits) required.erase("end");
  }
  input += epilogue();

  std::size_t at = 0;
  std::string output;
  solvane::lsp::serve(
      [&](char* buffer, std::size_t room) {
        const std::size_t given = std::min(room, input.size() - at);
        std::copy_n(input.data() + at, given, buffer);
        at += given;
        return given;
      },
      [&](std::string_view written) {
        output += written;
        return true;
      },
      {"fuzz",
       [](solvane::Compilation& compilation, std::string_view text) {
         return solvane::varno::compileSource(compilation, text);
       }},
      [&] { return at < input.size(); });

  const std::map<json, int> answered = answersOf(output);
  if (raw) return 0;
  for (const auto& [id, count] : required) {
    const auto found = answered.find(id);
    if (found == answered.end() || found->second < count) fault("a request unanswered:", id.dump());
  }
  for (const auto& [id, count] : answered) {
    const auto found = allowed.find(id);
    if (found == allowed.end() || count > found->second) fault("an answer too many:", id.dump());
  }
  return 0;
}
