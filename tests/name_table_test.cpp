/*
 * Interns texts in a table, looks them up again, and judges the result by the data pointer of the
 * returned view: the same pointer means the same stored name, and a null pointer means that a
 * search found nothing. Bindings, resolutions and marks are read from an interned text alone,
 * through static calls, so they depend on its storage staying where it is. The later tests
 * therefore fill these fields with set bits and search again, so that a field overlapping its
 * surroundings would show as a lost name or a changed mark.
 */
#include "program/name_table.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace solvane {
namespace {

TEST(NameTable, EachTextIsInternedOnceAndComparedExactly) {
  NameTable names;
  const std::string_view say = names.intern("$SAY");
  EXPECT_EQ(say, "$SAY");
  EXPECT_EQ(names.intern(std::string("$SAY")).data(), say.data());
  EXPECT_EQ(names.find("$SAY").data(), say.data());
  // Near misses of $SAY: another case, one byte more, one byte less, and an unrelated text. Each
  // is searched for before it is interned, so the first check sees it absent; these four and $SAY
  // make the 5 names counted below.
  const char* different[] = {"$Say", "$SAY ", "$SA", "x"};
  for (const char* text : different) {
    EXPECT_EQ(names.find(text).data(), nullptr) << text;
    EXPECT_NE(names.intern(text).data(), say.data()) << text;
  }
  EXPECT_EQ(names.size(), 5u);
}

TEST(NameTable, BytesPastAZeroAndTheEmptyTextCount) {
  NameTable names;
  const std::string_view empty = names.intern("");
  // A null pointer is how find reports an absent text, so the stored empty text needs a real one;
  // its size of 0 could not tell the two apart.
  ASSERT_NE(empty.data(), nullptr);
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(names.find("").data(), empty.data());
  // The explicit length keeps the zero and the b; made from the literal alone, the view would end
  // after the a.
  const std::string_view withZero = names.intern(std::string_view("a\0b", 3));
  EXPECT_EQ(withZero.size(), 3u);
  EXPECT_NE(withZero.data(), names.intern("a").data());
  EXPECT_EQ(names.find(std::string_view("a\0c", 3)).data(), nullptr);
}

TEST(NameTable, InternedTextsStayPutWhileTheTableGrows) {
  NameTable names;
  std::vector<std::string_view> interned;
  for (int i = 0; i < 50000; ++i) interned.push_back(names.intern("name" + std::to_string(i)));
  // The check waits until all names are in, so name0 is read through a view that has outlasted
  // 49999 further insertions.
  for (int i = 0; i < 50000; ++i) {
    const std::string text = "name" + std::to_string(i);
    ASSERT_EQ(interned[i], text);
    ASSERT_EQ(names.find(text).data(), interned[i].data()) << text;
  }
  EXPECT_EQ(names.size(), 50000u);
}

TEST(NameTable, KnowsTheQualifiedNames) {
  NameTable names;
  EXPECT_FALSE(NameTable::isQualified(names.intern("f")));
  EXPECT_TRUE(NameTable::isQualified(names.intern("f@x")));
  EXPECT_TRUE(NameTable::isQualified(names.intern("@")));
  EXPECT_FALSE(NameTable::isQualified(names.intern("")));
}

// A binding shares the record with the header, so writing every bit of one
// must leave the qualifier and the hash by which the name is found.
TEST(NameTable, BindingsStartEmptyAndStayApartFromTheHeader) {
  NameTable names;
  const CountedText plain = names.intern("x");
  const CountedText qualified = names.intern("f@x");
  for (CountedText name : {plain, qualified}) {
    EXPECT_EQ(NameTable::bindingOf(name).definition, nullptr);
    EXPECT_EQ(NameTable::bindingOf(name).depth, 0u);
  }
  // Every bit but the low three is set, which keeps the value a multiple of 8; it is compared and
  // never dereferenced.
  auto* const anyDefinition = reinterpret_cast<Definition*>(~std::uintptr_t{7});
  NameTable::bindingOf(plain) = {anyDefinition, ~uint32_t{0}};
  for (int i = 0; i < 5000; ++i) names.intern("name" + std::to_string(i));
  EXPECT_EQ(NameTable::bindingOf(plain).definition, anyDefinition);
  EXPECT_EQ(NameTable::bindingOf(plain).depth, ~uint32_t{0});
  EXPECT_EQ(NameTable::bindingOf(qualified).definition, nullptr);
  EXPECT_FALSE(NameTable::isQualified(plain));
  EXPECT_TRUE(NameTable::isQualified(qualified));
  EXPECT_EQ(names.find("x").data(), plain.data());
  EXPECT_EQ(names.find("f@x").data(), qualified.data());
  EXPECT_EQ(plain, "x");
  EXPECT_EQ(qualified, "f@x");
}

// A qualified name's resolution lies in front of its record: writing every bit
// of it must leave the neighbouring names, their marks and the table's searches
// alone. Every mark is a bit of its own, apart from the hash.
TEST(NameTable, ResolutionsStartEmptyAndStayApartFromTheRecords) {
  NameTable names;
  const auto numbered = [](const char* front, int number, const char* back) {
    std::string text = front;
    text += std::to_string(number);
    return text += back;
  };
  std::vector<CountedText> qualified;
  for (int i = 0; i < 200; ++i) {
    // Plain and qualified names alternate, so that damage to a neighbour of either sort shows in
    // the searches below.
    names.intern(numbered("n", i, ""));
    qualified.push_back(names.intern(numbered("f", i, "@x")));
  }
  const NameMark marks[] = {NameMark::kNamesInnerChild, NameMark::kPartOfResolution};
  for (std::size_t i = 0; i < qualified.size(); ++i) {
    const QualifiedResolution& fresh = NameTable::resolutionOf(qualified[i]);
    ASSERT_EQ(fresh.top, nullptr);
    ASSERT_EQ(fresh.definition, nullptr);
    NameTable::resolutionOf(qualified[i]) = {
        reinterpret_cast<const Dictionary*>(~std::uintptr_t{0}),
        reinterpret_cast<Definition*>(~std::uintptr_t{0}), ~uint64_t{0}};
    names.mark(qualified[i], marks[i % 2]);
  }
  for (int i = 0; i < 200; ++i) {
    const CountedText plain = names.find(numbered("n", i, ""));
    ASSERT_EQ(plain, numbered("n", i, ""));
    EXPECT_EQ(NameTable::bindingOf(plain).definition, nullptr);
    EXPECT_FALSE(NameTable::isQualified(plain));
    for (NameMark mark : marks) EXPECT_FALSE(NameTable::hasMark(plain, mark));
    const CountedText name = qualified[static_cast<std::size_t>(i)];
    EXPECT_EQ(names.find(numbered("f", i, "@x")).data(), name.data());
    EXPECT_TRUE(NameTable::isQualified(name));
    for (std::size_t m = 0; m < 2; ++m) {
      // Name i was given only marks[i % 2]: f3@x must show the second mark and not the first.
      EXPECT_EQ(NameTable::hasMark(name, marks[m]), m == static_cast<std::size_t>(i) % 2);
    }
  }
  EXPECT_EQ(names.size(), 400u);
}

}  // namespace
}  // namespace solvane
