// SPDX-License-Identifier: GPL-3.0-or-later
// srtfilter driven directly: which units a SubRip document gives and how it is rewritten.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin_driver.h"

namespace lexmira::testing {
namespace {

// Feeds small SubRip documents to libsrtfilter.so through PluginDriver::Run and checks both the
// units that come out and the document put back together. The table from Cases() is written with
// CR LF line breaks, and Mark plays the translator, so brackets in the expected text show where
// each translation must land. The second test runs the same table again after WithBreak has
// changed input and expectation to LF or CR. The last two tests pass translations of their own, to
// see how a longer text is broken into lines and how first letters follow the source's case.
struct SrtCase {
  const char* what;
  std::u16string document;
  std::vector<std::u16string> units;
  std::u16string rewritten;  // each unit written back as [unit]
};

// Square brackets cannot be taken for a SubRip tag, as the angle ones of the driver's Bracket
// could. No space is added, so the marked unit has as many words as the unit itself.
std::u16string Mark(const std::u16string& unit) { return u"[" + unit + u"]"; }

// Every CR LF replaced: the same document as a Unix file (LF) or an old Mac one (CR).
std::u16string WithBreak(const std::u16string& text, const std::u16string& lineBreak) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR starts a replaced break when an LF follows it; a lone CR or LF is copied as it is.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      out += lineBreak;
      // The pair is two characters: this moves on to the LF and the loop's own step moves past it,
      // so in A CR LF B the index goes from 1 to 3.
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

const std::u16string kTime1 = u"00:00:01,000 --> 00:00:04,000";
const std::u16string kTime2 = u"00:00:05,000 --> 00:00:06,500";
// Ends in a line break so that a case can append its text directly. It is built from kTime1, which
// therefore has to stay defined above it.
const std::u16string kHead1 = u"1\r\n" + kTime1 + u"\r\n";
const std::u16string kHead2 = u"2\r\n" + kTime2 + u"\r\n";

// New cases need CR LF breaks, since WithBreak leaves others alone. Some expectations differ from
// their input by more than brackets: a separator line of spaces and tabs between blocks comes back
// empty, a missing empty line before the next header is added, and a last block without one is
// closed with it.
std::vector<SrtCase> Cases() {
  return {
      {"two text lines form one unit and come back on two lines",
       kHead1 + u"Hello there,\r\nGeneral.\r\n\r\n",
       {u"Hello there, General."},
       kHead1 + u"[Hello there,\r\nGeneral.]\r\n\r\n"},
      {"each dialogue line is a unit and keeps its dash out of it",
       kHead1 + u"-Who?\r\n- Me.\r\n\r\n" + kHead2 + u"Well\r\n-No!\r\n\r\n",
       {u"Who?", u"Me.", u"Well", u"No!"},
       kHead1 + u"-[Who?]\r\n- [Me.]\r\n\r\n" + kHead2 + u"[Well]\r\n-[No!]\r\n\r\n"},
      {"a text line starting with a digit stays whole",
       u"7\r\n" + kTime1 + u"\r\n2 men\r\n\r\n",
       {u"2 men"},
       u"7\r\n" + kTime1 + u"\r\n[2 men]\r\n\r\n"},
      {"an extra empty line keeps the next block's header out of its unit",
       kHead1 + u"A\r\n\r\n\r\n" + kHead2 + u"B\r\n\r\n",
       {u"A", u"B"},
       kHead1 + u"[A]\r\n\r\n\r\n" + kHead2 + u"[B]\r\n\r\n"},
      {"a line of spaces and tabs ends a block like an empty one",
       kHead1 + u"A\r\n \t\r\n" + kHead2 + u"B\r\n",
       {u"A", u"B"},
       kHead1 + u"[A]\r\n\r\n" + kHead2 + u"[B]\r\n\r\n"},
      {"a missing empty line still ends the block before the next header",
       kHead1 + u"A\r\n" + kHead2 + u"B\r\n\r\n",
       {u"A", u"B"},
       kHead1 + u"[A]\r\n\r\n" + kHead2 + u"[B]\r\n\r\n"},
      {"without a final line break the last character belongs to the unit",
       kHead1 + u"Bye",
       {u"Bye"},
       kHead1 + u"[Bye]\r\n\r\n"},
      {"trailing empty lines stay as they are",
       kHead1 + u"Hi\r\n\r\n\r\n \r\n",
       {u"Hi"},
       kHead1 + u"[Hi]\r\n\r\n\r\n \r\n"},
      {"a byte-order mark stays at the head and out of the unit",
       u"\uFEFF" + kHead1 + u"Hi\r\n\r\n",
       {u"Hi"},
       u"\uFEFF" + kHead1 + u"[Hi]\r\n\r\n"},
      {"text without line breaks is one unit",
       u"Just some text",
       {u"Just some text"},
       u"[Just some text]\r\n\r\n"},
      {"tags stay out of the unit and wrap the translation",
       kHead1 + u"<i>He opens the window.</i>\r\n\r\n" + kHead2 +
           u"<font color=\"#ffff00\">{\\an8}Look up!</font>\r\n\r\n",
       {u"He opens the window.", u"Look up!"},
       kHead1 + u"<i>[He opens the window.]</i>\r\n\r\n" + kHead2 +
           u"<font color=\"#ffff00\">{\\an8}[Look up!]</font>\r\n\r\n"},
      {"a tag pair inside a line wraps the whole line",
       kHead1 + u"I <i>really</i> mean it.\r\n\r\n",
       {u"I really mean it."},
       kHead1 + u"<i>[I really mean it.]</i>\r\n\r\n"},
      {"an unpaired or unknown tag goes to the line's start",
       kHead1 + u"Stay <b>here {\\pos(10,20)}now.\r\n\r\n",
       {u"Stay here now."},
       kHead1 + u"<b>{\\pos(10,20)}[Stay here now.]\r\n\r\n"},
      {"a style over two lines opens the first and closes the last",
       kHead1 + u"{\\i1}Good morning,\r\nCaptain.{\\i0}\r\n\r\n",
       {u"Good morning, Captain."},
       kHead1 + u"{\\i1}[Good morning,\r\nCaptain.]{\\i0}\r\n\r\n"},
      {"a dialogue line in tags is a dialogue line",
       kHead1 + u"<i>- Where is it?</i>\r\n<i>- Here.</i>\r\n\r\n",
       {u"Where is it?", u"Here."},
       kHead1 + u"<i>- [Where is it?]</i>\r\n<i>- [Here.]</i>\r\n\r\n"},
      {"a block of nothing but tags keeps them and gives no unit",
       kHead1 + u"{\\an8}\r\n\r\n" + kHead2 + u"<i></i>\r\n\r\n",
       {},
       kHead1 + u"{\\an8}\r\n\r\n" + kHead2 + u"<i></i>\r\n\r\n"},
      {"a less-than sign between words is text",
       kHead1 + u"3 < 4\r\n\r\n",
       {u"3 < 4"},
       kHead1 + u"[3 < 4]\r\n\r\n"},
      {"one character yields no unit", u"x", {}, u"x"},
      {"an empty document yields no unit", u"", {}, u""},
  };
}

TEST(SrtFilter, CutsUnitsAndWritesTranslationsBackInPlace) {
  PluginDriver srt("libsrtfilter.so");
  // Stops the test if the library did not open or an entry point is missing, before Run calls
  // through the pointers.
  ASSERT_TRUE(srt.Complete());
  for (const SrtCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    // One driver serves the whole table, so each Run also relies on Start dropping the state of
    // the case before.
    const auto pass = srt.Run(c.document, Mark);
    EXPECT_EQ(pass.units, c.units);
    EXPECT_EQ(pass.document, c.rewritten);
  }
}

TEST(SrtFilter, LfAndCrLineBreaksGiveTheSameUnitsAndStayAsTheyWere) {
  PluginDriver srt("libsrtfilter.so");
  ASSERT_TRUE(srt.Complete());
  for (const std::u16string lineBreak : {u"\n", u"\r"}) {
    for (const SrtCase& c : Cases()) {
      SCOPED_TRACE(std::string(c.what) + (lineBreak == u"\n" ? " (LF)" : " (CR)"));
      const auto pass = srt.Run(WithBreak(c.document, lineBreak), Mark);
      EXPECT_EQ(pass.units, c.units);
      // A document without any line break has none to copy, and is closed with CR LF as ever.
      const bool hasBreak = c.document.find(u'\n') != std::u16string::npos;
      // The choice looks at the input, not the expectation: "Just some text" has no break of its
      // own yet gains two CR LF, which must not be converted.
      EXPECT_EQ(pass.document, hasBreak ? WithBreak(c.rewritten, lineBreak) : c.rewritten);
    }
  }
}

TEST(SrtFilter, ATranslationKeepsTheLineCountOfItsUnit) {
  PluginDriver srt("libsrtfilter.so");
  ASSERT_TRUE(srt.Complete());
  const auto pass = srt.Run(kHead1 + u"One,\r\ntwo.\r\n\r\n", [](const std::u16string&) {
    return std::u16string(u"Едно дълго изречение, което иначе би излязло на един ред.");
  });
  // The unit came from two lines, so the 57-character translation is cut in two at a space near
  // its middle: 27 characters, the break, then 29.
  EXPECT_EQ(pass.document,
            kHead1 + u"Едно дълго изречение, което\r\nиначе би излязло на един ред.\r\n\r\n");
}

TEST(SrtFilter, EachDialogueLineAndBlockStartsInTheSourcesCase) {
  PluginDriver srt("libsrtfilter.so");
  ASSERT_TRUE(srt.Complete());
  // The translations start in the opposite case to their sources on purpose. A capital W turns the
  // small first letter into a capital, and the small a of "and" turns a capital into a small one.
  const std::vector<std::pair<std::u16string, std::u16string>> translations = {
      {u"Where is the station?", u"къде е гарата?"},
      {u"and the port?", u"И пристанището?"},
      {u"Over there.", u"ето там."}};
  const auto pass = srt.Run(
      kHead1 + u"- Where is the station?\r\n- and the port?\r\n\r\n" + kHead2 + u"Over there.\r\n",
      [&](const std::u16string& unit) {
        for (const auto& [source, translation] : translations) {
          if (source == unit) return translation;
        }
        // A unit cut differently from the table comes back untranslated, so the mistake shows up
        // as English text in the comparison below.
        return unit;
      });
  EXPECT_EQ(pass.document, kHead1 + u"- Къде е гарата?\r\n- и пристанището?\r\n\r\n" + kHead2 +
                               u"Ето там.\r\n\r\n");
}

}  // namespace
}  // namespace lexmira::testing
