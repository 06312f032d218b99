/*
 * Renders the calls, outcome and final state of a run as lines of text or as JSON objects, and
 * hands them to the writer's callback. Both forms take the same events; the transcript form passes
 * its texts through quotedText, so a newline in a game text cannot split a line.
 */
#include "machine/transcript.h"

#include <cstdio>

#include <nlohmann/json.hpp>

namespace solvane::machine {

namespace {

// Keys in the order written, as a transcript reads best.
using OrderedJson = nlohmann::ordered_json;

constexpr std::string_view kNot = "$NOT";

// Bytes that are not UTF-8 become U+FFFD, as in every JSON that varno prints.
std::string dumped(const OrderedJson& json) {
  // The indent of -1 keeps an object on one line. The default error handler would throw on bytes
  // that are not UTF-8.
  return json.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

std::string quotedList(const std::string_view name, std::span<const std::string> texts) {
  std::string line(name);
  line += '(';
  for (std::size_t index = 0; index < texts.size(); ++index) {
    if (index != 0) line += ", ";
    line += quotedText(texts[index]);
  }
  return line += ')';
}

}  // namespace

std::string quotedText(std::string_view text) {
  std::string out(1, '"');
  for (const char byte : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for control
    // bytes below; as unsigned they are written unchanged.
    const auto code = static_cast<unsigned char>(byte);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += byte;
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (code < 0x20 || code == 0x7F) {
      // Room for the backslash, the x, two digits and the terminating zero; a CR becomes \x0D.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", code);
      out += escape;
    } else {
      out += byte;
    }
  }
  return out += '"';
}

void EventWriter::call(const SystemCall& call) {
  if (call.name == kNot) return;
  if (format_ == EventFormat::kJson) {
    OrderedJson args = OrderedJson::array();
    for (const Value& arg : call.args) args.push_back(std::string(arg.text()));
    line_(dumped({{"call", call.name}, {"args", std::move(args)}, {"result", call.result}}));
    return;
  }
  std::vector<std::string> args;
  for (const Value& arg : call.args) args.emplace_back(arg.text());
  line_(quotedList(call.name, args) + " = " + quotedText(call.result));
}

void EventWriter::end(const Outcome& outcome) {
  if (format_ == EventFormat::kJson) {
    OrderedJson json;
    if (outcome.returned) {
      json["return"] = outcome.result;
    } else {
      json["fault"] = outcome.fault;
      json["address"] = outcome.address;
    }
    // The step count stands in the JSON form for returns and faults alike, while the transcript
    // form leaves it out.
    json["steps"] = outcome.steps;
    line_(dumped(json));
    return;
  }
  if (outcome.returned) {
    line_("return " + quotedText(outcome.result));
    return;
  }
  line_("fault: " + std::string(outcome.fault) + " at address " + std::to_string(outcome.address));
}

void EventWriter::state(const std::vector<StateEntry>& entries) {
  if (format_ == EventFormat::kJson) {
    OrderedJson list = OrderedJson::array();
    for (const StateEntry& entry : entries) {
      OrderedJson row = OrderedJson::array({entry.getter});
      for (const std::string& key : entry.keys) row.push_back(key);
      row.push_back(entry.value);
      list.push_back(std::move(row));
    }
    line_(dumped({{"state", std::move(list)}}));
    return;
  }
  // No entries give no lines here, whereas the JSON form still writes one object with an empty
  // list.
  for (const StateEntry& entry : entries) {
    line_("state " + quotedList(entry.getter, entry.keys) + " = " + quotedText(entry.value));
  }
}

}  // namespace solvane::machine
