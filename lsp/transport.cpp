#include "lsp/transport.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <optional>

namespace solvane::lsp {

namespace {

constexpr std::string_view kContentLength = "content-length";
constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr std::size_t kReadSize = 64 * 1024;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::size_t findContentLength(std::string_view text, std::size_t from) {
  for (std::size_t at = from; at + kContentLength.size() <= text.size(); ++at) {
    if (equalsIgnoringCase(text.substr(at, kContentLength.size()), kContentLength)) return at;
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

// What a header block is: a header with its content length, a header without
// a valid one (none, two, or a value that is no length), or bytes that are no
// header at all.
struct Header {
  enum class Kind { Valid, WithoutLength, Junk };
  Kind kind;
  std::size_t length = 0;
};

Header headerOf(std::string_view block) {
  std::optional<std::size_t> length;
  bool valid = true;
  while (!block.empty()) {
    const std::size_t end = std::min(block.find("\r\n"), block.size());
    const std::string_view line = block.substr(0, end);
    block.remove_prefix(std::min(block.size(), end + 2));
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

bool MessageReader::fill() {
  if (ended_) return false;
  const std::size_t size = buffer_.size();
  buffer_.resize(size + kReadSize);
  const std::size_t got = source_(buffer_.data() + size, kReadSize);
  buffer_.resize(size + got);
  if (got == 0) ended_ = true;
  return got > 0;
}

// The tail that is kept is the longest that begins a Content-Length header.
bool MessageReader::resynchronise(std::size_t from) {
  const std::size_t next = findContentLength(buffer_, from);
  if (next != std::string::npos) {
    buffer_.erase(0, next);
    return true;
  }
  std::size_t tail = std::min(buffer_.size(), kContentLength.size() - 1);
  while (tail > 0 && !equalsIgnoringCase(std::string_view(buffer_).substr(buffer_.size() - tail),
                                         kContentLength.substr(0, tail))) {
    --tail;
  }
  buffer_.erase(0, buffer_.size() - tail);
  return false;
}

Frame MessageReader::next() {
  for (;;) {
    // After a header without a valid length, its content runs up to the next
    // header, unknown to the end.
    if (skippingContent_ && !resynchronise(0)) {
      if (!fill()) return {};
      continue;
    }
    skippingContent_ = false;
    // Line breaks between messages are no damage.
    buffer_.erase(0, std::min(buffer_.find_first_not_of("\r\n"), buffer_.size()));
    if (buffer_.empty()) {
      if (!fill()) return {};
      continue;
    }

    const std::size_t end = buffer_.find(kHeaderEnd);
    if (end == std::string::npos) {
      if (buffer_.size() <= kMaxHeaderBlock && fill()) continue;
      // A header block too long, or cut off by the end of the stream.
      if (!resynchronise(1) && ended_) buffer_.clear();
      return {Frame::Kind::Malformed, {}};
    }
    const Header header = end <= kMaxHeaderBlock
                              ? headerOf(std::string_view(buffer_).substr(0, end))
                              : Header{Header::Kind::Junk};
    if (header.kind == Header::Kind::Junk) {
      resynchronise(1);
      return {Frame::Kind::Malformed, {}};
    }
    buffer_.erase(0, end + kHeaderEnd.size());
    if (header.kind == Header::Kind::WithoutLength) {
      skippingContent_ = true;
      return {Frame::Kind::Malformed, {}};
    }
    while (buffer_.size() < header.length) {
      if (!fill()) {
        buffer_.clear();
        return {};
      }
    }
    Frame frame{Frame::Kind::Message, buffer_.substr(0, header.length)};
    buffer_.erase(0, header.length);
    return frame;
  }
}

bool writeMessage(const ByteSink& sink, std::string_view body) {
  std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  message += body;
  return sink(message);
}

}  // namespace solvane::lsp
