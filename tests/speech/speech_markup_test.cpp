// SPDX-License-Identifier: GPL-3.0-or-later
// The speech mark-up of Bulgarian text, and its espeak-ng form.

#include "integration/speech/speech_markup.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "integration/speech/espeak_phonemes.h"

namespace lexmira {
namespace {

// One element, as the mark-up writes it.
std::string E(const std::string& symbols) { return "<PRON SYM = \"" + symbols + "\"/>"; }
// As an element of its own this stands for a space once the text holds Bulgarian; the same symbol
// can also sit inside an element, as in "zh _ n".
const std::string kGap = E("_");

struct MarkupCase {
  const char* what;
  std::u16string text;
  std::string markup;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MarkupCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const MarkupCase& c, std::ostream* out) { *out << c.what; }

class SpeechMarkupTest : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(SpeechMarkupTest, RewritesTheText) {
  EXPECT_EQ(MakeSpeechMarkup(GetParam().text), GetParam().markup) << GetParam().what;
}

// Cases are named by index because GoogleTest allows only letters, digits and underscores there,
// which the descriptions break; a case put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeechMarkupTest,
    ::testing::Values(
        MarkupCase{"English is unchanged, spaces and all", u"Read it, please.", "Read it, please."},
        MarkupCase{"ще is one element", u"ще", E("sh t eh 2")},
        MarkupCase{"a capital is lower-cased first", u"Ж", E("zh")},
        MarkupCase{"жн keeps the gap symbol inside", u"жн", E("zh _ n")},
        MarkupCase{"the pair rules go in their order: жн before дж", u"джн", E("d") + E("zh _ n")},
        MarkupCase{"ой before ьо", u"ьой", E("ih") + E("oy")},
        MarkupCase{"ия and иа", u"ия иа", E("iy ah") + kGap + E("iy ah")},
        MarkupCase{"every letter of a word", u"Цвят", E("t s") + E("v") + E("y aa") + E("t")},
        MarkupCase{"a mixed text: every space a gap, English letters copied", u"Аз use Linux",
                   E("aa 1") + E("z") + kGap + "use" + kGap + "Linux"},
        MarkupCase{"ы and э have no element", u"ыэ", "ыэ"},
        MarkupCase{"only spaces become gaps", u"да\tда\nда",
                   E("d") + E("aa 1") + "\t" + E("d") + E("aa 1") + "\n" + E("d") + E("aa 1")},
        MarkupCase{"characters beyond code page 1251 survive", u"α 日本 ю",
                   "α" + kGap + "日本" + kGap + E("y uh")},
        MarkupCase{"< and & of English text are escaped", u"a<b & c", "a&lt;b &amp; c"},
        MarkupCase{"< and & of Bulgarian text are escaped, the elements are not", u"а<б&",
                   E("aa 1") + "&lt;" + E("b") + "&amp;"},
        MarkupCase{"no tag can be written into the mark-up", u"<PRON SYM = \"x\"/>",
                   "&lt;PRON SYM = \"x\"/>"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// One Cyrillic letter among Latin ones is enough, in either case; digits, punctuation and an empty
// text do not count.
TEST(SpeechMarkup, AnyLetterOfTheAlphabetMakesATextBulgarian) {
  EXPECT_TRUE(ContainsCyrillic(u"see Я"));
  EXPECT_TRUE(ContainsCyrillic(u"а"));
  EXPECT_FALSE(ContainsCyrillic(u"Hello, world! 123"));
  EXPECT_FALSE(ContainsCyrillic(u""));
}

struct EspeakCase {
  const char* what;
  std::u16string text;
  std::string input;
};

void PrintTo(const EspeakCase& c, std::ostream* out) { *out << c.what; }

class EspeakInputTest : public ::testing::TestWithParam<EspeakCase> {};

// The text goes through both conversions, so a failure here while the mark-up cases pass points to
// the second one.
TEST_P(EspeakInputTest, GivesEspeakPhonemes) {
  EXPECT_EQ(MarkupToEspeakInput(MakeSpeechMarkup(GetParam().text)), GetParam().input)
      << GetParam().what;
}

// A stress digit follows its vowel in the mark-up, but the mark goes in front here: "aa 1" becomes
// 'A: and "eh 2" becomes ,E. A gap between two words is a space within one group, while in "Да,
// не." the comma closes the group and the gap turns into a plain space before the next. U+200B
// parts the user's two brackets, so they no longer read as an opening.
INSTANTIATE_TEST_SUITE_P(
    Cases, EspeakInputTest,
    ::testing::Values(EspeakCase{"words are separated by the gaps, stress goes before its vowel",
                                 u"Здравей свят", "[[zdr'A:vEj svjA:t]]"},
                      EspeakCase{"secondary stress", u"ще", "[[St,E]]"},
                      EspeakCase{"the gap inside an element is a short pause", u"жн", "[[Z_n]]"},
                      EspeakCase{"punctuation stays outside the groups, with its spaces",
                                 u"Да, не.", "[[d'A:]], [[nE]]."},
                      EspeakCase{"an English text is no phoneme input", u"Yes, no", "Yes, no"},
                      EspeakCase{"the user's [[ cannot open phonemes", u"да [[x]]",
                                 "[[d'A:]] [\u200B[x]]"},
                      EspeakCase{"escapes are kept", u"а&б", "[['A:]]&amp;[[b]]"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// An unknown symbol is reported in two ways: the look-up gives an empty string, the conversion
// throws. An element cut off before its closing quote throws too.
TEST(EspeakInput, RefusesWhatIsNoMarkup) {
  EXPECT_THROW(MarkupToEspeakInput(E("qq")), Error);
  EXPECT_THROW(MarkupToEspeakInput("<PRON SYM = \"aa"), Error);
  EXPECT_EQ(EspeakPhoneme("sh"), "S");
  EXPECT_EQ(EspeakPhoneme("qq"), "");
}

}  // namespace
}  // namespace lexmira
