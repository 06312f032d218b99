// The listing: word lines, mnemonics, arguments and labels, over programs
// assembled by hand (including words no compiler would emit) and compiled ones.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "hand_program.h"
#include "harness.h"
#include "output/listing.h"
#include "program/code_buffer.h"
#include "program/code_words.h"
#include "program/constant_pool.h"
#include "program/symbol_table.h"

namespace solvane {
namespace {

// The listing's word line for the given fields and text after them.
std::string wordLine(const char* fields, const std::string& rest) {
  return std::string("        ") + fields + " " + rest + "\n";
}

class HandListing : public HandAssembledProgram {
 protected:
  std::string listing() {
    std::FILE* stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    EXPECT_TRUE(writeListing(stream, code, pool, root()));
    std::rewind(stream);
    std::string text;
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) text.append(chunk, got);
    std::fclose(stream);
    return text;
  }

  // The listing line of the one word emitted after the header word.
  std::string lineOf(uint32_t word) {
    code.reset();
    emitAll({kHeaderWord, word});
    const std::string text = listing();
    return text.substr(text.find('\n') + 1);
  }

  // The name that a call of `address` shows: the listing's own lookup of the
  // function that starts there, also at addresses beyond the code.
  std::string calledName(uint32_t address) {
    const std::string line = lineOf(makeWord(kCall, address));
    const std::string mnemonic = "call ";
    const std::size_t name = line.rfind(mnemonic) + mnemonic.size();
    return line.substr(name, line.size() - name - 1);
  }
};

TEST_F(HandListing, ListsTheWorkedExample) {
  emitAll({0x02000001, 0x08000000, 0x02000002, 0x01000007, 0x02000003, 0x08000000, 0x08000000});
  for (const char* signature : {"a(0)", "b(0)", "c(0)"}) pool.addConstant(signature);
  function(root(), "a", 1, true);
  Dictionary& b = function(root(), "b", 3, true);
  function(b, "c", 5, true);

  EXPECT_EQ(listing(), wordLine("000000 06 000001", "Noop ") + "a\n" +
                           wordLine("000001 02 000001", "FetchConstant \"a(0)\"") +
                           wordLine("000002 08 000000", "$RETURN ") + "b\n" +
                           wordLine("000003 02 000002", "FetchConstant \"b(0)\"") +
                           wordLine("000004 01 000007", "Jump ") + "c\n" +
                           wordLine("000005 02 000003", "FetchConstant \"c(0)\"") +
                           wordLine("000006 08 000000", "$RETURN ") +
                           wordLine("000007 08 000000", "$RETURN "));
}

TEST_F(HandListing, NamesEveryKindOfWord) {
  struct Case {
    uint32_t word;
    const char* fields;
    const char* rest;
  };
  const Case cases[] = {
      // Operate words: the catalogue first, then the sub-op names, then "numeric".
      {0x06000007, "000001 06 000007", "$SAY "},
      {0x0600000F, "000001 06 00000f", "$GREP "},
      {0x06000005, "000001 06 000005", "$LISTENTEXT "},
      {0x06000017, "000001 06 000017", "$NOT "},
      {0x060000BD, "000001 06 0000bd", "$PLUS "},  // the system function $PLUS, 189
      {0x0600000C, "000001 06 00000c", "$PLUS "},  // the string operator +
      {0x06000003, "000001 06 000003", "Dup "},
      {0x06000011, "000001 06 000011", "Swap "},
      {0x06000012, "000001 06 000012", "Over "},
      {0x0600000D, "000001 06 00000d", "== "},
      {0x060000C4, "000001 06 0000c4", "nNegate "},
      {0x060000D8, "000001 06 0000d8", "numeric "},  // PreCall is in neither table
      {0x0600014E, "000001 06 00014e", "numeric "},  // the =# conversion
      {0x06FFFFFF, "000001 06 ffffff", "numeric "},
      {0x06000000, "000001 06 000000", "????? "},
      // The other opcodes show their operand only in the operand field.
      {0x01000007, "000001 01 000007", "Jump "},
      {0x03000025, "000001 03 000025", "JumpFalse "},
      {0x04000002, "000001 04 000002", "Store_FP "},
      {0x05FFFFFF, "000001 05 ffffff", "Fetch_FP "},
      {0x08002003, "000001 08 002003", "$RETURN "},
      {0x09000002, "000001 09 000002", "AllocateLocals "},
      // Opcodes the machine does not have.
      {0x00000000, "000001 00 000000", "????? ?????"},
      {0x0A000000, "000001 0a 000000", "????? ?????"},
      {0xFF123456, "000001 ff 123456", "????? ?????"},
      // A constant or function that is not there.
      {0x02000063, "000001 02 000063", "FetchConstant \"Undefined\""},
      {0x07000001, "000001 07 000001", "call "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    EXPECT_EQ(lineOf(c.word), wordLine(c.fields, c.rest));
  }
}

TEST_F(HandListing, QuotesConstantsCutToThirtyBytes) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  struct Case {
    std::size_t length;
    std::string shown;
  };
  const Case cases[] = {
      {0, "\"\""},
      {28, std::string("\"") + alphabet.substr(0, 28) + "\""},
      {29, std::string("\"") + alphabet.substr(0, 29)},
      {30, std::string("\"") + alphabet.substr(0, 29)},
      {36, std::string("\"") + alphabet.substr(0, 29)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.length));
    const Constant& constant = pool.addConstant(alphabet.substr(0, c.length));
    EXPECT_EQ(lineOf(makeWord(kFetchConstant, static_cast<uint32_t>(constant.index))),
              wordLine((std::string("000001 02 00000") + std::to_string(constant.index)).c_str(),
                       "FetchConstant " + c.shown));
  }
}

