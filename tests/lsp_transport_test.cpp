// The framing of messages on a stream: each message whole, each run of damage
// reported once, and the same frames however the stream arrives in pieces; and
// the JSON text of a message made fit for the parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lsp/json_text.h"
#include "lsp/transport.h"

namespace solvane::lsp {
namespace {

// A message's content, or "!" for bytes that were no message.
std::vector<std::string> framesOf(const std::string& stream, std::size_t piece) {
  std::size_t at = 0;
  MessageReader reader([&](char* buffer, std::size_t size) {
    const std::size_t given = std::min({size, piece, stream.size() - at});
    std::copy_n(stream.data() + at, given, buffer);
    at += given;
    return given;
  });
  std::vector<std::string> frames;
  for (Frame frame = reader.next(); frame.kind != Frame::Kind::End; frame = reader.next()) {
    frames.push_back(frame.kind == Frame::Kind::Message ? frame.body : "!");
    if (frames.size() > 100) break;
  }
  return frames;
}

TEST(MessageReader, ReadsMessagesAndReportsEachRunOfDamageOnce) {
  using namespace std::string_literals;
  const std::string stream =
      "Content-Length: 2\r\n\r\n{}"
      "\r\n\r\n"  // line breaks between messages
      "content-length: 3\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n[1]"
      "noise, and then "  // bytes before a header
      "Content-Length: 1\r\n\r\nx"
      "Content-Length: 2x\r\n\r\nzz"  // a length that is none: its content is skipped
      "Content-Length: 4\r\n\r\n\"ok\""
      "tailContent-Length: 1\r\n\r\ny"  // the tail of a message run into the next header
      "Content-Length: 1\r\nContent-Length: 1\r\n\r\nzz"  // two bad headers in a row:
      "Content-Length: 99999999999999999999\r\n\r\n"      // one run of damage
      "Content-Length: 3\r\n\r\n\xFF\x00\xFE"  // any bytes: JSON is the server's business
      "Content-Length: 10\r\n\r\nabc"s;        // cut off by the end of the stream
  const std::vector<std::string> expected = {
      "{}", "[1]", "!", "x", "!", "\"ok\"", "!", "y", "!", std::string("\xFF\x00\xFE", 3)};
  for (const std::size_t piece : {stream.size(), std::size_t{1}, std::size_t{7}}) {
    EXPECT_EQ(framesOf(stream, piece), expected) << "in pieces of " << piece;
  }
}

// A header whose lines end in a bare LF or a bare CR is damage; its length still
// says where it ends, so the message after it is read whole, even when the
// damaged content holds a header of its own.
TEST(MessageReader, AHeaderWithBareLineBreaksCostsOnlyItsOwnMessage) {
  const std::string inner = "Content-Length: 2\r\n\r\n{}";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"bare LF", "Content-Length: 3\n\n[1]"},
      {"bare CR", "Content-Length: 3\r\r[1]"},
      {"LF after CR LF", "Content-Length: 3\r\n\n[1]"},
      {"bare LF between lines", "Content-Type: x\nContent-Length: 3\r\n\r\n[1]"},
      {"bare LF, a header in its content",
       "Content-Length: " + std::to_string(inner.size()) + "\n\n" + inner},
  };
  for (const auto& [name, damaged] : cases) {
    const std::string stream = damaged + "Content-Length: 4\r\n\r\n\"ok\"";
    for (const std::size_t piece : {stream.size(), std::size_t{1}}) {
      EXPECT_EQ(framesOf(stream, piece), (std::vector<std::string>{"!", "\"ok\""}))
          << name << " in pieces of " << piece;
    }
  }
}

// Megabytes of junk made of the header's name, with or without its colon, are
// one run of damage, read through in one pass.
TEST(MessageReader, LongJunkOfHeaderNamesIsOneRunOfDamage) {
  for (const std::string unit : {"Content-Length", "Content-Length:", "content-length: x"}) {
    std::string stream;
    while (stream.size() < (4u << 20)) stream += unit;
    stream += "\r\n\r\nContent-Length: 2\r\n\r\n{}";
    EXPECT_EQ(framesOf(stream, 65536), (std::vector<std::string>{"!", "{}"})) << unit;
  }
}

TEST(MessageReader, AHeaderThatNeverEndsIsDamageAndTheEndOfTheStreamEndsIt) {
  EXPECT_EQ(framesOf("Content-Length: 5\r\n", 1000), std::vector<std::string>{"!"});
  EXPECT_EQ(framesOf(std::string(20000, 'a'), 1000).front(), "!");
  EXPECT_TRUE(framesOf("", 1000).empty());
  EXPECT_TRUE(framesOf("\r\n\r\n", 1000).empty());
}

TEST(MessageWriter, FramesTheContentWithItsLengthInBytes) {
  std::string written;
  EXPECT_TRUE(writeMessage(
      [&](std::string_view bytes) {
        written += bytes;
        return true;
      },
      "{\"a\":\"\xC3\xA9\"}"));
  EXPECT_EQ(written, "Content-Length: 10\r\n\r\n{\"a\":\"\xC3\xA9\"}");
  EXPECT_FALSE(writeMessage([](std::string_view) { return false; }, "{}"));
}

// A lone surrogate escape is read as the replacement character; a pair, an
// escaped backslash before a "u" and every other escape stay as they are.
TEST(JsonText, LoneSurrogateEscapesBecomeTheReplacementCharacter) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"("\ud83d")", R"("\ufffd")"},
      {R"("\ude00")", R"("\ufffd")"},
      {R"("\uD83D!")", R"("\ufffd!")"},
      {R"("\ud83d\ude00")", R"("\ud83d\ude00")"},
      {R"("\ud83d\ud83d\ude00")", R"("\ufffd\ud83d\ude00")"},
      {R"("\ude00\ud83d")", R"("\ufffd\ufffd")"},
      {R"("\ud83d\n")", R"("\ufffd\n")"},
      {R"("\\ud83d")", R"("\\ud83d")"},
      {R"("\\\ud83d")", R"("\\\ufffd")"},
      {R"("\u0041\ud7ff\ue000")", R"("\u0041\ud7ff\ue000")"},
      {R"("\ud8)", R"("\ud8)"},
      {R"(\)", R"(\)"},
  };
  for (const auto& [json, expected] : cases) {
    std::string mended = json;
    replaceLoneSurrogates(mended);
    EXPECT_EQ(mended, expected) << json;
  }
}

}  // namespace
}  // namespace solvane::lsp
