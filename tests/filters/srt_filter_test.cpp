// srtfilter driven directly: which units a SubRip document gives and how it is rewritten.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin_driver.h"

namespace lexmira::testing {
namespace {

struct SrtCase {
  const char* what;
  std::u16string document;
  std::vector<std::u16string> units;
  std::u16string rewritten;  // each unit written back as <unit>
};

// Replaces every CR LF by LF: the same document as a Unix file.
std::u16string Unix(const std::u16string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

const std::u16string kTime1 = u"00:00:01,000 --> 00:00:04,000";
const std::u16string kTime2 = u"00:00:05,000 --> 00:00:06,500";

std::vector<SrtCase> Cases() {
  return {
      {"two text lines form one unit",
       u"1\r\n" + kTime1 + u"\r\nHello there,\r\nGeneral.\r\n\r\n",
       {u"Hello there,\r\nGeneral."},
       u"1\r\n" + kTime1 + u"\r\n<Hello there,\r\nGeneral.>\r\n\r\n"},
      {"each dialogue line is a unit, also right after the time code",
       u"1\r\n" + kTime1 + u"\r\n-Who?\r\n-Me.\r\n\r\n2\r\n" + kTime2 + u"\r\nWell\r\n-No!\r\n\r\n",
       {u"-Who?", u"-Me.", u"Well", u"-No!"},
       u"1\r\n" + kTime1 + u"\r\n<-Who?>\r\n<-Me.>\r\n\r\n2\r\n" + kTime2 +
           u"\r\n<Well>\r\n<-No!>\r\n\r\n"},
      {"a text line starting with a digit stays whole",
       u"7\r\n" + kTime1 + u"\r\n2 men\r\n\r\n",
       {u"2 men"},
       u"7\r\n" + kTime1 + u"\r\n<2 men>\r\n\r\n"},
      {"an extra empty line keeps the next block's header out of its unit",
       u"1\r\n" + kTime1 + u"\r\nA\r\n\r\n\r\n2\r\n" + kTime2 + u"\r\nB\r\n\r\n",
       {u"A", u"B"},
       u"1\r\n" + kTime1 + u"\r\n<A>\r\n\r\n\r\n2\r\n" + kTime2 + u"\r\n<B>\r\n\r\n"},
      {"without a final line break the last character belongs to the unit",
       u"1\r\n" + kTime1 + u"\r\nBye",
       {u"Bye"},
       u"1\r\n" + kTime1 + u"\r\n<Bye>\r\n\r\n"},
      {"trailing empty lines give an empty unit",
       u"1\r\n" + kTime1 + u"\r\nHi\r\n\r\n\r\n\r\n",
       {u"Hi", u""},
       u"1\r\n" + kTime1 + u"\r\n<Hi>\r\n\r\n<>\r\n\r\n"},
      {"a byte-order mark stays at the head and out of the unit",
       u"\uFEFF1\r\n" + kTime1 + u"\r\nHi\r\n\r\n",
       {u"Hi"},
       u"\uFEFF1\r\n" + kTime1 + u"\r\n<Hi>\r\n\r\n"},
      {"text without line breaks is one unit",
       u"Just some text",
       {u"Just some text"},
       u"<Just some text>\r\n\r\n"},
      {"one character yields no unit", u"x", {}, u"x"},
      {"an empty document yields no unit", u"", {}, u""},
  };
}

TEST(SrtFilter, CutsUnitsAndWritesTranslationsBackInPlace) {
  PluginDriver srt("libsrtfilter.so");
  ASSERT_TRUE(srt.Complete());
  for (const SrtCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    const auto pass = srt.Run(c.document, Bracket);
    EXPECT_EQ(pass.units, c.units);
    EXPECT_EQ(pass.document, c.rewritten);
  }
}

TEST(SrtFilter, UnixLineBreaksGiveTheSameUnitsAndStayUnix) {
  PluginDriver srt("libsrtfilter.so");
  ASSERT_TRUE(srt.Complete());
  for (const SrtCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    const auto pass = srt.Run(Unix(c.document), Bracket);
    std::vector<std::u16string> units;
    for (const std::u16string& unit : c.units) units.push_back(Unix(unit));
    EXPECT_EQ(pass.units, units);
    // A document without any line break has none to copy, and is closed with CR LF as ever.
    const bool hasBreak = c.document.find(u'\n') != std::u16string::npos;
    EXPECT_EQ(pass.document, hasBreak ? Unix(c.rewritten) : c.rewritten);
  }
}

}  // namespace
}  // namespace lexmira::testing
