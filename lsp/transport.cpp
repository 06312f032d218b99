#include "lsp/transport.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <new>
#include <optional>

namespace solvane::lsp {

namespace {

constexpr std::string_view kContentLength = "content-length";
// A resynchronisation looks for the header's name with its colon: bytes that
// only repeat the name are junk, however many times they do.
constexpr std::string_view kContentLengthHeader = "content-length:";
constexpr std::string_view kLineBreaks = "\r\n";
constexpr std::string_view kCrLf = "\r\n";
constexpr std::size_t kReadSize = 64 * 1024;

// Header names are ASCII; the locale has no say in them.
char lowered(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lowered(x) == lowered(y);
         });
}

std::size_t findHeaderName(std::string_view text, std::size_t from) {
  for (std::size_t at = from; at + kContentLengthHeader.size() <= text.size(); ++at) {
    if (equalsIgnoringCase(text.substr(at, kContentLengthHeader.size()), kContentLengthHeader))
      return at;
  }
  return std::string_view::npos;
}

// A header name is a token: visible characters other than the separators.
bool isHeaderName(std::string_view name) {
  constexpr std::string_view kSeparators = "()<>@,;:\\\"/[]?={} \t";
  return !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
    return c > 32 && c < 127 && kSeparators.find(c) == std::string_view::npos;
  });
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The length of the line break at the front of `text`: CR LF, or a bare CR or LF.
std::size_t lineBreakSize(std::string_view text) {
  return text.starts_with(kCrLf) ? 2 : 1;
}

// What a header block is: a header with its content length, a header without
// a valid one (none, two, or a value that is no length), or bytes that are no
// header at all.
struct Header {
  enum class Kind { Valid, WithoutLength, Junk };
  Kind kind;
  std::size_t length = 0;
};

// The lines of a block end at any line break: one that is not CR LF makes the
// block damaged, but it still ends the line.
Header headerOf(std::string_view block) {
  std::optional<std::size_t> length;
  bool valid = true;
  while (!block.empty()) {
    const std::size_t end = std::min(block.find_first_of(kLineBreaks), block.size());
    const std::string_view line = block.substr(0, end);
    block.remove_prefix(end == block.size() ? end : end + lineBreakSize(block.substr(end)));
    const std::size_t colon = line.find(':');
    const std::string_view name = line.substr(0, std::min(colon, line.size()));
    // Bytes run into a header, as the tail of a message whose length was too
    // short, are junk before it.
    const bool runInto =
        name.size() > kContentLength.size() &&
        equalsIgnoringCase(name.substr(name.size() - kContentLength.size()), kContentLength);
    if (colon == std::string_view::npos || !isHeaderName(name) || runInto) {
      return {Header::Kind::Junk};
    }
    if (!equalsIgnoringCase(name, kContentLength)) continue;
    const std::string_view value = trimmed(line.substr(colon + 1));
    std::size_t parsed = 0;
    const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (length || value.empty() || error != std::errc() || rest != value.data() + value.size() ||
        parsed > MessageReader::kMaxContentLength) {
      valid = false;
    }
    length = parsed;
  }
  if (!valid || !length) return {Header::Kind::WithoutLength};
  return {Header::Kind::Valid, *length};
}

}  // namespace

ByteSource fileSource(int fd) {
  return [fd](char* buffer, std::size_t size) -> std::size_t {
    for (;;) {
      const ssize_t got = read(fd, buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) return 0;
    }
  };
}

ByteReady fileReady(int fd) {
  return [fd] {
    pollfd ready{fd, POLLIN, 0};
    return poll(&ready, 1, 0) > 0;
  };
}