TEST_F(HandListing, ConstantWithANewlineBreaksItsLine) {
  pool.addConstant("two\nlines");
  EXPECT_EQ(lineOf(0x02000001), wordLine("000001 02 000001", "FetchConstant \"two\nlines\""));
}

TEST_F(HandListing, LabelsEveryUserFunctionAndCallsShowBareNames) {
  // f (not public) at 1 holds g at 2; h (public) at 4 holds another g at 5.
  emitAll({0x02000001, 0x02000002, 0x07000002, 0x02000003, 0x02000004, 0x07000005, 0x07000004});
  for (const char* signature : {"f(0)", "g(0)", "h(0)", "g(0) "}) pool.addConstant(signature);
  Dictionary& f = function(root(), "f", 1);
  function(f, "g", 2);
  Dictionary& h = function(root(), "h", 4, true);
  function(h, "g", 5, true);

  EXPECT_EQ(listing(), wordLine("000000 06 000001", "Noop ") + "f\n" +
                           wordLine("000001 02 000001", "FetchConstant \"f(0)\"") + "g\n" +
                           wordLine("000002 02 000002", "FetchConstant \"g(0)\"") +
                           wordLine("000003 07 000002", "call g") + "h\n" +
                           wordLine("000004 02 000003", "FetchConstant \"h(0)\"") + "g\n" +
                           wordLine("000005 02 000004", "FetchConstant \"g(0) \"") +
                           wordLine("000006 07 000005", "call g") +
                           wordLine("000007 07 000004", "call h"));
}

TEST_F(HandListing, OnlyUserFunctionsAreLabels) {
  emitAll({0x02000001, 0x08000000, 0x08000000});
  Dictionary& f = function(root(), "f", 1);
  // A parameter variable's offset and a system function's word are not addresses.
  Definition* parameter = f.addDefinition("p");
  parameter->isFrameVariable = 1;
  parameter->value = 2;
  Definition* imported = root().addFunctionDefinition("$SAY");
  imported->isSystem = 1;
  imported->value = 3;
  Definition* prototype = root().addFunctionDefinition("later");
  prototype->isPrototype = 1;

  const std::string text = listing();
  EXPECT_NE(text.find("f\n"), std::string::npos);
  EXPECT_EQ(text.find("p\n"), std::string::npos);
  EXPECT_EQ(text.find("$SAY\n"), std::string::npos);
  EXPECT_EQ(text.find("later"), std::string::npos);
  EXPECT_EQ(calledName(2), "");
  EXPECT_EQ(calledName(3), "");
}

TEST_F(HandListing, LabelIsTheFirstMatchOfTheWalk) {
  // Several functions claim one address (only a damaged tree does that): the
  // newest of a scope wins, a scope wins over its children, and the newest child
  // subtree wins over older ones.
  emitAll({0x08000000, 0x08000000, 0x08000000});
  function(root(), "older", 1);
  Dictionary& newer = function(root(), "newer", 1);
  function(newer, "inner", 1);
  Dictionary& first = function(root(), "first", 9);
  function(first, "deepOld", 2);
  Dictionary& second = function(root(), "second", 9);
  Dictionary& middle = function(second, "middle", 8);
  function(middle, "deepNew", 2);
  function(second, "sibling", 3);

  const std::string text = listing();
  EXPECT_NE(text.find("newer\n        000001"), std::string::npos) << text;
  EXPECT_NE(text.find("deepNew\n        000002"), std::string::npos) << text;
  EXPECT_NE(text.find("sibling\n        000003"), std::string::npos) << text;
  EXPECT_EQ(text.find("older"), std::string::npos) << text;
  EXPECT_EQ(text.find("deepOld"), std::string::npos) << text;

  const struct {
    uint32_t address;
    const char* name;
  } expected[] = {{0, ""}, {1, "newer"}, {2, "deepNew"}, {3, "sibling"}, {9, "second"}, {4, ""}};
  for (const auto& e : expected) EXPECT_EQ(calledName(e.address), e.name) << e.address;
}

