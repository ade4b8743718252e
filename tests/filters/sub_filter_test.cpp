// subfilter driven directly: which units a MicroDVD document gives and how it is rewritten.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin_driver.h"

namespace lexmira::testing {
namespace {

struct SubCase {
  const char* what;
  std::u16string document;
  std::vector<std::u16string> units;
  std::u16string rewritten;  // each unit written back as <unit>
};

TEST(SubFilter, CutsUnitsAndWritesTranslationsBackInPlace) {
  const SubCase cases[] = {
      {"frames are skipped and | becomes a space",
       u"{100}{250}Hello|World\r\n",
       {u"Hello World"},
       u"{100}{250}<Hello World>\r\n"},
      {"style groups before the text are skipped",
       u"{1}{2}{y:i}Styled\r\n",
       {u"Styled"},
       u"{1}{2}{y:i}<Styled>\r\n"},
      {"a style group after text ends the unit and the line stays one line",
       u"{1}{2}Hi{y:i}there\r\n",
       {u"Hi", u"there"},
       u"{1}{2}<Hi>{y:i}<there>\r\n"},
      {"a line without braces is a unit up to its line break",
       u"plain line\r\n{5}{6}x\r\n",
       {u"plain line", u"x"},
       u"<plain line>\r\n{5}{6}<x>\r\n"},
      {"an empty line gives an empty unit",
       u"{1}{2}A\r\n\r\n{3}{4}B\r\n",
       {u"A", u"", u"B"},
       u"{1}{2}<A>\r\n<>\r\n{3}{4}<B>\r\n"},
      {"Unix line breaks stay Unix",
       u"{1}{2}A\n{3}{4}B|C\n",
       {u"A", u"B C"},
       u"{1}{2}<A>\n{3}{4}<B C>\n"},
      {"a byte-order mark stays at the head", u"\uFEFF{1}{2}A\r\n", {u"A"}, u"\uFEFF{1}{2}<A>\r\n"},
      {"the last line may lack its line break", u"{1}{2}End", {u"End"}, u"{1}{2}<End>\r\n"},
      {"a group left open at the end is kept", u"{1}{2}A\r\n{3}{4", {u"A"}, u"{1}{2}<A>\r\n{3}{4"},
      {"a frame-rate line is no text",
       u"{1}{1}23.976\r\n{10}{20}Hi\r\n{30}{40}25\r\n",
       {u"Hi"},
       u"{1}{1}23.976\r\n{10}{20}<Hi>\r\n{30}{40}25\r\n"},
      {"one character yields no unit", u"x", {}, u"x"},
  };
  PluginDriver sub("libsubfilter.so");
  ASSERT_TRUE(sub.Complete());
  for (const SubCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto pass = sub.Run(c.document, Bracket);
    EXPECT_EQ(pass.units, c.units);
    EXPECT_EQ(pass.document, c.rewritten);
  }
}

}  // namespace
}  // namespace lexmira::testing
