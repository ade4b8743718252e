// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of another program's controls on their way through translation, and the pick's
// geometry: where a release counts and where the list goes.

#include "integration/window/control_text.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <stdexcept>

#include "app/window_pick.h"
#include "base/encoding.h"
#include "integration/window/floating_list.h"

namespace lexmira {
namespace {

TEST(LowerTailTest, LowersOnlyCapitalsThatEchoTheProgramsOwn) {
  struct Case {
    std::u16string translation, source, expected;
  } cases[] = {
      {u"ФАЙЛ", u"File", u"Файл"},
      {u"ПРОЗОРЕЦ", u"Window", u"Прозорец"},
      {u"Ф", u"F", u"Ф"},
      {u"FILE", u"File", u"FILE"},
      {u"ОТВОРИ ФАЙЛ", u"Open file", u"Отвори файл"},
      // Names keep their capital, abbreviations of the source keep theirs.
      {u"Отвори в София", u"Open in Sofia", u"Отвори в София"},
      {u"САЩ", u"USA", u"САЩ"},
      {u"Новини от САЩ", u"News from the USA", u"Новини от САЩ"},
      // Letters outside the single-byte code page come through.
      {u"ЀЅ Ӂ", u"x", u"Ѐѕ Ӂ"},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WideToUtf8(LowerTail(c.translation, c.source)), WideToUtf8(c.expected))
        << WideToUtf8(c.translation);
  }
}

TEST(ControlTextTest, MenuEntriesAndCaptions) {
  std::vector<std::u16string> asked;
  const TextTranslator translate = [&](const std::u16string& text) {
    asked.push_back(text);
    if (text == u"Open") return std::u16string(u"ОТВАРЯНЕ");
    if (text == u"Save as") return std::u16string(u"Запис като");
    if (text == u"Bad") return std::u16string(u"!!! Not Translated!!! Exception x");
    if (text == u"Lost") return std::u16string(u"  ");
    if (text == u"Throws") throw std::runtime_error("engine");
    return text;
  };
  struct Case {
    std::u16string source, asked;
    std::optional<std::u16string> written;
  } cases[] = {
      // The accelerator mark goes, the shortcut after the TAB stays as it is.
      {u"&Open\tCtrl+O", u"Open", u"Отваряне\tCtrl+O"},
      {u"Save &as", u"Save as", u"Запис като"},
      // Nothing is written for nothing, a failure, an empty answer or the text it had.
      {u"&", u"", std::nullopt},
      {u"\tCtrl+Q", u"", std::nullopt},
      {u"Bad", u"Bad", std::nullopt},
      {u"Lost", u"Lost", std::nullopt},
      {u"Throws", u"Throws", std::nullopt},
      {u"Same", u"Same", std::nullopt},
  };
  for (const Case& c : cases) {
    asked.clear();
    EXPECT_EQ(TranslateControlText(c.source, translate), c.written) << WideToUtf8(c.source);
    if (c.asked.empty()) {
      EXPECT_TRUE(asked.empty()) << WideToUtf8(c.source);
    } else {
      EXPECT_EQ(asked, std::vector<std::u16string>{c.asked}) << WideToUtf8(c.source);
    }
  }
}

TEST(ControlTextTest, FieldContentKeepsItsAmpersandsAndTabs) {
  std::u16string asked;
  const TextTranslator translate = [&](const std::u16string& text) {
    asked = text;
    return u"Р&Д\tразвой";
  };
  EXPECT_EQ(TranslateContentText(u"R&D\tresearch", translate), u"Р&Д\tразвой");
  EXPECT_EQ(asked, u"R&D\tresearch");
}

TEST(PickTest, ReleaseWithinFifteenPixelsOnBothAxesIsNoPick) {
  const QPoint origin(500, 700);
  struct Case {
    QPoint release;
    bool translates;
  } cases[] = {
      {{500, 700}, false}, {{515, 685}, false}, {{485, 715}, false},
      {{516, 700}, true},  {{500, 684}, true},  {{100, 100}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PickReleaseTranslates(origin, c.release), c.translates)
        << c.release.x() << "," << c.release.y();
  }
}

TEST(FloatingListTest, SitsBesideTheWindowWithinTheScreen) {
  const ScreenRect screen{0, 0, 1024, 768};
  struct Case {
    ScreenRect anchor;
    ScreenRect expected;
  } cases[] = {
      // Room on the right; then on the left; then neither, at the screen's right edge.
      {{100, 50, 300, 200}, {404, 50, 400, 300}},
      {{600, 50, 300, 200}, {196, 50, 400, 300}},
      {{200, 600, 700, 100}, {624, 468, 400, 300}},
  };
  for (const Case& c : cases) {
    const ScreenRect got = PlaceBeside(c.anchor, 400, 300, screen);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
  }
}

}  // namespace
}  // namespace lexmira
