// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/output_shaping.h"

#include <gtest/gtest.h>

#include "base/encoding.h"
#include "engine/engine_state.h"
#include "engine/segment_marker.h"
#include "engine/service.h"
#include "engine/tokenizer.h"

namespace lexmira {
namespace {

struct ShapeCase {
  std::u16string text;
  std::int32_t target;
  bool capitalFirst;
  std::u16string shaped;
};

TEST(ShapeOutput, CapitalsArticlesAndLetters) {
  const ShapeCase cases[] = {
      // every sentence opens with a capital, through quotes and brackets
      {u"a b. c? \"d e\" f! (g)", kBulgarian, true, u"A b. C? \"D e\" f! (G)"},
      {u"стой... тук", kBulgarian, true, u"Стой... Тук"},
      // a segment that continues a sentence keeps its small letter
      {u"и още", kBulgarian, false, u"и още"},
      // a number's point is no sentence end
      {u"цената е 3.14 лв", kBulgarian, true, u"Цената е 3.14 лв"},
      {u"3 кучета", kBulgarian, true, u"3 кучета"},
      // English: the grammar's article and a phrase's own, a counted noun, the sound
      {u"an a little apple", kEnglish, true, u"A little apple"},
      {u"I have 1 a idea and a apple", kEnglish, true, u"I have 1 idea and an apple"},
      {u"a a", kEnglish, false, u"a"},
      {u"the 70s a years. ", kEnglish, false, u"the 70s years. "},  // a segment's last space stays
      // a Bulgarian word kept in English output is spelt in Latin letters
      {u"I saw Гошко in София.", kEnglish, true, u"I saw Goshko in Sofia."},
      {u"Видях Гошко.", kBulgarian, true, u"Видях Гошко."},
      // ordinals and decades the target's way; the digits as written
      {u"in the 15-ти and 22-ри, the 70-те", kEnglish, true, u"In the 15th and 22nd, the 70s"},
      {u"11-ти 13-ти", kEnglish, false, u"11th 13th"},
      {u"през 21st и 1980s, 2nd", kBulgarian, false, u"през 21-ви и 1980-те, 2-ри"},
  };
  for (const ShapeCase& c : cases) {
    std::u16string text = c.text;
    ShapeOutput(text, c.target, c.capitalFirst);
    EXPECT_EQ(text, c.shaped) << WideToUtf8(c.text);
  }
}

TEST(OpensWithCapital, FirstLetterAfterOpeningMarks) {
  EXPECT_TRUE(OpensWithCapital(u"Hello"));
  EXPECT_TRUE(OpensWithCapital(u"- „Where"));
  EXPECT_FALSE(OpensWithCapital(u"  \"and then"));
  EXPECT_TRUE(OpensWithCapital(u"3 dogs"));  // no letter to follow: a sentence's start
  EXPECT_TRUE(OpensWithCapital(u""));
}

TEST(RouteUnmarkedText, LiteralWordsTakeTheMarkerBesideThem) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      // after a marked word: its marker
      {u"##1! cat ##1! , че ##2! dog ##2!", u"##1! cat ##1! ##1!  , че  ##1! ##2! dog ##2!"},
      // in front of every marked word: the marker after it
      {u"the ##2! cat ##2!", u" ##2! the  ##2! ##2! cat ##2!"},
      // glued to a marker, as "#!1," writes it
      {u"##1! cat ##1!,", u"##1! cat ##1! ##1! , ##1! "},
      // nothing marked: nothing to route
      {u"the cat", u"the cat"},
      {u"##3! a ##3!  ", u"##3! a ##3!  "},
  };
  for (const auto& [in, out] : cases) {
    std::u16string text = in;
    RouteUnmarkedText(text);
    EXPECT_EQ(text, out) << WideToUtf8(in);
    // Once routed, every word belongs to a segment.
    EXPECT_EQ(TidySpaces(StripMarkers(text)), TidySpaces(StripMarkers(in)));
  }
}

TEST(TidySpaces, QuotationMarksClingByTheirRole) {
  const std::u16string o(1, kOpeningTag), c(1, kClosingTag);
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"said " + o + u"\" hello " + c + u"\" to me", u"said \"hello\" to me"},
      {o + u"„ да " + c + u"“ \u2013 не", u"„да“ \u2013 не"},
      {u"( [ a ] )", u"([a])"},
      {u"O " + std::u16string(1, kJoiningTag) + u"' Brien :", u"O'Brien:"},
      // an untagged straight quote from the grammar keeps the old rule
      {u"f \" g", u"f\" g"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(TidySpaces(in), out) << WideToUtf8(in);
}

}  // namespace
}  // namespace lexmira
