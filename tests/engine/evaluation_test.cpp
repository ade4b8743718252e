// Context and relations deciding between two translations of one word, end to end; and the
// dictionary card of the same data set.

#include <gtest/gtest.h>

#include "engine/base/encoding.h"
#include "engine/dictionary_lookup.h"
#include "engine/evaluation.h"
#include "engine/engine_state.h"
#include "engine/service.h"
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
  // An unknown word still has its own fragment, but no translation into the target language.
  EXPECT_EQ(LookUpWord(u"zzq", 1), u"");
  EXPECT_EQ(LanguageName(7, 2), u"италиански");
  EXPECT_EQ(LanguageName(12, 1), u"<undefined>");
}

}  // namespace
}  // namespace lexmira
