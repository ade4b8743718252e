// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <algorithm>

#include "database/attribute_ids.h"
#include "base/encoding.h"
#include "engine/chart.h"
#include "engine/engine_state.h"
#include "engine/lexical_fragments.h"
#include "engine/word_instances.h"
#include "engine/word_meanings.h"
#include "tests/support/loaded_data_set.h"

namespace lexmira {
namespace {

// The fixture data set, compiled and loaded once for the suite.
class LexicalStageTest : public ::testing::Test {
 protected:
  // The tests share this one object, which stays alive until TearDownTestSuite deletes it. They
  // should only read from it, or the result of one test would depend on those run before.
  static void SetUpTestSuite() { data_ = new testing::LoadedDataSet(std::string(LEXMIRA_TEST_DATA_DIR) + "/lexical"); }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  // The target language is state outside the fixture, so it is set again before each test.
  void SetUp() override { TargetLanguage = kBulgarian; }

  // The lexical fragments of tokens s..a, with their translations.
  static std::vector<Fragment> Fragments(const std::vector<std::u16string>& tokens, int s, int a) {
    // Positions s and a are inclusive and count window entries from 0. They equal token positions
    // only while each token adds a single entry; a compound that splits would shift those after
    // it.
    SourcePhrase window;
    for (const std::u16string& t : tokens) AddTokenEntry(t, u"", window);
    std::vector<Fragment> list;
    BuildLexicalFragments(s, a, window, list);
    // Fragments are built first from the source readings; only then can each one be given its
    // translation.
    AssignTranslations(list);
    return list;
  }

  static std::u16string TranslationText(const Fragment& f) {
    // Translation is an index of a word instance, and a negative value means that there is none.
    // Testing it first keeps a negative index out of WordInstance.
    return f.Translation >= 0 ? WordInstance(f.Translation).text : u"";
  }

  static testing::LoadedDataSet* data_;
};

testing::LoadedDataSet* LexicalStageTest::data_ = nullptr;

TEST_F(LexicalStageTest, ReadingsCarryFormCategoryDefaultsAndLetterCase) {
  const WordEntryArr houses = GetWordMeanings(u"houses");
  ASSERT_EQ(houses.Meanings.size(), 1u);
  EXPECT_EQ(houses.Meanings[0].Attributes, (WordArray{1, 12}));  // plural replaces the default sg
  EXPECT_EQ(GetWordMeanings(u"house").Meanings[0].Attributes, (WordArray{1, 11}));
  // Letter case is recorded as one more attribute after the grammatical ones, so "House" and
  // "house" share the same reading otherwise.
  EXPECT_EQ(GetWordMeanings(u"House").Meanings[0].Attributes, (WordArray{1, 11, kCapitalFirst}));
  EXPECT_EQ(GetWordMeanings(u"HOUSE").Meanings[0].Attributes, (WordArray{1, 11, kAllCapitals}));
  const WordEntryArr number = GetWordMeanings(u"12");
  ASSERT_EQ(number.Meanings.size(), 1u);
  EXPECT_EQ(number.Meanings[0].Category, kNumberCategory);
  // A number has no small letters and is marked like a word in capitals.
  EXPECT_EQ(number.Meanings[0].Attributes, (WordArray{kNumberCategory, kAllCapitals}));
  // The lookup itself returns no reading for an unknown word; the fallback reading is added by
  // AddTokenEntry.
  EXPECT_TRUE(GetWordMeanings(u"zzq").Meanings.empty());
}

TEST_F(LexicalStageTest, ThreeExplicitTranslationsGiveThreeFragments) {
  std::vector<Fragment> list = Fragments({u"bank"}, 0, 0);
  std::vector<std::u16string> texts;
  for (const Fragment& f : list) {
    // Only fragments whose source reading has the full weight 1.0 are counted; others in the list
    // are passed over.
    if (WordInstance(f.SourceWord).weight == 1.0) texts.push_back(TranslationText(f));
  }
  // Matched under the key of the word and again under the key without hyphens, which is the
  // same key for a single word: every translation twice.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"банка", u"банка", u"брег", u"брег", u"крайбрежие",
                                                 u"крайбрежие"}));
  // The cell keeps one of each equivalent pair, and of the two "банка" fragments with the same
  // grammar only the better scored.
  Chart chart;
  // The list holds each of the three translations twice, and the cell drops the duplicates as they
  // are added: six texts shrink to three.
  chart.AddFragments(0, 0, list);
  const FragmentEntries& cell = chart.Cell(0, 0);
  ASSERT_EQ(cell.Count, 3);
  texts.clear();
  for (int i = 0; i < cell.Count; ++i) {
    const Fragment& f = chart.At(cell, i);
    EXPECT_EQ(f.Complete, 1);
    texts.push_back(TranslationText(f));
    if (texts.back() == u"банка") {
      EXPECT_DOUBLE_EQ(f.Score, 1.5);
    }
  }
  // Sorting makes the comparison independent of the order in which the cell keeps its fragments.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"банка", u"брег", u"крайбрежие"}));
}

