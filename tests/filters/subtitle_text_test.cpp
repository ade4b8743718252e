// SPDX-License-Identifier: GPL-3.0-or-later
// The layout of a translated subtitle: its words over the source's lines, and the case of its
// first letter.

#include "filters/kit/subtitle_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lexmira::filter_kit {
namespace {

// Each row gives a text, the number of lines asked for and the exact lines due back. That number
// is a ceiling: "Да." asked for 3 lines gives one. In the second row the break after "но" makes
// lines of 24 and 23 characters, where a break at the comma would make 21 and 26, so the shorter
// maximum wins. A sentence's end outweighs balance, giving 8 and 28 rather than 16 and 20, but not
// when the rest is too long: after "Да." 54 characters would remain.
TEST(BreakIntoLines, BalancesTheLinesAndNeverAddsOne) {
  struct Case {
    const char* what;
    std::u16string text;
    std::size_t count;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {"two even lines", u"one two three four", 2, {u"one two", u"three four"}},
      {"the longest line as short as it can be",
       u"Не зная къде отиваме, но ще видим утре сутринта.",
       2,
       {u"Не зная къде отиваме, но", u"ще видим утре сутринта."}},
      {"a break after a sentence's end where the lines still fit",
       u"Не зная. Старият човек ходи до града.",
       2,
       {u"Не зная.", u"Старият човек ходи до града."}},
      {"no break after a sentence's end that would leave a line too long",
       u"Да. Старият човек ходи до града всяка сутрин след закуска.",
       2,
       {u"Да. Старият човек ходи до града", u"всяка сутрин след закуска."}},
      {"one line stays one line however long",
       u"Това е много дълго изречение, което не се събира на един ред от екрана.",
       1,
       {u"Това е много дълго изречение, което не се събира на един ред от екрана."}},
      {"fewer words than lines give fewer lines", u"Да.", 3, {u"Да."}},
      {"three lines", u"a bb ccc dd e ffff", 3, {u"a bb", u"ccc dd", u"e ffff"}},
      {"blanks and line breaks inside the text are word gaps",
       u"  one\r\ntwo   three ",
       2,
       {u"one two", u"three"}},
      {"no words, no lines", u"  ", 2, {}},
  };
  for (const Case& c : cases) {
    // A failed EXPECT_EQ does not stop the loop, so the trace says which row it came from.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BreakIntoLines(c.text, c.count), c.lines);
  }
}

TEST(BreakIntoLines, ALineIsLongerThan42OnlyWhenTheWordsLeaveNoOtherWay) {
  // 84 characters of words over two lines fit in 42 each.
  const std::u16string text =
      u"aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee fffffffff ggggggggg hhhhhhhhh";
  // Eight words of nine letters fit only four and four, 39 characters a line with the gaps; five
  // on one line would already take 49.
  for (const std::u16string& line : BreakIntoLines(text, 2)) EXPECT_LE(line.size(), 42u);
  // One word of 50 letters leaves no other way.
  const std::u16string longWord(50, u'x');
  // A word is not cut to meet the limit, so the long one stands alone and the short one moves to
  // the second line.
  const std::vector<std::u16string> lines = BreakIntoLines(longWord + u" y", 2);
  EXPECT_EQ(lines, (std::vector<std::u16string>{longWord, u"y"}));
}

TEST(BreakIntoLines, AHugeUnitIsLaidOutWithoutSearchingEveryLayout) {
  // A plain document through the SubRip filter is one "subtitle" of many lines.
  std::u16string text;
  // The 1800 words leave 1799 gaps to choose 599 breaks from. No time is measured here: a search
  // through every choice would simply not finish.
  for (int i = 0; i < 1800; ++i) text += (i % 3 == 0 ? u"word " : u"another ");
  const std::vector<std::u16string> lines = BreakIntoLines(text, 600);
  ASSERT_EQ(lines.size(), 600u);
  std::u16string joined;
  for (const std::u16string& line : lines) {
    EXPECT_FALSE(line.empty());
    joined += line + u" ";
  }
  // The text has one blank after each word, the last included, so adding a blank to each line must
  // give it back exactly. A lost, doubled or reordered word would show here.
  EXPECT_EQ(joined, text);
}

// Leading quotes, dots and dashes are passed over to reach the first letter. An opening digit
// leaves the translation alone, as does an empty source. "ФБР" keeps its capitals after a small
// "the", yet the single letter "I" is lowered, so a lone capital does not count as an acronym.
TEST(FollowCase, TheFirstLetterTakesTheSourcesCase) {
  struct Case {
    std::u16string source;
    std::u16string translation;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"Where is the station?", u"къде е гарата?", u"Къде е гарата?"},
      {u"and then we left.", u"И тогава тръгнахме.", u"и тогава тръгнахме."},
      {u"...so I did.", u"...Така и направих.", u"...така и направих."},
      {u"\"Come here!\"", u"\"ела тук!\"", u"\"Ела тук!\""},
      {u"\u2014Come here!", u"\u2014ела тук!", u"\u2014Ела тук!"},
      {u"ще дойда", u"I will come", u"i will come"},
      {u"Ще дойда", u"i will come", u"I will come"},
      {u"the FBI came.", u"ФБР дойде.", u"ФБР дойде."},
      {u"3 days at sea", u"3 дни в морето", u"3 дни в морето"},
      {u"Hello", u"3 души", u"3 души"},
      {u"", u"нещо", u"нещо"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FollowCase(c.source, c.translation), c.expected);
  }
}

TEST(SplitUnit, KeepsTheMarkupOfEachLineApart) {
  // The italic pair opens in one line and closes in the next, while the bold pair sits inside the
  // first. Tags from the middle of a line move to its edges, which leaves the words whole for
  // translation: "<b>" ends the prefix and "</b>" starts the suffix, after the comma.
  const SpokenUnit unit =
      SplitUnit({u"<i>- Hello <b>there</b>,", u"my friend.</i>"}, TagSyntax::kSubRip);
  // Both lines are indexed below, so a wrong count has to end the test here.
  ASSERT_EQ(unit.lines.size(), 2u);
  EXPECT_EQ(unit.lines[0].prefix, u"<i>- <b>");
  EXPECT_EQ(unit.lines[0].text, u"Hello there,");
  EXPECT_EQ(unit.lines[0].suffix, u"</b>");
  EXPECT_EQ(unit.lines[1].prefix, u"");
  EXPECT_EQ(unit.lines[1].text, u"my friend.");
  EXPECT_EQ(unit.lines[1].suffix, u"</i>");
  EXPECT_EQ(unit.Text(), u"Hello there, my friend.");
  // The translation is laid out over the unit's two lines, 8 and 13 characters, then each line
  // gets its own prefix and suffix back. The small "з" becomes a capital because the source opens
  // with "Hello".
  EXPECT_EQ(RebuildUnit(unit, u"здравей, приятелю мой.", u"\n"),
            u"<i>- <b>Здравей,</b>\nприятелю мой.</i>");
}

}  // namespace
}  // namespace lexmira::filter_kit