TEST_F(HandListing, ListingOfManyBlocksIsWhole) {
  // Far more lines than one piece handed to the stream holds, with a function
  // every 1000 words and constants of every width around the cut; index 37 is
  // beyond the pool.
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (std::size_t length = 0; length < alphabet.size(); ++length) {
    pool.addConstant(alphabet.substr(0, length));
  }
  std::string expected = wordLine("000000 06 000001", "Noop ");
  char fields[32];
  for (uint32_t address = 1; address < 40000; ++address) {
    if (address % 1000 == 0) {
      std::string name = "f";
      name += std::to_string(address);
      function(root(), name, static_cast<int32_t>(address));
      expected.append(name).append("\n");
    }
    const uint32_t index = 1 + address % 37;
    code.emit(makeWord(kFetchConstant, index));
    std::snprintf(fields, sizeof fields, "%06x 02 %06x", address, index);
    const std::string text = index <= 36 ? alphabet.substr(0, index - 1) : "Undefined";
    std::string shown = "FetchConstant \"";
    shown.append(text.substr(0, 29));
    if (text.size() <= 28) shown.append("\"");
    expected.append(wordLine(fields, shown));
  }
  EXPECT_EQ(listing(), expected);
}

TEST_F(HandListing, ReportsAStreamThatCannotBeWritten) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  EXPECT_FALSE(writeListing(full, code, pool, root()));
  std::fclose(full);
}

TEST(CodeLineTest, EscapesConstantsOnRequest) {
  const CodeLineTexts texts{
      [](uint32_t) {
        return std::string_view(
            "a\"b\\c\nd\te\x01"
            "9\x7f"
            "z");
      },
      [](uint32_t) { return std::string(); },
      true,
  };
  EXPECT_EQ(formatCodeLine(0x12, 0x02000005, texts),
            "        000012 02 000005 FetchConstant \"a\\\"b\\\\c\\nd\\te\\0019\\177z\"\n");
}

TEST(CodeLineTest, EscapingCutsTheRawTextFirst) {
  // 28 raw bytes keep the closing quote however long their escapes are.
  static const std::string kNewlines(28, '\n');
  const CodeLineTexts texts{
      [](uint32_t) { return std::string_view(kNewlines); },
      [](uint32_t) { return std::string(); },
      true,
  };
  std::string escaped;
  for (int i = 0; i < 28; ++i) escaped += "\\n";
  EXPECT_EQ(formatCodeLine(1, 0x02000001, texts),
            "        000001 02 000001 FetchConstant \"" + escaped + "\"\n");
}

