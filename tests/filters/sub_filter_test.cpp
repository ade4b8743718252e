// SPDX-License-Identifier: GPL-3.0-or-later
// subfilter driven directly: which units a MicroDVD document gives and how it is rewritten.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin_driver.h"

namespace lexmira::testing {
namespace {

// Runs MicroDVD documents through libsubfilter.so with PluginDriver and compares the units and the
// rewritten document with a table. Mark brackets each unit in place of a translator, so the
// expected text shows where the translation goes in relation to frame numbers, style groups and
// screen-line bars. The test walks the table with a single driver, and each case is a full pass
// from Start to Done.
struct SubCase {
  const char* what;
  std::u16string document;
  // A bar inside a unit reads as a space here and returns as a bar in the rewritten text:
  // "Hello|World" gives "Hello World".
  std::vector<std::u16string> units;
  std::u16string rewritten;  // each unit written back as [unit]
};

std::u16string Mark(const std::u16string& unit) { return u"[" + unit + u"]"; }

TEST(SubFilter, CutsUnitsAndWritesTranslationsBackInPlace) {
  // Compare the cases for x: alone in the document it yields no unit, but after a frame pair it
  // does. Likewise a bare number such as 23.976 or 25 after the frames is left alone.
  const SubCase cases[] = {
      {"frames are skipped and the screen lines come back",
       u"{100}{250}Hello|World\r\n",
       {u"Hello World"},
       u"{100}{250}[Hello|World]\r\n"},
      {"style groups before the text stay before it",
       u"{1}{2}{y:i}Styled\r\n",
       {u"Styled"},
       u"{1}{2}{y:i}[Styled]\r\n"},
      {"a style group among the words goes to the line's start",
       u"{1}{2}We leave{y:b}at dawn.\r\n",
       {u"We leave at dawn."},
       u"{1}{2}{y:b}[We leave at dawn.]\r\n"},
      {"each screen line keeps its own style and italic slash",
       u"{1}{2}{c:$0000FF}Blue words|/in italics\r\n",
       {u"Blue words in italics"},
       u"{1}{2}{c:$0000FF}[Blue words|/in italics]\r\n"},
      {"SubRip's tags in a MicroDVD line pair up as they do there",
       u"{1}{2}<i>Hello</i> there\r\n",
       {u"Hello there"},
       u"{1}{2}<i>[Hello there]</i>\r\n"},
      {"each speaker is a unit and starts a screen line of its own",
       u"{260}{330}-Where are we going?|- North.\r\n",
       {u"Where are we going?", u"North."},
       u"{260}{330}-[Where are we going?]|- [North.]\r\n"},
      {"a line without braces is a unit up to its line break",
       u"plain line\r\n{5}{6}x\r\n",
       {u"plain line", u"x"},
       u"[plain line]\r\n{5}{6}[x]\r\n"},
      {"an empty line stays and gives no unit",
       u"{1}{2}A\r\n\r\n{3}{4}B\r\n",
       {u"A", u"B"},
       u"{1}{2}[A]\r\n\r\n{3}{4}[B]\r\n"},
      {"a line of nothing but styles stays and gives no unit",
       u"{1}{2}{y:i}\r\n{3}{4}B\r\n",
       {u"B"},
       u"{1}{2}{y:i}\r\n{3}{4}[B]\r\n"},
      {"Unix line breaks stay Unix",
       u"{1}{2}A\n{3}{4}B|C\n",
       {u"A", u"B C"},
       u"{1}{2}[A]\n{3}{4}[B|C]\n"},
      {"old Mac line breaks stay so",
       u"{1}{2}A\r{3}{4}B|C\r",
       {u"A", u"B C"},
       u"{1}{2}[A]\r{3}{4}[B|C]\r"},
      {"a byte-order mark stays at the head", u"\uFEFF{1}{2}A\r\n", {u"A"}, u"\uFEFF{1}{2}[A]\r\n"},
      {"the last line may lack its line break", u"{1}{2}End", {u"End"}, u"{1}{2}[End]\r\n"},
      {"a group left open at the end is kept", u"{1}{2}A\r\n{3}{4", {u"A"}, u"{1}{2}[A]\r\n{3}{4"},
      {"a frame-rate line is no text",
       u"{1}{1}23.976\r\n{10}{20}Hi\r\n{30}{40}25\r\n",
       {u"Hi"},
       u"{1}{1}23.976\r\n{10}{20}[Hi]\r\n{30}{40}25\r\n"},
      {"one character yields no unit", u"x", {}, u"x"},
  };
  PluginDriver sub("libsubfilter.so");
  // Run calls straight through the entry points, so they must all be there first.
  ASSERT_TRUE(sub.Complete());
  for (const SubCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto pass = sub.Run(c.document, Mark);
    EXPECT_EQ(pass.units, c.units);
    // Line breaks are compared too: an unbroken last line with text gains CR LF, while an unclosed
    // group gains nothing.
    EXPECT_EQ(pass.document, c.rewritten);
  }
}

}  // namespace
}  // namespace lexmira::testing
