#include "output/listing.h"

#include <array>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "output/function_index.h"
#include "output/mnemonics.h"
#include "output/text_buffer.h"
#include "program/code_buffer.h"
#include "program/code_words.h"
#include "program/constant_pool.h"
#include "program/symbol_table.h"

namespace solvane {

namespace {

// The argument shown for a word whose opcode the machine does not have.
constexpr std::string_view kUnknownArgument = "?????";

// A FetchConstant shows its text between double quotes, cut to this many bytes
// with the quotes counted.
constexpr std::size_t kQuotedConstantWidth = 30;

// What the inspector writes after a constant text that it cut, before the
// constant's index in six hexadecimal digits and a closing parenthesis.
constexpr std::string_view kCutMark = "... (constant ";

// Each word line opens with eight spaces, then the address, opcode and operand
// as lowercase hexadecimal of six, two and six digits.
constexpr std::size_t kFieldIndent = 8;
constexpr int kAddressDigits = 6;
constexpr int kOpcodeDigits = 2;
constexpr int kOperandDigits = 6;
constexpr int kLongestAddress = 8;

// Room for everything of a word line but a function's name or an escaped
// constant: the fields, the mnemonic, an unescaped constant or the unknown
// argument, and the line end.
constexpr std::size_t kLineRoom = kFieldIndent + kLongestAddress + 1 + kOpcodeDigits + 1 +
                                  kOperandDigits + 1 + MnemonicTable::kTextSize +
                                  kQuotedConstantWidth + 1;

// The listing goes to its stream in pieces of about this many bytes.
constexpr std::size_t kListingBlock = std::size_t{1} << 18;

constexpr char kHexDigits[] = "0123456789abcdef";

// The two lowercase hexadecimal digits of every byte value: "000102...feff".
constexpr std::array<char, 512> kHexPairs = [] {
  std::array<char, 512> pairs{};
  for (int value = 0; value < 256; ++value) {
    pairs[2 * value] = kHexDigits[value >> 4];
    pairs[2 * value + 1] = kHexDigits[value & 0xF];
  }
  return pairs;
}();

// The lowercase hexadecimal digits of the low `Digits` / 2 bytes of `value`,
// two at a time; returns the end of the digits.
template <int Digits>
char* putHexDigits(char* at, uint32_t value) {
  static_assert(Digits % 2 == 0);
  for (int pair = Digits / 2 - 1; pair >= 0; --pair, value >>= 8) {
    std::memcpy(at + 2 * pair, &kHexPairs[2 * (value & 0xFF)], 2);
  }
  return at + Digits;
}

// An address as "%06x" prints it: six digits, or as many more as it needs.
char* putAddress(char* at, uint32_t address) {
  if (address >> 28 != 0) return putHexDigits<kLongestAddress>(at, address);
  if (address >> 24 != 0) *at++ = kHexDigits[address >> 24];
  return putHexDigits<kAddressDigits>(at, address);
}

// The immutable table of every word's name, built on first use. A listing asks
// for it once, rather than passing the guard of a local static on every line.
const MnemonicTable& mnemonicTable() {
  static const MnemonicTable mnemonics;
  return mnemonics;
}

// The fields "        %06x %02x %06x " and the mnemonic with its space; inline,
// as every word line goes through it.
inline char* putFieldsAndMnemonic(char* at, uint32_t address, uint32_t word,
                                  const MnemonicTable& mnemonics) {
  std::memset(at, ' ', kFieldIndent);
  at = putAddress(at + kFieldIndent, address);
  *at++ = ' ';
  at = putHexDigits<kOpcodeDigits>(at, opcodeOf(word));
  *at++ = ' ';
  at = putHexDigits<kOperandDigits>(at, operandOf(word));
  *at++ = ' ';
  const MnemonicTable::Text& mnemonic = mnemonics.of(word);
  std::memcpy(at, mnemonic.bytes, MnemonicTable::kTextSize);
  return at + mnemonic.length;
}

// The text between double quotes, the closing one left off on request, written
// at `at`, where there is room for it; returns the end.
char* putQuoted(char* at, std::string_view inner, bool closed) {
  *at++ = '"';
  if (!inner.empty()) std::memcpy(at, inner.data(), inner.size());
  at += inner.size();
  if (closed) *at++ = '"';
  return at;
}

// A piece of text of any length after the line so far, which ends at `at`;
// returns where the line ends now, with room for the line end after it.
char* putPiece(TextBuffer& out, char* at, std::string_view piece) {
  out.commit(at);
  out.append(piece);
  return out.reserve(1);
}

// The quoted constant text, cut to the listing's width; escaped on request.
// Inline, so that the listing's unescaped path is a few stores.
//
// The listing leaves a cut text's closing quote off, which is all that shows
// the cut. The inspector, which escapes, closes every text and follows a cut one
// with kCutMark and the constant's index, under which its constants section
// shows the text whole.
inline char* putQuotedConstant(TextBuffer& out, char* at, std::string_view text, bool escape,
                               uint32_t index) {
  const std::string_view inner = text.substr(0, kQuotedConstantWidth - 1);
  if (!escape) return putQuoted(at, inner, text.size() + 2 <= kQuotedConstantWidth);
  const std::string escaped = escapeText(inner);
  out.commit(at);
  at = putQuoted(out.reserve(escaped.size() + 2 + kCutMark.size() + kOperandDigits + 2), escaped,
                 true);
  if (inner.size() == text.size()) return at;
  std::memcpy(at, kCutMark.data(), kCutMark.size());
  at = putHexDigits<kOperandDigits>(at + kCutMark.size(), index);
  *at++ = ')';
  return at;
}

// One word line into `out`, written in place except for the texts that may be
// longer than the room reserved. `Texts` gives the texts behind the operands: a
// constant's by constantText, a function's name by functionNameAt, and whether
// constants are escaped by escapeConstants.
template <typename Texts>
void putCodeLine(TextBuffer& out, uint32_t address, uint32_t word, const Texts& texts,
                 const MnemonicTable& mnemonics) {
  char* at = putFieldsAndMnemonic(out.reserve(kLineRoom), address, word, mnemonics);
  const uint32_t operand = operandOf(word);
  switch (opcodeOf(word)) {
    case kJump:
    case kJumpFalse:
    case kStoreFP:
    case kFetchFP:
    case kOperate:
    case kReturn:
    case kAllocateLocals:
      break;
    case kFetchConstant:
      at = putQuotedConstant(out, at, texts.constantText(operand), texts.escapeConstants, operand);
      break;
    case kCall:
      at = putPiece(out, at, texts.functionNameAt(operand));
      break;
    default:
      std::memcpy(at, kUnknownArgument.data(), kUnknownArgument.size());
      at += kUnknownArgument.size();
  }
  *at++ = '\n';
  out.commit(at);
}

// The listing's texts: constants as the pool holds them, referenced rather
// than copied, and the bare names of the functions.
class ListingTexts {
 public:
  static constexpr bool escapeConstants = false;