TEST(CodeLineTest, TheInspectorMarksACutAndNamesTheConstant) {
  // The listing shows 29 bytes at most and closes the quote only after 28; the
  // inspector closes every text and marks only a text of more than 29 bytes as
  // cut, naming its index.
  const std::string w28(28, 'w'), w29(29, 'w');
  const struct {
    std::size_t length;
    std::string listed;
    std::string dumped;
  } cases[] = {
      {28, '"' + w28 + '"', '"' + w28 + '"'},
      {29, '"' + w29, '"' + w29 + '"'},
      {30, '"' + w29, '"' + w29 + "\"... (constant 00abcd)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text(c.length, 'w');
    for (const bool escape : {false, true}) {
      const CodeLineTexts texts{
          [&text](uint32_t) { return std::string_view(text); },
          [](uint32_t) { return std::string(); },
          escape,
      };
      EXPECT_EQ(formatCodeLine(3, 0x0200ABCD, texts),
                "        000003 02 00abcd FetchConstant " + (escape ? c.dumped : c.listed) + "\n");
    }
  }
}

TEST(CodeLineTest, WideAddressesAndLongNamesKeepTheirFormat) {
  // The address takes as many digits as it needs beyond six; a name longer than
  // any line so far is shown whole.
  const std::string longName(300, 'n');
  const CodeLineTexts texts{
      [](uint32_t) { return "text"; },
      [&longName](uint32_t) { return longName; },
  };
  const struct {
    uint32_t address;
    uint32_t word;
    std::string line;
  } cases[] = {
      {0x00FFFFFF, 0x01000002, "        ffffff 01 000002 Jump \n"},
      {0x01000000, 0x01000002, "        1000000 01 000002 Jump \n"},
      {0x0ABCDEF1, 0x02000001, "        abcdef1 02 000001 FetchConstant \"text\"\n"},
      {0x10000000, 0x0A000000, "        10000000 0a 000000 ????? ?????\n"},
      {0xFFFFFFFF, 0x07000009, "        ffffffff 07 000009 call " + longName + "\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatCodeLine(c.address, c.word, texts), c.line);
}

TEST(EscapeTextTest, LeavesPrintableAndHighBytesAlone) {
  EXPECT_EQ(escapeText("plain text, 100% \xe9t\xe9"), "plain text, 100% \xe9t\xe9");
  EXPECT_EQ(escapeText(std::string("\0\r\a\b\f\v", 6)), "\\000\\r\\a\\b\\f\\v");
}

// Listings of compiled sources.

TEST(CompiledListingTest, ListsAProgramWithNestedAndPrivateFunctions) {
  // Word by word: 0 header; 1 outer's signature; 2 the skip jump over inner;
  // 3 inner's signature; 4 inner's return; 5 PreCall, 6 call inner and 7 Pop for
  // the first statement; 8 the constant 7, 9 $SAY and 10 Pop for the second;
  // 11 outer's return.
  const test::Compiled compiled = test::compile(
      "$FUNC outer() {\n"
      "  $FUNC inner() { } inner;\n"
      "  inner();\n"
      "  $SAY(7);\n"
      "} outer;\n");
  ASSERT_EQ(compiled.status, 0) << test::joined(compiled.messages);
  EXPECT_EQ(test::linesOf(compiled.listing),
            (std::vector<std::string>{
                "        000000 06 000001 Noop ",
                "outer",
                "        000001 02 000001 FetchConstant \"outer(0)\"",
                "        000002 01 000005 Jump ",
                "inner",
                "        000003 02 000002 FetchConstant \"inner(0)\"",
                "        000004 08 000000 $RETURN ",
                "        000005 06 0000d8 numeric ",
                "        000006 07 000003 call inner",
                "        000007 06 000002 Pop ",
                "        000008 02 000003 FetchConstant \"7\"",
                "        000009 06 000007 $SAY ",
                "        00000a 06 000002 Pop ",
                "        00000b 08 000000 $RETURN ",
            }));
}

TEST(CompiledListingTest, QuotesCutsAndBreaksConstantTexts) {
  // The constants are cut after 28, 29 and 30 bytes of text; the last holds a
  // newline. x has frame offset 0.
  const test::Compiled compiled = test::compile(
      "$FUNC f(x) {\n"
      "  x =# \"abcdefghijklmnopqrstuvwxyzAB\";\n"
      "  x = x + \"abcdefghijklmnopqrstuvwxyzABC\";\n"
      "  x = \"abcdefghijklmnopqrstuvwxyzABCD\";\n"
      "  x = \"two\\nlines\";\n"
      "} f;\n");
  ASSERT_EQ(compiled.status, 0) << test::joined(compiled.messages);
  EXPECT_EQ(test::linesOf(compiled.listing),
            (std::vector<std::string>{
                "        000000 06 000001 Noop ",
                "f",
                "        000001 02 000001 FetchConstant \"f(1)\"",
                "        000002 02 000002 FetchConstant \"abcdefghijklmnopqrstuvwxyzAB\"",
                "        000003 06 00014e numeric ",
                "        000004 04 000000 Store_FP ",
                "        000005 05 000000 Fetch_FP ",
                "        000006 02 000003 FetchConstant \"abcdefghijklmnopqrstuvwxyzABC",
                "        000007 06 00000c $PLUS ",
                "        000008 04 000000 Store_FP ",
                "        000009 02 000004 FetchConstant \"abcdefghijklmnopqrstuvwxyzABC",
                "        00000a 04 000000 Store_FP ",
                "        00000b 02 000005 FetchConstant \"two",
                "lines\"",
                "        00000c 04 000000 Store_FP ",
                "        00000d 08 000001 $RETURN ",
            }));
}

}  // namespace
}  // namespace solvane
