// SPDX-License-Identifier: GPL-3.0-or-later
// Context and relations deciding between two translations of one word, end to end; and the
// dictionary card of the same data set.

#include <gtest/gtest.h>

#include "database/sem_objects.h"
#include "base/encoding.h"
#include "engine/dictionary_lookup.h"
#include "engine/evaluation.h"
#include "engine/engine_state.h"
#include "engine/service.h"
#include "engine/word_instances.h"
#include "tests/support/loaded_data_set.h"

namespace lexmira {
namespace {

class EvaluationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { data_ = new testing::LoadedDataSet(std::string(LEXMIRA_TEST_DATA_DIR) + "/context"); }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  void SetUp() override {
    TargetLanguage = kBulgarian;
    ResetEngine();
  }
  static testing::LoadedDataSet* data_;
};

testing::LoadedDataSet* EvaluationTest::data_ = nullptr;

TEST_F(EvaluationTest, TheContextOfTheWholeTextChoosesTheTranslation) {
  // Alone, the heavier river bank wins.
  EXPECT_EQ(TranslateText(u"bank"), u"бряг");
  // Money elsewhere in the text favours the money bank, in either order.
  EXPECT_EQ(TranslateText(u"money bank"), u"пари банка");
  EXPECT_EQ(TranslateText(u"bank money"), u"банка пари");
  EXPECT_EQ(TranslateText(u"river bank"), u"река бряг");
}

TEST_F(EvaluationTest, TheRelationBetweenVerbAndObjectChangesTheRanking) {
  EXPECT_EQ(TranslateText(u"open bank"), u"отвори банка");
  EXPECT_EQ(TranslateText(u"fish bank"), u"лови бряг");
}

TEST_F(EvaluationTest, ATranslationWithoutContextGetsTheNeutralFactor) {
  ResetContext();
  EXPECT_EQ(EvaluateEntry(12345, -1), 10.0);
}

TEST_F(EvaluationTest, DictionaryCardGivesOneHeadingAndALinePerMeaning) {
  EXPECT_EQ(LookUpWord(u"bank", 1),
            u"\r\n\"bank\" (n.) translated from English means in Bulgarian:\r\n"
            u"     бряг\r\n"
            u"     банка\r\n");
  EXPECT_EQ(LookUpWord(u"money", 2),
            u"\r\n\"money\" (същ.) преведено от английски означава на български:\r\n     пари\r\n");
  TargetLanguage = kEnglish;
  EXPECT_EQ(LookUpWord(u"банка", 1),
            u"\r\n\"банка\" (n.,femin.) translated from Bulgarian means in English:\r\n     bank\r\n");
}

TEST_F(EvaluationTest, DictionaryCardForWordsItCannotTranslate) {
  EXPECT_EQ(LookUpWord(u"", 1), u"\"\" is an unknown word or collocation");
  EXPECT_EQ(LookUpWord(u"\u00A0", 2), u"\"\u00A0\" е непозната дума или словосъчетание");
  // Fragments, but none with a translation into the target language: an unknown word, a number.
  EXPECT_EQ(LookUpWord(u"zzq", 1), u"\"zzq\" is an unknown word or collocation");
  EXPECT_EQ(LookUpWord(u"42", 2), u"\"42\" е непозната дума или словосъчетание");
  EXPECT_EQ(LanguageName(7, 2), u"италиански");
  EXPECT_EQ(LanguageName(12, 1), u"<undefined>");
}

TEST_F(EvaluationTest, ALookUpKeepsNoWordInstancesOrSemanticObjects) {
  auto objectsInUse = [] {
    int used = 0;
    for (std::int32_t slot = 0; slot < kSemObjectSlots; ++slot) used += SemObjectAt(slot).free ? 0 : 1;
    return used;
  };
  LookUpWord(u"bank", 2);  // whatever earlier translations left in the window is released here
  const std::int32_t instances = WordInstances().InUse();
  const int objects = objectsInUse();
  for (int i = 0; i < 50; ++i) {
    for (const char16_t* text : {u"bank", u"money bank", u"zzq", u"банка", u""}) LookUpWord(text, 2);
  }
  EXPECT_EQ(WordInstances().InUse(), instances);
  EXPECT_EQ(objectsInUse(), objects);
  // The card is still whole after its instances are gone.
  EXPECT_EQ(LookUpWord(u"money", 2),
            u"\r\n\"money\" (същ.) преведено от английски означава на български:\r\n     пари\r\n");
}

}  // namespace
}  // namespace lexmira
