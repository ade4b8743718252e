// SPDX-License-Identifier: GPL-3.0-or-later
// txtfilter driven directly: one unit per paragraph, everything else kept as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin_driver.h"

namespace lexmira::testing {
namespace {

// One document and both results expected from it: the units handed out for translation, in order,
// and the document put together again afterwards.
struct TxtCase {
  const char* what;
  std::u16string document;
  std::vector<std::u16string> units;
  std::u16string rewritten;  // each unit written back as <unit>
};

TEST(TxtFilter, TranslatesParagraphsAndKeepsTheLayout) {
  const TxtCase cases[] = {
      {"one paragraph", u"Hello world.", {u"Hello world."}, u"<Hello world.>"},
      {"indentation, trailing spaces and empty lines stay",
       u"  Indented line \t\r\n\r\n \r\nSecond\r\n",
       {u"Indented line", u"Second"},
       u"  <Indented line> \t\r\n\r\n \r\n<Second>\r\n"},
      {"Unix line breaks", u"a\n\n\nb c", {u"a", u"b c"}, u"<a>\n\n\n<b c>"},
      {"a last paragraph of one character", u"First\r\nI", {u"First", u"I"}, u"<First>\r\n<I>"},
      {"tabs inside a paragraph belong to it", u"a\tb\r\n", {u"a\tb"}, u"<a\tb>\r\n"},
      {"a byte-order mark stays at the head", u"\uFEFFHi", {u"Hi"}, u"\uFEFF<Hi>"},
      {"nothing but blanks", u"\r\n \r\n", {}, u"\r\n \r\n"},
      {"an empty text", u"", {}, u""},
  };
  PluginDriver txt("libtxtfilter.so");
  // The driver must have loaded the plugin completely before any row can run through it.
  ASSERT_TRUE(txt.Complete());
  for (const TxtCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Bracket takes the translator's place and marks where each unit begins and ends. Blanks, line
    // breaks or a byte-order mark drawn into a unit would therefore show up inside the brackets,
    // even if the document's characters were otherwise unchanged.
    const auto pass = txt.Run(c.document, Bracket);
    EXPECT_EQ(pass.units, c.units);
    EXPECT_EQ(pass.document, c.rewritten);
  }
}

}  // namespace
}  // namespace lexmira::testing
