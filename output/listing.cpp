#include "output/listing.h"

#include <array>
#include <span>
#include <unordered_map>

#include "program/catalogue.h"
#include "program/code_buffer.h"
#include "program/code_words.h"
#include "program/constant_pool.h"
#include "program/symbol_table.h"

namespace solvane {

namespace {

struct OpcodeName {
  int32_t opcode;
  const char* mnemonic;
};

// The mnemonics of the opcodes. The last row is the fallback: it is never
// compared, and names every opcode that no other row holds.
constexpr std::array<OpcodeName, 9> kOpcodeNames = {{
    {7, "call"},
    {2, "FetchConstant"},
    {1, "Jump"},
    {3, "JumpFalse"},
    {4, "Store_FP"},
    {5, "Fetch_FP"},
    {8, "$RETURN"},
    {9, "AllocateLocals"},
    {6, "?????"},
}};

// The argument shown for a word whose opcode the machine does not have.
constexpr std::string_view kUnknownArgument = "?????";

// A FetchConstant shows its text between double quotes, cut to this many bytes
// with the quotes counted.
constexpr std::size_t kQuotedConstantWidth = 30;

// Each word line opens with eight spaces, then the address, opcode and operand
// as lowercase hexadecimal of six, two and six digits.
constexpr std::size_t kFieldIndent = 8;

// Lowercase hexadecimal with leading zeros, at least `digits` long, as "%0*x".
void appendHex(std::string& line, uint32_t value, int digits) {
  char text[8];
  int length = 0;
  do {
    text[length++] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (length < digits) text[length++] = '0';
  while (length > 0) line += text[--length];
}

bool isUserFunction(const Definition& entry) {
  return entry.isFunction && !entry.isSystem;
}

// The quoted constant text, cut to the listing's width; escaped on request.
std::string quotedConstant(std::string_view text, bool escape) {
  const std::size_t innerWidth = kQuotedConstantWidth - 1;
  const std::string_view inner = text.substr(0, innerWidth);
  std::string quoted = "\"";
  quoted += escape ? escapeText(inner) : std::string(inner);
  if (text.size() + 2 <= kQuotedConstantWidth) quoted += '"';
  return quoted;
}

std::string argumentOf(uint32_t word, const CodeLineTexts& texts) {
  const uint32_t operand = operandOf(word);
  switch (opcodeOf(word)) {
    case kJump:
    case kJumpFalse:
    case kStoreFP:
    case kFetchFP:
    case kOperate:
    case kReturn:
    case kAllocateLocals:
      return {};
    case kFetchConstant:
      return quotedConstant(texts.constantText(operand), texts.escapeConstants);
    case kCall:
      return texts.functionNameAt(operand);
    default:
      return std::string(kUnknownArgument);
  }
}

// The bare name of the user function whose first word is at each address, so
// that one lookup per word replaces a walk of the tree. Where several claim one
// address (only a damaged tree has that), the first the scope walk meets wins.
class FunctionIndex {
 public:
  explicit FunctionIndex(const Dictionary& root) {
    forEachScope(root, [this](const Dictionary& scope, std::string_view) {
      for (const Definition* entry = scope.definitions.head; entry != nullptr;
           entry = entry->next) {
        if (isUserFunction(*entry)) {
          nameAt_.emplace(static_cast<uint32_t>(entry->value), entry->name);
        }
      }
    });
  }

  std::string nameAt(uint32_t address) const {
    const auto found = nameAt_.find(address);
    return found == nameAt_.end() ? std::string() : std::string(found->second);
  }

 private:
  std::unordered_map<uint32_t, std::string_view> nameAt_;
};

bool put(std::FILE* stream, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

}  // namespace

bool writeListing(std::FILE* listing, const CodeBuffer& code, const ConstantPool& pool,
                  const Dictionary& root) {
  const FunctionIndex functions(root);
  const CodeLineTexts texts{
      [&pool](uint32_t index) { return pool.constantText(index); },
      [&functions](uint32_t address) { return functions.nameAt(address); },
  };
  bool written = true;
  for (uint32_t address = 0; address < code.count && written; ++address) {
    const std::string label = functions.nameAt(address);
    if (!label.empty()) written = put(listing, label + "\n");
    if (written) written = put(listing, formatCodeLine(address, code.getWord(address), texts));
  }
  return std::fflush(listing) == 0 && written && !std::ferror(listing);
}

std::string formatCodeLine(uint32_t address, uint32_t word, const CodeLineTexts& texts) {
  const uint32_t opcode = opcodeOf(word);
  // The fields "        %06x %02x %06x ", written without a format.
  std::string line(kFieldIndent, ' ');
  appendHex(line, address, 6);
  line += ' ';
  appendHex(line, opcode, 2);
  line += ' ';
  appendHex(line, operandOf(word), 6);
  line += ' ';
  line += opcode == kOperate ? operateName(operandOf(word)) : opcodeMnemonic(opcode);
  line += ' ';
  line += argumentOf(word, texts);
  line += '\n';
  return line;
}

std::string_view opcodeMnemonic(uint32_t opcode) {
  const std::span<const OpcodeName> compared(kOpcodeNames.data(), kOpcodeNames.size() - 1);
  for (const OpcodeName& row : compared) {
    if (static_cast<uint32_t>(row.opcode) == opcode) return row.mnemonic;
  }
  return kOpcodeNames.back().mnemonic;
}

std::string_view operateName(uint32_t subOp) {
  if (const SystemFunction* function = findSystemFunctionBySubOp(subOp)) return function->name;
  const std::span<const SubOpName> names = subOpNames();
  for (const SubOpName& row : names.first(names.size() - 1)) {
    if (static_cast<uint32_t>(row.subOp) == subOp) return row.name;
  }
  return names.back().name;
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
