// The framing of the protocol's messages on a byte stream: a header block of
// "Name: value" lines with a Content-Length, each ended by CR LF, a blank line,
// and that many bytes of JSON. A damaged stream is resynchronised at the next
// Content-Length header, so that one bad message costs no more than itself, and
// a run of damage, however long, is reported once.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace solvane::lsp {

// Reads up to `size` bytes into `buffer`; 0 at the end of the stream or on an
// error that ends it.
using ByteSource = std::function<std::size_t(char* buffer, std::size_t size)>;
// Whether bytes can be read at once, without waiting for the writer.
using ByteReady = std::function<bool()>;
// Writes all of the bytes, or returns false.
using ByteSink = std::function<bool(std::string_view bytes)>;

// A stream read from a file descriptor, whether it has bytes waiting, and a
// stream written to one.
ByteSource fileSource(int fd);
ByteReady fileReady(int fd);
ByteSink fileSink(int fd);

struct Frame {
  enum class Kind {
    Message,      // `body` holds the message's content
    Malformed,    // bytes that are no message: a header block without a valid length
    OutOfMemory,  // a message too big for the memory there is, skipped
    End,          // the stream has ended
  };
  Kind kind = Kind::End;
  std::string body;
};

class MessageReader {
 public:
  // The largest header block and content accepted; a longer one is malformed.
  static constexpr std::size_t kMaxHeaderBlock = 8 * 1024;
  static constexpr std::size_t kMaxContentLength = 256 * 1024 * 1024;

  // A reader that cannot tell whether more bytes are waiting says that none are.
  explicit MessageReader(ByteSource source, ByteReady ready = nullptr)
      : source_(std::move(source)), ready_(std::move(ready)) {}

  // The next message; damage right after damage is not reported again.
  Frame next();
  // Whether more of the stream has arrived than has been taken, so that next()
  // would likely not wait.
  bool waiting() const;

 private:
  struct Block;
  Frame nextFrame();
  // The header block at the front of the buffer, as far as it has arrived.
  Block headerBlock();
  // The content of a message of this length, read past its header.
  Frame content(std::size_t length);
  // Reads more bytes into the buffer; false at the end of the stream.
  bool fill();
  // Drops `count` bytes of the stream; false when it ends first.
  bool drop(std::size_t count);
  void erase(std::size_t count);
  // Drops the bytes before the next Content-Length header at `from` or after,
  // or all but a tail that may begin one; true when there is one.
  bool resynchronise(std::size_t from);

  std::string_view buffered() const { return std::string_view(bytes_).substr(start_); }

  ByteSource source_;
  ByteReady ready_;
  // The bytes read and not yet taken are those of `bytes_` from `start_` on.
  std::string bytes_;
  std::size_t start_ = 0;
  // The bytes at the front of the buffer that hold no line break, so that a long
  // run of junk without one is not searched again at every resynchronisation.
  std::size_t unbroken_ = 0;
  bool ended_ = false;
  bool skippingContent_ = false;
  bool inDamage_ = false;
};

// Writes one message with its header; false when the stream is broken.
bool writeMessage(const ByteSink& sink, std::string_view body);

}  // namespace solvane::lsp
