// SPDX-License-Identifier: GPL-3.0-or-later
// The text side of the word store: the string list, the stem text, hexadecimal endings, case
// folding and the record layouts.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "database/inflexions.h"
#include "database/my_str_list.h"
#include "database/record_layout.h"
#include "database/word_store.h"
#include "base/encoding.h"

namespace lexmira {
namespace {

// These tests pin down the text side of the word store: how the string list orders, finds and
// bulk-loads its entries, how stem bytes become lines, and how endings, case folding and records
// are encoded. Expectations are mostly tables of cases run through one loop, with the failing
// input printed. The list tests compare whole lists as pairs of text and object, because equal
// texts can be told apart only by their objects. Record and hexadecimal tests go both ways, so
// writer and reader are held to the same format.
std::vector<std::pair<std::u16string, std::int32_t>> Contents(const MyStrList& list) {
  std::vector<std::pair<std::u16string, std::int32_t>> out;
  for (std::size_t i = 0; i < list.Count(); ++i) out.emplace_back(list.String(i), list.Object(i));
  return out;
}

// Compare must give exactly -1, 0 or 1, not just a sign. A lone surrogate counts by its own value,
// so 0xD800 sorts below 0xFFFF.
TEST(MyStrList, ComparesOrdinallyByUnsignedCodeUnits) {
  struct Case {
    std::u16string a, b;
    int expected;
  };
  const Case cases[] = {
      {u"abc", u"abc", 0},
      {u"ab", u"abc", -1},  // a prefix sorts first
      {u"", u"a", -1},
      {u"B", u"a", -1},           // case matters: upper-case Latin before lower
      {u"z", u"а", -1},           // Latin before Cyrillic
      {u"\uFF01", u"\u00FF", 1},  // unsigned: no sign trouble above U+7FFF
      {std::u16string{char16_t{0xD800}, u'x'}, u"\uFFFF", -1},
      {u"abd", u"abc", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MyStrList::Compare(c.a, c.b), c.expected)
        << WideToUtf8(c.a) << " / " << WideToUtf8(c.b);
    // Swapping the arguments must negate the result; a sorted list searched by halves depends on
    // that symmetry.
    EXPECT_EQ(MyStrList::Compare(c.b, c.a), -c.expected);
  }
}

// The object numbers record the order of adding, so 5, 3, 1 for "b" shows that each new duplicate
// goes before the older ones.
TEST(MyStrList, SortedAddPutsADuplicateInFrontOfItsEquals) {
  MyStrList list(/*sorted=*/true, /*acceptDuplicates=*/true);
  list.Add(u"b", 1);
  list.Add(u"a", 2);
  list.Add(u"b", 3);
  list.Add(u"", 4);
  list.Add(u"b", 5);
  EXPECT_EQ(Contents(list), (std::vector<std::pair<std::u16string, std::int32_t>>{
                                {u"", 4}, {u"a", 2}, {u"b", 5}, {u"b", 3}, {u"b", 1}}));
  // 99 is no valid position here, so a Find that leaves the output unwritten is noticed.
  std::size_t at = 99;
  EXPECT_TRUE(list.Find(u"b", &at));
  EXPECT_EQ(at, 2u);  // the first of the equal entries
  EXPECT_FALSE(list.Find(u"ab", &at));
  EXPECT_EQ(at, 2u);  // the insertion point
  EXPECT_FALSE(list.Find(u"c", &at));
  EXPECT_EQ(at, 5u);
  // The range is half-open: "b" fills positions 2, 3 and 4, giving {2, 5}. A missing text gives an
  // empty range at its insertion point.
  EXPECT_EQ(list.EqualRange(u"b"), std::make_pair(std::size_t{2}, std::size_t{5}));
  EXPECT_EQ(list.EqualRange(u"ab"), std::make_pair(std::size_t{2}, std::size_t{2}));

  MyStrList unique(/*sorted=*/true, /*acceptDuplicates=*/false);
  unique.Add(u"x", 1);
  // Without duplicates, adding a present text returns the position of the existing entry, and the
  // object 1 stays instead of becoming 2.
  EXPECT_EQ(unique.Add(u"x", 2), 0u);
  EXPECT_EQ(Contents(unique), (std::vector<std::pair<std::u16string, std::int32_t>>{{u"x", 1}}));
}

TEST(MyStrList, AddAllBuildsTheListThatAddingOneByOneBuilds) {
  // The fixed seed gives the same texts on each run, so a failing round can be repeated.
  std::mt19937 rng(11);
  const std::u16string alphabet = u"abа";
  for (int round = 0; round < 20; ++round) {
    std::vector<MyStrList::Entry> entries;
    for (int i = 0; i < 200; ++i) {
      std::u16string s;
      // Lengths 0 to 2 over three letters allow only 1 + 3 + 9 = 13 texts, so 200 entries are full
      // of duplicates, and the order among equals is really tested.
      for (std::size_t n = rng() % 3; n > 0; --n) s += alphabet[rng() % alphabet.size()];
      entries.push_back({s, i});
    }
    MyStrList oneByOne(true, true);
    MyStrList together(true, true);
    // From i = 1 on, the negative objects tell these earlier entries from the batch entries with
    // the same text.
    for (int i = 0; i < 10; ++i) {  // entries already present come after new equal ones
      oneByOne.Add(entries[static_cast<std::size_t>(i)].text, -i);
      together.Add(entries[static_cast<std::size_t>(i)].text, -i);
    }
    for (const MyStrList::Entry& e : entries) oneByOne.Add(e.text, e.object);
    together.AddAll(entries);
    ASSERT_EQ(Contents(together), Contents(oneByOne)) << "round " << round;
  }
}

// An unsorted list keeps the order of adding. A failed search reports the count, here 3, as the
// position, which is where an append would go.
TEST(MyStrList, UnsortedListsSearchFromTheFrontAndSortOnRequest) {
  MyStrList list;
  list.Add(u"c", 1);
  list.Add(u"a", 2);
  list.Add(u"c", 3);
  std::size_t at = 99;
  EXPECT_TRUE(list.Find(u"c", &at));
  EXPECT_EQ(at, 0u);
  EXPECT_FALSE(list.Find(u"b", &at));
  EXPECT_EQ(at, 3u);
  list.SetSorted(true);
  EXPECT_EQ(list.String(0), u"a");
  EXPECT_EQ(list.String(1), u"c");
  EXPECT_EQ(list.String(2), u"c");
  EXPECT_EQ(list.EqualRange(u"c"), std::make_pair(std::size_t{1}, std::size_t{3}));
}

// Position 1 equals the count of a one-entry list, so it is the first invalid one. The message
// carries the rejected position in parentheses.
TEST(MyStrList, APositionOutsideTheListIsAnError) {
  MyStrList list(true, true);
  list.Add(u"a", 1);
  EXPECT_EQ(list.Object(0), 1);
  try {
    list.SetObject(1, 5);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (1)");
  }
  EXPECT_THROW(list.String(7), std::exception);
  EXPECT_THROW(list.Object(1), std::exception);
}

// Puts the byte order mark first, then two bytes per code unit: "a" becomes 61 00 in little-endian
// and 00 61 in big-endian. The brace lists keep zero bytes, which a C string would end at.
std::string Utf16(std::u16string_view text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : text) {
    const char hi = static_cast<char>(c >> 8);
    const char lo = static_cast<char>(c & 0xFF);
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

TEST(StemText, DecodedByItsFirstBytesAndSplitIntoLines) {
  using Lines = std::vector<std::u16string>;
  struct Case {
    const char* what;
    std::string payload;
    Lines expected;
  };
  // The NUL case passes its length, 7, because a plain literal would already stop at the NUL and
  // never test it.
  const Case cases[] = {
      {"UTF-16LE", Utf16(u"къщ\r\nhous", false), {u"къщ", u"hous"}},
      {"UTF-16LE, odd final byte dropped", Utf16(u"ab", false) + "c", {u"ab"}},
      {"UTF-16BE", Utf16(u"къщ\nи", true), {u"къщ", u"и"}},
      {"UTF-8", "\xEF\xBB\xBF\xD0\xBA\xD1\x8A\xD1\x89\ncat", {u"къщ", u"cat"}},
      {"no mark: code page 1251", "\xEA\xFA\xF9\r\xB8", {u"къщ", u"ё"}},
      {"no mark, UTF-8 bytes read as 8-bit", "\xD0\xB0", {u"Р°"}},
      {"CR, LF, CR LF and U+2028 each end a line",
       Utf16(u"a\rb\nc\r\nd\u2028e", false),
       {u"a", u"b", u"c", u"d", u"e"}},
      {"CR LF U+2028 is one break", Utf16(u"a\r\n\u2028b", false), {u"a", u"b"}},
      {"LF CR is two breaks", "a\n\rb", {u"a", u"", u"b"}},
      {"U+2028 CR is two breaks", Utf16(u"a\u2028\rb", false), {u"a", u"", u"b"}},
      {"empty lines are empty stems", "\n\na\n", {u"", u"", u"a"}},
      {"a final break adds no line", "a\r\n", {u"a"}},
      {"a NUL ends the text", std::string("a\nb\0c\nd", 7), {u"a", u"b"}},
      {"empty", "", {}},
      {"only a mark", "\xEF\xBB\xBF", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(StemLines(c.payload), c.expected) << c.what;
}

TEST(HexEndings, PairsOfDigitsOfUtf8Bytes) {
  EXPECT_EQ(DecodeHexEnding("D0B0D182D0B0"), u"ата");
  EXPECT_EQ(DecodeHexEnding("d0b0d182d0b0"), u"ата");
  EXPECT_EQ(DecodeHexEnding("7365"), u"se");
  EXPECT_EQ(DecodeHexEnding("736"), u"s");  // an odd final digit is ignored
  EXPECT_EQ(DecodeHexEnding(""), u"");
  EXPECT_EQ(EncodeHexEnding(u"ите"), "D0B8D182D0B5");
  EXPECT_EQ(EncodeHexEnding(u""), "");
  // The four characters take 2, 3, 4 and 1 bytes in UTF-8, and the third is a surrogate pair in
  // UTF-16, so the round trip covers each sequence length.
  const std::u16string mixed = u"é€𝄞x";
  EXPECT_EQ(DecodeHexEnding(EncodeHexEnding(mixed)), mixed);
}

TEST(LowerCaseWord, FoldsTheTwoAlphabetsOnly) {
  struct Case {
    std::u16string in, out;
  };
  const Case cases[] = {
      {u"HOUSE", u"house"},
      {u"КЪЩИТЕ", u"къщите"},
      {u"Mixed КъЩа", u"mixed къща"},
      {u"ЁЫЭ", u"ЁЫЭ"},  // not in the Bulgarian alphabet
      {u"ЭХ", u"Эх"},
      {u"İ", u"i"},
      {u"I", u"i"},  // the first occurrence decides: not dotless ı
      {u"ÄÖÜĞŞÇ", u"äöüğşç"},
      {u"ÀÁÂÈÉÊËÌÍÎÏÒÓÔÕ", u"àáâèéêëìíîïòóôõ"},
      {u"ÑŒΩ", u"ÑŒΩ"},  // outside the alphabets
      {u"123-'", u"123-'"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(LowerCaseWord(c.in), c.out) << WideToUtf8(c.in);
  // Every letter of the upper alphabet folds to its partner at the first position it occurs.
  for (std::size_t k = 0; k < kFoldUpperAlphabet.size(); ++k) {
    // A letter that occurs twice in the upper alphabet takes the partner at its first position, so
    // the lower alphabet is indexed by this position and not by k.
    const std::size_t first = kFoldUpperAlphabet.find(kFoldUpperAlphabet[k]);
    EXPECT_EQ(LowerCaseWord(std::u16string(1, kFoldUpperAlphabet[k])),
              std::u16string(1, kFoldLowerAlphabet[first]));
  }
}

TEST(WordRecords, LayoutsHaveTheirFileWidths) {
  EXPECT_EQ(LayoutWidth<WordRecord>(), WordRecord::kSize);
  EXPECT_EQ(LayoutWidth<InflexionGroupRecord>(), InflexionGroupRecord::kSize);
  EXPECT_EQ(LayoutWidth<GroupEndingRecord>(), GroupEndingRecord::kSize);
  EXPECT_EQ(LayoutWidth<InflexionDetail>(), InflexionDetail::kSize);

  std::string bytes;
  // The values sit near the limits of their fields to show width and sign. The 13 bytes are 4 + 1
  // + 2 + 2 + 4, low byte first: 70000 is 0x11170, written 70 11 01 00.
  WriteRecord(bytes, WordRecord{-2, 200, 65535, -3, 70000});
  EXPECT_EQ(bytes, std::string("\xFE\xFF\xFF\xFF\xC8\xFF\xFF\xFD\xFF\x70\x11\x01\x00", 13));
  const WordRecord r = ReadRecord<WordRecord>(bytes.data(), bytes.size());
  EXPECT_EQ(r.wordId, -2);
  EXPECT_EQ(r.wordClass, 200);
  EXPECT_EQ(r.inflexionGroup, 65535);
  EXPECT_EQ(r.category, -3);
  EXPECT_EQ(r.stemIndex, 70000u);

  InflexionDetail d;
  d.inflexionClass = 3;
  d.values = {1, 12, 21, 0, 0, 0, 0, 0};
  // WriteRecord appends, so the bytes of the previous record must go first.
  bytes.clear();
  WriteRecord(bytes, d);
  ASSERT_EQ(bytes.size(), 24u);
  // The class takes four bytes and each value two, so 3, 1, 12 and 21 fill the first ten bytes.
  EXPECT_EQ(bytes.substr(0, 10), std::string("\x03\x00\x00\x00\x01\x00\x0C\x00\x15\x00", 10));
}

}  // namespace
}  // namespace lexmira
