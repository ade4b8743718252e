// SPDX-License-Identifier: GPL-3.0-or-later
// What the three plug-ins share: their descriptions, options, progress, pass state and exports.

#include <gtest/gtest.h>

#include <string>

#include "plugin_driver.h"

namespace lexmira::testing {
namespace {

struct Described {
  const char* fileName;
  std::u16string name;
  std::u16string description;
};

const Described kPlugins[] = {
    {"libsrtfilter.so", u"DivX Subtitles (.srt)", u"Филтър за субтитри на DivX филми."},
    {"libsubfilter.so", u"DivX Subtitles (.sub)", u"Филтър за субтитри на DivX филми."},
    {"libtxtfilter.so", u"Plain Text (.txt)", u"Филтър за обикновен текст."},
};

TEST(FilterPlugins, DescribeThemselvesAndHaveNoOptions) {
  for (const Described& plugin : kPlugins) {
    SCOPED_TRACE(plugin.fileName);
    PluginDriver driver(plugin.fileName);
    ASSERT_TRUE(driver.Complete());
    char16_t* info[6] = {};
    ASSERT_NE(driver.Entry().getInfo(&info[0], &info[1], &info[2], &info[3], &info[4], &info[5]),
              0);
    EXPECT_EQ(driver.Take(info[0]), plugin.name);
    EXPECT_EQ(driver.Take(info[1]), u"1.0");
    EXPECT_EQ(driver.Take(info[2]), plugin.description);
    EXPECT_FALSE(driver.Take(info[3]).empty());
    EXPECT_NE(driver.Take(info[4]).find(u'@'), std::u16string::npos);
    EXPECT_EQ(driver.Take(info[5]), u"");
    EXPECT_EQ(driver.Entry().isOptions(), 0);
    EXPECT_EQ(driver.Entry().setOptions(), 1);
  }
}

TEST(FilterPlugins, ExportNothingButTheNineEntryPoints) {
  // Our own routines are compiled into each plug-in; were they visible, the program's copies
  // and the plug-in's could stand in for each other across the boundary.
  for (const Described& plugin : kPlugins) {
    SCOPED_TRACE(plugin.fileName);
    PluginDriver driver(plugin.fileName);
    ASSERT_TRUE(driver.Complete());
    EXPECT_EQ(driver.Library().Symbol("_ZN7lexmira7WideDupEPKDs"), nullptr);
    EXPECT_EQ(driver.Library().Symbol("_ZN7lexmira10filter_kit4PassE"), nullptr);
  }
}

TEST(FilterPlugins, ProgressGrowsWithThePositionAndStaysBelowAHundred) {
  PluginDriver srt("libsrtfilter.so");
  ASSERT_TRUE(srt.Complete());
  // Right after the start: 1 / (length / 100 + 1), halves to even.
  const std::pair<std::size_t, std::int32_t> atStart[] = {
      {50, 1}, {99, 1}, {100, 0}, {150, 0}, {1000, 0}};
  for (const auto& [length, progress] : atStart) {
    SCOPED_TRACE(length);
    srt.Start(std::u16string(length, u'a'));
    EXPECT_EQ(srt.Progress(), progress);
  }
  // A 1000-character text read to its end: 1000 / 11, reported as 91.
  srt.Start(std::u16string(1000, u'a'));
  ASSERT_TRUE(srt.Next().has_value());
  EXPECT_EQ(srt.Progress(), 91);
}

TEST(FilterPlugins, ANewStartReplacesTheWholePass) {
  for (const Described& plugin : kPlugins) {
    SCOPED_TRACE(plugin.fileName);
    PluginDriver driver(plugin.fileName);
    ASSERT_TRUE(driver.Complete());
    driver.Start(u"first document\r\n");
    ASSERT_TRUE(driver.Next().has_value());
    driver.Start(u"second\r\n");
    // A translation with no unit in hand has no region to replace.
    EXPECT_FALSE(driver.Set(u"stray"));
    EXPECT_EQ(driver.Next(), std::optional<std::u16string>(u"second"));
    EXPECT_TRUE(driver.Set(u"SECOND"));
    EXPECT_FALSE(driver.Next().has_value());
    EXPECT_EQ(driver.Done().substr(0, 6), u"SECOND");
    // Done leaves the pass as it is: asked again, it hands out the same document.
    EXPECT_EQ(driver.Done().substr(0, 6), u"SECOND");
  }
}

}  // namespace
}  // namespace lexmira::testing
