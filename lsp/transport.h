// The framing of the protocol's messages on a byte stream: a header block of
// "Name: value" lines with a Content-Length, a blank line, and that many bytes
// of JSON. A damaged stream is resynchronised at the next Content-Length header,
// so that one bad message costs no more than itself.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace solvane::lsp {

// Reads up to `size` bytes into `buffer`; 0 at the end of the stream or on an
// error that ends it.
using ByteSource = std::function<std::size_t(char* buffer, std::size_t size)>;
// Writes all of the bytes, or returns false.
using ByteSink = std::function<bool(std::string_view bytes)>;

// A stream read from a file descriptor, and one written to it.
ByteSource fileSource(int fd);
ByteSink fileSink(int fd);

struct Frame {
  enum class Kind {
    Message,    // `body` holds the message's content
    Malformed,  // bytes that are no message: a header block without a valid length
    End,        // the stream has ended
  };
  Kind kind = Kind::End;
  std::string body;
};

class MessageReader {
 public:
  // The largest header block and content accepted; a longer one is malformed.
  static constexpr std::size_t kMaxHeaderBlock = 8 * 1024;
  static constexpr std::size_t kMaxContentLength = 256 * 1024 * 1024;

  explicit MessageReader(ByteSource source) : source_(std::move(source)) {}

  Frame next();

 private:
  // Reads more bytes into the buffer; false at the end of the stream.
  bool fill();
  // Drops the bytes before the next Content-Length header at `from` or after,
  // or all but a tail that may begin one; true when there is one.
  bool resynchronise(std::size_t from);

  ByteSource source_;
  std::string buffer_;
  bool ended_ = false;
  bool skippingContent_ = false;
};

// Writes one message with its header; false when the stream is broken.
bool writeMessage(const ByteSink& sink, std::string_view body);

}  // namespace solvane::lsp
