// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/encoding.h"
#include "engine/engine_state.h"
#include "engine/service.h"
#include "tests/support/loaded_data_set.h"

namespace lexmira {
namespace {

struct Case {
  const char* source;
  const char* translation;
};

// The starter data set of data/starter, compiled and loaded as the build installs it: what
// `make run` and a first user see.
class StarterDataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { data_ = new testing::LoadedDataSet(LEXMIRA_STARTER_DIR); }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }

  static std::string Translate(const std::string& text, std::int32_t target) {
    return testing::LoadedDataSet::Translate(text, target);
  }

  static testing::LoadedDataSet* data_;
};

testing::LoadedDataSet* StarterDataTest::data_ = nullptr;

const std::vector<Case> kEnglishSentences = {
    {"The young teacher reads a new book in the big room.",
     "Младият учител чете нова книга в голямата стая."},
    // the short article after a verb and after a preposition
    {"The doctor sees the old man in the park.", "Лекарят вижда стария мъж в парка."},
    {"My brother lives in a small village near the sea.",
     "Моят брат живее в малко село близо до морето."},
    {"These flowers are beautiful.", "Тези цветя са красиви."},
    {"She is a good friend.", "Тя е добър приятел."},
    {"We do not understand the question.", "Ние не разбираме въпроса."},
    // the article of each of two joined noun phrases is its own
    {"The children and their mother are at home.", "Децата и тяхната майка са вкъщи."},
    {"He does not like cold water.", "Той не харесва студена вода."},
    {"The red car is in front of our house.", "Червената кола е пред нашата къща."},
    {"I see her every day.", "Аз я виждам всеки ден."},
    {"You wait for the train.", "Ти чакаш влака."},
    {"The cat sleeps under the white chair, but the dog plays in the garden.",
     "Котката спи под белия стол, но кучето играе в градината."},
};

const std::vector<Case> kBulgarianSentences = {
    {"Моята сестра живее в малко село близо до морето.",
     "My sister lives in a small village near the sea."},
    {"Старият учител пише дълго писмо.", "The old teacher writes a long letter."},
    {"Децата ядат ябълки в кухнята.", "The children eat apples in the kitchen."},
    {"Тази книга е много стара.", "This book is very old."},
    {"Вратата на къщата е отворена.", "The door of the house is open."},
    {"Момичето не пие кафе.", "The girl does not drink coffee."},
    {"Ние сме студенти.", "We are students."},
    {"Виждам го сутрин.", "I see him in the morning."},
    // the article of each of two joined noun phrases is its own
    {"Момчето и неговата сестра четат.", "The boy and his sister read."},
    {"Той работи в голям офис.", "He works in a big office."},
};

TEST_F(StarterDataTest, TranslatesSimpleEnglishSentences) {
  for (const Case& c : kEnglishSentences)
    EXPECT_EQ(Translate(c.source, kBulgarian), c.translation) << c.source;
}

TEST_F(StarterDataTest, TranslatesSimpleBulgarianSentences) {
  for (const Case& c : kBulgarianSentences)
    EXPECT_EQ(Translate(c.source, kEnglish), c.translation) << c.source;
}

// A long text streams through the window: each sentence must come out as it does alone, whatever
// stands before it.
TEST_F(StarterDataTest, SentencesOfALongTextComeOutAsTheyDoAlone) {
  for (const auto& [sentences, target] :
       {std::pair{&kEnglishSentences, kBulgarian}, std::pair{&kBulgarianSentences, kEnglish}}) {
    std::string text, expected;
    for (int round = 0; round < 20; ++round) {
      for (std::size_t i = 0; i < sentences->size(); ++i) {
        // a different order each round, so every sentence follows several others
        const Case& c = (*sentences)[(i * (round + 1) + round) % sentences->size()];
        text += std::string(text.empty() ? "" : " ") + c.source;
        expected += std::string(expected.empty() ? "" : " ") + c.translation;
      }
    }
    EXPECT_EQ(Translate(text, target), expected);
  }
}

}  // namespace
}  // namespace lexmira