ByteSink fileSink(int fd) {
  return [fd](std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = write(fd, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  };
}

// How far the header block at the front of the buffer has arrived: not yet to
// its end, past the longest accepted, or whole, with whether a line break in it
// was not CR LF.
struct MessageReader::Block {
  enum class Kind { Incomplete, TooLong, Whole };
  Kind kind;
  std::size_t lines = 0;  // the header lines, up to the blank line
  std::size_t size = 0;   // with the blank line
  bool bareBreaks = false;
};

MessageReader::Block MessageReader::headerBlock() {
  bool bare = false;
  std::size_t lineStart = 0;
  const std::string_view buffer = buffered();
  for (std::size_t from = unbroken_;;) {
    const std::size_t at = buffer.find_first_of(kLineBreaks, from);
    if (lineStart == 0) unbroken_ = std::min(at, buffer.size());
    if (at == std::string::npos || at > kMaxHeaderBlock) {
      return {buffer.size() > kMaxHeaderBlock ? Block::Kind::TooLong : Block::Kind::Incomplete};
    }
    // A CR at the end of what has arrived may be the first half of CR LF.
    if (buffer[at] == '\r' && at + 1 == buffer.size() && !ended_) return {Block::Kind::Incomplete};
    const std::size_t size = lineBreakSize(buffer.substr(at));
    bare = bare || size == 1;
    if (at == lineStart) return {Block::Kind::Whole, at, at + size, bare};
    from = lineStart = at + size;
  }
}

bool MessageReader::fill() {
  if (ended_) return false;
  // The bytes already taken are dropped once they are most of the buffer, so
  // that taking bytes from its front costs no copy of what follows.
  if (start_ > 0 && start_ >= bytes_.size() / 2) {
    bytes_.erase(0, start_);
    start_ = 0;
  }
  const std::size_t size = bytes_.size();
  bytes_.resize(size + kReadSize);
  const std::size_t got = source_(bytes_.data() + size, kReadSize);
  bytes_.resize(size + got);
  if (got == 0) ended_ = true;
  return got > 0;
}

void MessageReader::erase(std::size_t count) {
  start_ += count;
  unbroken_ -= std::min(unbroken_, count);
}

bool MessageReader::drop(std::size_t count) {
  for (;;) {
    const std::size_t taken = std::min(count, buffered().size());
    erase(taken);
    count -= taken;
    if (count == 0) return true;
    if (!fill()) return false;
  }
}

// The tail that is kept is the longest that begins a Content-Length header.
bool MessageReader::resynchronise(std::size_t from) {
  const std::string_view buffer = buffered();
  const std::size_t next = findHeaderName(buffer, from);
  if (next != std::string::npos) {
    erase(next);
    return true;
  }
  std::size_t tail = std::min(buffer.size(), kContentLengthHeader.size() - 1);
  while (tail > 0 && !equalsIgnoringCase(buffer.substr(buffer.size() - tail),
                                         kContentLengthHeader.substr(0, tail))) {
    --tail;
  }
  erase(buffer.size() - tail);
  return false;
}

bool MessageReader::waiting() const {
  return buffered().find_first_not_of(kLineBreaks) != std::string::npos || (ready_ && ready_());
}

Frame MessageReader::next() {
  for (;;) {
    Frame frame = nextFrame();
    const bool damage = frame.kind == Frame::Kind::Malformed;
    if (!damage || !inDamage_) {
      inDamage_ = damage;
      return frame;
    }
  }
}

Frame MessageReader::nextFrame() {
  for (;;) {
    // After a header without a valid length, its content runs up to the next
    // header, unknown to the end.
    if (skippingContent_ && !resynchronise(0)) {
      if (!fill()) return {};
      continue;
    }
    skippingContent_ = false;
    // Line breaks between messages are no damage.
    erase(std::min(buffered().find_first_not_of(kLineBreaks), buffered().size()));
    if (buffered().empty()) {
      if (!fill()) return {};
      continue;
    }

    const Block block = headerBlock();
    if (block.kind == Block::Kind::Incomplete && fill()) continue;
    if (block.kind != Block::Kind::Whole) {
      // A header block too long, or cut off by the end of the stream.
      if (!resynchronise(1) && ended_) erase(buffered().size());
      return {Frame::Kind::Malformed, {}};
    }
    const Header header = headerOf(buffered().substr(0, block.lines));
    if (header.kind == Header::Kind::Junk) {
      resynchronise(1);
      return {Frame::Kind::Malformed, {}};
    }
    erase(block.size);
    if (header.kind == Header::Kind::WithoutLength) {
      skippingContent_ = true;
      return {Frame::Kind::Malformed, {}};
    }
    // A header whose lines end otherwise than by CR LF is damage, but its length
    // still tells where the next message begins.
    if (block.bareBreaks) {
      if (!drop(header.length)) return {};
      return {Frame::Kind::Malformed, {}};
    }
    return content(header.length);
  }
}

// The content is read straight into a string of its size, so that a big message
// takes its size once; one too big for the memory there is, is skipped.
Frame MessageReader::content(std::size_t length) {
  Frame frame{Frame::Kind::Message, {}};
  try {
    frame.body.resize(length);
  } catch (const std::bad_alloc&) {
    if (!drop(length)) return {};
    return {Frame::Kind::OutOfMemory, {}};
  }
  const std::size_t given = std::min(length, buffered().size());
  std::copy_n(buffered().data(), given, frame.body.data());
  erase(given);
  for (std::size_t at = given; at < length;) {
    const std::size_t got = source_(frame.body.data() + at, length - at);
    if (got == 0) {
      ended_ = true;
      return {};
    }
    at += got;
  }
  return frame;
}

// The header and the content are written apart, so that a big message is not
// copied to put its header in front of it.
bool writeMessage(const ByteSink& sink, std::string_view body) {
  const std::string header = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  return sink(header) && sink(body);
}

}  // namespace solvane::lsp