  ListingTexts(const ConstantPool& pool, const FunctionIndex& functions)
      : pool_(pool), functions_(functions), undefined_(pool.constantText(pool.count())) {}

  std::string_view constantText(uint32_t index) const {
    return index < pool_.count() ? std::string_view(pool_.text(index)) : undefined_;
  }
  std::string_view functionNameAt(uint32_t address) const { return functions_.nameAt(address); }

 private:
  const ConstantPool& pool_;
  const FunctionIndex& functions_;
  // What the pool shows for an index beyond its constants, asked for once.
  const std::string undefined_;
};

bool put(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

}  // namespace

// The lines gather in one buffer that goes to the stream whenever it holds a
// block; the labels come from the index in address order, one cursor step at a
// time.
bool writeListing(std::FILE* listing, const CodeBuffer& code, const ConstantPool& pool,
                  const Dictionary& root) {
  const FunctionIndex functions(root);
  const ListingTexts texts(pool, functions);
  const std::span<const FunctionIndex::Entry> labels = functions.entries();
  auto label = labels.begin();
  const MnemonicTable& mnemonics = mnemonicTable();
  TextBuffer out(kListingBlock + kLineRoom);
  bool written = true;
  for (uint32_t address = 0; address < code.count && written; ++address) {
    if (label != labels.end() && addressOf(*label) == address) {
      out.append(nameOf(*label));
      out.append('\n');
      ++label;
    }
    putCodeLine(out, address, code.words[address], texts, mnemonics);
    if (out.size() >= kListingBlock) {
      written = put(listing, out.text());
      out.clear();
    }
  }
  if (written) written = put(listing, out.text());
  return std::fflush(listing) == 0 && written && !std::ferror(listing);
}

std::string formatCodeLine(uint32_t address, uint32_t word, const CodeLineTexts& texts) {
  TextBuffer line;
  putCodeLine(line, address, word, texts, mnemonicTable());
  return std::string(line.text());
}

std::string escapeText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '"':
        escaped += "\\\"";
        break;
      case '\a':
        escaped += "\\a";
        break;
      case '\b':
        escaped += "\\b";
        break;
      case '\f':
        escaped += "\\f";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\v':
        escaped += "\\v";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          // Three octal digits always, so that a following digit cannot join the escape.
          const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                                static_cast<char>('0' + ((byte >> 3) & 7)),
                                static_cast<char>('0' + (byte & 7))};
          escaped.append(octal, sizeof octal);
        } else {
          escaped += c;
        }
    }
  }
  return escaped;
}

}  // namespace solvane
