// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/text_utils.h"

#include <gtest/gtest.h>

#include "base/wide_alloc.h"

namespace lexmira {
namespace {

// Checks the small text helpers at their edges: positions counted from 1, replacement, code page
// letters, hexadecimal, number parsing and owned copies of wide strings. Each helper is called on
// its own with literal input, so the tests share no state and can run in any order.
TEST(WideCopy, CutsToWhatTheTextHolds) {
  EXPECT_EQ(WideCopy(u"abc", 2, 10), u"bc");
  EXPECT_EQ(WideCopy(u"abc", 4, 1), u"");
  EXPECT_EQ(WideCopy(u"abc", 1, 0), u"");
  EXPECT_EQ(WideCopy(u"abc", 1, -3), u"");
  EXPECT_EQ(WideCopy(u"abc", 2, 1), u"b");
}

TEST(WidePos, OneBasedAndEmptyNeedleIsOne) {
  EXPECT_EQ(WidePos(u"", u"abc"), 1);
  EXPECT_EQ(WidePos(u"bc", u"abcbc"), 2);
  EXPECT_EQ(WidePos(u"x", u"abc"), 0);
  EXPECT_EQ(WidePos(u"abcd", u"abc"), 0);
}

TEST(WideReplaceAll, DoubledHyphenThenHyphensGiveTwoWords) {
  const std::u16string once = WideReplaceAll(u"well--known", u"--", u"-");
  EXPECT_EQ(once, u"well-known");
  // The doubled hyphen has to be reduced first; replacing hyphens directly would leave two spaces
  // between the words.
  EXPECT_EQ(WideReplaceAll(once, u"-", u" "), u"well known");
  EXPECT_EQ(WideReplaceAll(u"aaa", u"aa", u"b"), u"ba");  // the scan goes on after a replacement
  EXPECT_EQ(WideReplaceAll(u"Aa", u"a", u"b"), u"Ab");    // case-sensitive
}

TEST(Cp1251LettersToWide, WidensOnlyTheLetterRange) {
  // The literal is split because "a" is a hexadecimal digit and would otherwise be read as part of
  // the escape.
  const std::string bytes = "\xC0\xFF\xA8\xB8" "a";
  // 0xC0 and 0xFF move up by 0x350 to U+0410 and U+044F; 0xA8 and 0xB8 lie below the letter range
  // and keep their values.
  EXPECT_EQ(Cp1251LettersToWide(bytes), std::u16string(u"\u0410\u044F\u00A8\u00B8a"));
}

TEST(Hex, PaddedUpperCase) {
  EXPECT_EQ(HexWord(0xAB), "00AB");
  EXPECT_EQ(HexLong(0x1F), "0000001F");
  EXPECT_EQ(HexLong(0xDEADBEEF), "DEADBEEF");
}

TEST(UpperAnsi, LowersTheThreeRangesBy0x20) {
  EXPECT_EQ(UpperAnsi("abz{"), "ABZ{");
  EXPECT_EQ(UpperAnsi("\xE0\xFF\xC0"), "\xC0\xDF\xC0");  // а я А
  // 0xA0 and 0xBF are the ends of the third range; 0x9F lies just below it and stays.
  EXPECT_EQ(UpperAnsi("\xA0\xBF\x9F"), "\x80\x9F\x9F");
}

TEST(HexPairsToBytes, PairsHighDigitFirstOddDigitIgnored) {
  EXPECT_EQ(HexPairsToBytes("d0b0"), "\xD0\xB0");
  EXPECT_EQ(HexPairsToBytes("41424"), "AB");
  EXPECT_EQ(HexPairsToBytes(""), "");
}

TEST(ParseInt, ReadsUpToTheFirstInvalidCharacter) {
  struct Case {
    const char* text;
    // "$", "x" and "0x" introduce hexadecimal digits, and a sign may precede them: "-$10" is -16.
    // Text without a leading number gives 0.
    std::int32_t value;
  } cases[] = {{"  42", 42},  {"-17abc", -17}, {"+5", 5},      {"$1F", 31}, {"x10", 16},
               {"0x7fz", 127}, {"abc", 0},      {"", 0},        {"12 3", 12}, {"-$10", -16}};
  for (const Case& c : cases) EXPECT_EQ(ParseInt(c.text), c.value) << c.text;
}

TEST(ReplaceAllAnsi, ReplacesEveryOccurrence) {
  // The replacement contains the hyphen being searched for, so the scan must continue after the
  // inserted text.
  EXPECT_EQ(ReplaceAllAnsi("a-b-c", "-", "--"), "a--b--c");
}

TEST(WideDup, CopiesWithTerminatorAndAcceptsNull) {
  EXPECT_EQ(WideDup(nullptr), nullptr);
  EXPECT_EQ(WideLen(nullptr), 0u);
  char16_t* copy = WideDup(u"Здравей");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(WideLen(copy), 7u);
  EXPECT_EQ(std::u16string(copy), u"Здравей");
  // The caller owns the copy and releases it with WideFree, which also accepts null.
  WideFree(copy);
  WideFree(nullptr);
}

}  // namespace
}  // namespace lexmira