TEST_F(LexicalStageTest, MeaningGroupGivesTheTranslationWithItsAttributes) {
  const std::vector<Fragment> list = Fragments({u"house"}, 0, 0);
  // Must stop the test here, since the lines below read list[0].
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(TranslationText(list[0]), u"къща");
  EXPECT_TRUE(TestInSet(list[0].RightSet, 9));  // the translation's own fem
  EXPECT_DOUBLE_EQ(list[0].Score, 1.5);          // source weight + pair weight
}

TEST_F(LexicalStageTest, AnExpressionIsFoundGluedHyphenatedAndSpaced) {
  const struct {
    std::vector<std::u16string> tokens;
  } cases[] = {{{u"email"}}, {{u"e", u"-", u"mail"}}, {{u"e", u"mail"}}};
  for (const auto& c : cases) {
    // The span has to reach the last token: three tokens give 0..2, two give 0..1 and one gives
    // 0..0. A shorter span would miss the expression.
    const int a = static_cast<int>(c.tokens.size()) - 1;
    const std::vector<Fragment> list = Fragments(c.tokens, 0, a);
    // Other fragments may cover the same span, so it is enough that one of them carries the
    // translation.
    const bool found = std::any_of(list.begin(), list.end(), [](const Fragment& f) {
      return TranslationText(f) == u"имейл";
    });
    EXPECT_TRUE(found) << c.tokens.size() << " tokens";
  }
}

TEST_F(LexicalStageTest, NumbersGetTheirNumberFragments) {
  const std::vector<Fragment> twelve = Fragments({u"12"}, 0, 0);
  ASSERT_EQ(twelve.size(), 1u);
  EXPECT_EQ(twelve[0].Category, kNumberCategory);
  // The plural and small marks are independent: 12 has both, 1 is small but not plural, and 40 is
  // no longer small.
  EXPECT_TRUE(TestInSet(twelve[0].LeftSet, kPluralValue));
  EXPECT_TRUE(TestInSet(twelve[0].LeftSet, kSmallNumberValue));
  const std::vector<Fragment> one = Fragments({u"1"}, 0, 0);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FALSE(TestInSet(one[0].LeftSet, kPluralValue));
  EXPECT_TRUE(TestInSet(one[0].LeftSet, kSmallNumberValue));
  EXPECT_FALSE(TestInSet(Fragments({u"40"}, 0, 0)[0].LeftSet, kSmallNumberValue));
  // The number is its own translation, with the digits unchanged.
  EXPECT_EQ(TranslationText(one[0]), u"1");
}

TEST_F(LexicalStageTest, AnUnknownWordGivesOneIncompleteFragmentOfItsOwnText) {
  const std::vector<Fragment> list = Fragments({u"zzq"}, 0, 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Category, kUnknownWordCategory);
  // The score below zero and Complete at 0 set this fallback apart from the known word "bank",
  // whose fragments are complete and score above zero.
  EXPECT_EQ(list[0].Score, -1.0);
  EXPECT_EQ(list[0].Complete, 0);
  EXPECT_EQ(TranslationText(list[0]), u"zzq");
}

TEST_F(LexicalStageTest, ACompoundSplitsIntoTwoWindowEntries) {
  SourcePhrase window;
  // One token adds two entries here, and both get the token's marker, so each half can still be
  // traced to the segment it came from.
  AddTokenEntry(u"houseboat", u"##1!", window);
  ASSERT_EQ(window.size(), 2u);
  EXPECT_EQ(window[0].Word, u"house");
  EXPECT_EQ(window[1].Word, u"boat");
  for (const WordEntryArr& e : window) {
    EXPECT_EQ(e.Marker, u"##1!");
    // The compound reading is the last in the list, so back() finds it however many ordinary
    // readings the part has.
    EXPECT_EQ(e.Meanings.back().Category, kCompoundPartCategory);
  }
  // A word that does not split enters with the unknown-word reading.
  AddTokenEntry(u"qqqqq", u"", window);
  ASSERT_EQ(window.size(), 3u);
  ASSERT_EQ(window[2].Meanings.size(), 1u);
  EXPECT_EQ(window[2].Meanings[0].Category, 1);
  EXPECT_EQ(window[2].Meanings[0].Attributes, (WordArray{1}));
}

}  // namespace
}  // namespace lexmira
