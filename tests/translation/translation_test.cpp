// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

#include "database/attributes.h"
#include "database/phrase_rules.h"
#include "base/encoding.h"
#include "engine/chart.h"
#include "engine/engine_state.h"
#include "engine/service.h"
#include "engine/translation_engine.h"
#include "engine/glossary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/loaded_data_set.h"

namespace lexmira {
namespace {

// The fixture grammar (tests/translation/data) compiled into a program directory and loaded
// once, as the program loads its data set.
class TranslationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { data_ = new testing::LoadedDataSet(LEXMIRA_TEST_DATA_DIR); }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }

  static std::string Translate(const std::string& text, std::int32_t target) {
    return testing::LoadedDataSet::Translate(text, target);
  }

  struct Case {
    const char* source;
    const char* translation;
  };
  static void ExpectTranslations(const std::vector<Case>& cases, std::int32_t target) {
    for (const Case& c : cases) EXPECT_EQ(Translate(c.source, target), c.translation) << c.source;
  }

  static testing::LoadedDataSet* data_;
};

testing::LoadedDataSet* TranslationTest::data_ = nullptr;

TEST_F(TranslationTest, EnglishNounPhrasesTakeTheBulgarianArticleAndAgree) {
  ExpectTranslations({{"the house", "къщата"},
                      {"the big house", "голямата къща"},
                      {"the big houses", "големите къщи"},
                      {"a big house", "голяма къща"},
                      // masculine: the full article, and the adjective in the masculine
                      {"the old city", "старият град"},
                      {"the big cities", "големите градове"},
                      // four components, the article on the first adjective
                      {"the big old house", "голямата стара къща"},
                      {"the old big cities", "старите големи градове"}},
                     kBulgarian);
}

TEST_F(TranslationTest, SubjectAndVerbAgreeInBothDirections) {
  ExpectTranslations({{"the old house stands", "старата къща стои"},
                      {"the big cities stand", "големите градове стоят"},
                      {"houses stand", "къщи стоят"}},
                     kBulgarian);
  ExpectTranslations({{"градът стои", "the city stands"},
                      {"старите къщи стоят", "the old houses stand"},
                      {"къща стои", "a house stands"}},
                     kEnglish);
}

TEST_F(TranslationTest, AVerbThatDisagreesWithItsSubjectMakesNoSentence) {
  // The noun phrase and the verb come out as two pieces; the verb alone has no subject to
  // take its person from and keeps its dictionary form.
  EXPECT_EQ(Translate("the big cities stands", kBulgarian), "големите градове стоя");
  EXPECT_EQ(Translate("старите къщи стои", kEnglish), "the old houses stand");
}

TEST_F(TranslationTest, BulgarianNounPhrasesTakeTheEnglishArticle) {
  ExpectTranslations({{"голямата къща", "the big house"},
                      {"големите градове", "the big cities"},
                      {"къщата", "the house"},
                      {"голяма къща", "a big house"},
                      {"стар град", "an old city"},
                      {"къщи", "houses"}},
                     kEnglish);
}

// A batch is translated as one text, so a sentence runs on across its segments; every word of a
// phrase goes back to the segment its source word came from (each used segment ends in a space).
TEST_F(TranslationTest, ABatchSendsEachWordOfAPhraseBackToItsSegment) {
  TargetLanguage = kBulgarian;
  ResetEngine();
  SegmentBatch batch;
  batch[0] = u"the big";
  batch[1] = u"old houses";
  batch[2] = u"stand";
  TranslateSegments(batch);
  EXPECT_EQ(WideToUtf8(batch[0]), "големите ");
  EXPECT_EQ(WideToUtf8(batch[1]), "стари къщи ");
  EXPECT_EQ(WideToUtf8(batch[2]), "стоят ");
  EXPECT_EQ(batch[3], u"");
}

// The chart of "the big old house", charted position by position as the engine charts it.
class FourComponentRuleTest : public TranslationTest {
 protected:
  void SetUp() override {
    TargetLanguage = kBulgarian;
    ResetEngine();
    for (const char16_t* token : {u"the", u"big", u"old", u"house"}) {
      ASSERT_EQ(Engine().TranslateToken(token, ""), u"");  // too few tokens to stream
    }
    for (int p = 0; p < 4; ++p) chart().ChartStep(p);
    for (std::size_t i = 0; i < PhraseRules().size(); ++i) {
      if (PhraseRules()[i].ComponentConds.size() == 4) rule_ = static_cast<int>(i);
    }
    ASSERT_GE(rule_, 0);
  }
  void TearDown() override { ResetEngine(); }

  static Chart& chart() { return Engine().TheChart(); }

  // The fragments of the four-component rule in cell (0, span).
  std::vector<const Fragment*> Built(int span) {
    std::vector<const Fragment*> found;
    FragmentEntries& cell = chart().Cell(0, span);
    for (int i = 0; i < cell.Count; ++i) {
      if (chart().At(cell, i).RuleIndex == rule_) found.push_back(&chart().At(cell, i));
    }
    return found;
  }

  int rule_ = -1;
};

TEST_F(FourComponentRuleTest, AppliesOnlyThroughItsThreeChainedSteps) {
  constexpr std::int32_t np = 320;  // as numbered in the fixture's attributes.tsv
  // Step 3: the finished phrase covers all four words, is complete and a noun phrase, and has
  // the four words as its constituents in order.
  std::vector<const Fragment*> phrases;
  for (const Fragment* f : Built(3)) {
    if (f->Unified) phrases.push_back(f);
  }
  ASSERT_EQ(phrases.size(), 1u);
  const Fragment& phrase = *phrases[0];
  EXPECT_TRUE(phrase.Complete);
  EXPECT_EQ(phrase.Category, np);
  for (int k = 0; k < 4; ++k) {
    const Fragment& word = chart().Get(phrase.Constituents[static_cast<std::size_t>(k)]);
    EXPECT_EQ(word.RuleIndex, -1);
    EXPECT_EQ(word.Start, k);
  }
  EXPECT_EQ(phrase.Constituents[4], kNoFragment);
  // Steps 2 and 1: its left child is the sub-phrase of the first three words, whose left child is
  // the sub-phrase of the first two; neither is complete, each has a category of its own.
  const Fragment& second = chart().Get(phrase.LeftChild);
  ASSERT_EQ(second.RuleIndex, rule_);
  EXPECT_EQ(second.Span, 2);
  const Fragment& first = chart().Get(second.LeftChild);
  ASSERT_EQ(first.RuleIndex, rule_);
  EXPECT_EQ(first.Span, 1);
  for (const Fragment* step : {&first, &second}) {
    EXPECT_FALSE(step->Unified);
    EXPECT_FALSE(step->Complete);
    EXPECT_NE(step->Category, np);
    EXPECT_EQ(Attributes().GroupOf(step->Category), 1);
  }
  EXPECT_NE(first.Category, second.Category);
  EXPECT_EQ(chart().Get(second.RightChild).Start, 2);
  EXPECT_EQ(chart().Get(phrase.RightChild).Start, 3);
  // Nowhere else: no cell that does not start at the determiner holds a fragment of the rule.
  for (int s = 1; s < 4; ++s) {
    for (int span = 0; s + span < 4; ++span) {
      FragmentEntries& cell = chart().Cell(s, span);
      for (int i = 0; i < cell.Count; ++i) EXPECT_NE(chart().At(cell, i).RuleIndex, rule_);
    }
  }
  EXPECT_TRUE(Built(0).empty());
}

// Past 104 tokens the chart streams: every sentence is generated from the front of the window
// while the rest is still charted. A long text must come out as if each sentence stood alone.
TEST_F(TranslationTest, LongTextsComeOutWholeWhileTheWindowShifts) {
  struct Direction {
    const char* sentence;
    const char* first;  // the translation that opens the text
    const char* later;  // the same further on
    std::int32_t target;
  };
  for (const Direction& d :
       {Direction{"the big houses stand .", "големите къщи стоят.", "Големите къщи стоят.", kBulgarian},
        Direction{"голямата къща стои .", "the big house stands.", "The big house stands.", kEnglish},
        // no full stop: the path never breaks, and only the text's first word is a capital
        Direction{"the old city stands", "старият град стои", "старият град стои", kBulgarian}}) {
    constexpr int kSentences = 150;
    std::string text, expected;
    for (int i = 0; i < kSentences; ++i) {
      text += std::string(i > 0 ? " " : "") + d.sentence;
      expected += i > 0 ? std::string(" ") + d.later : std::string(d.first);
    }
    EXPECT_EQ(Translate(text, d.target), expected) << d.sentence;
  }
}

}  // namespace
}  // namespace lexmira

namespace lexmira {
namespace {

std::vector<std::string> TranslateBatch(const std::vector<std::string>& segments, std::int32_t target) {
  return testing::LoadedDataSet::TranslateBatch(segments, target);
}

TEST_F(TranslationTest, BatchesKeepEveryWordInItsSegment) {
  // "the" is a literal of the noun phrase's template: it goes with the noun it stands before,
  // not with the segment before it.
  EXPECT_EQ(TranslateBatch({"стар град", "къщата"}, kEnglish),
            (std::vector<std::string>{"an old city ", "the house "}));
  EXPECT_EQ(TranslateBatch({"Стар град.", "Къщата стои."}, kEnglish),
            (std::vector<std::string>{"An old city. ", "The house stands. "}));
  // A batch of one segment is the text translated alone.
  for (const auto& [text, target] : std::vector<std::pair<std::string, std::int32_t>>{
           {"the big old house stands", kBulgarian}, {"Голямата къща стои.", kEnglish},
           {"The house \"big\" 3.14, London", kBulgarian}}) {
    EXPECT_EQ(TranslateBatch({text}, target).front(), Translate(text, target) + " ") << text;
  }
}

TEST_F(TranslationTest, WhatCannotBeTranslatedComesBackInItsPlace) {
  const Case toBulgarian[] = {
      {"the house", "къщата"},
      // already in the target language, or in neither
      {"къщата стои", "къщата стои"},
      {"the house of Müller", "къщата of Müller"},
      // numbers whole, quotation marks around what they quote, marks kept
      {"3.14 houses, 1,000 cities at 10:30", "3.14 къщи, 1,000 градове at 10:30"},
      {"the \"big\" house", "the \"голям\" къща"},
      {"„the house“ – the city", "„къщата“ – градът"},
      {"write to ivan@example.com", "write to ivan@example.com"},
  };
  for (const Case& c : toBulgarian) EXPECT_EQ(Translate(c.source, kBulgarian), c.translation) << c.source;
  // Into English a Bulgarian word the dictionary lacks is spelt in Latin letters.
  EXPECT_EQ(Translate("Гошко стои", kEnglish), "Goshko stand");
}

TEST_F(TranslationTest, AFullWindowDropsNoToken) {
  // Each "househouse" splits into two known words, so the window fills faster than it streams.
  std::string text;
  for (int i = 0; i < 100; ++i) text += "househouse ";
  const std::string out = Translate(text, kBulgarian);
  std::size_t count = 0;
  for (std::size_t at = out.find("къщ"); at != std::string::npos; at = out.find("къщ", at + 1)) ++count;
  EXPECT_EQ(count, 200u);
  // A capitalised word the dictionary lacks is a name: it is not cut into two words.
  EXPECT_EQ(Translate("Househouse stands", kBulgarian), "Househouse стоя");
}

}  // namespace
}  // namespace lexmira

namespace lexmira {
namespace {

// The user's glossary over the fixture lexicon: the entries win over the dictionary, a target the
// lexicon knows inflects as its word, and editing the file takes effect with the next translation.
TEST_F(TranslationTest, TheGlossaryWinsAndInflects) {
  testing::TempDir dir;
  const std::string file = (dir.path() / "glossary.tsv").string();
  auto write = [&](const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  };
  write("# my words\ncity\tкъща\tnoun\nold house\tхижа\nbroken line without a tab\nstand\tstand\n");
  SetGlossaryFiles({file});
  ASSERT_EQ(GlossaryProblems().size(), 1u);
  EXPECT_EQ(GlossaryProblems()[0].line, 4);
  EXPECT_EQ(Translate("the big cities", kBulgarian), "големите къщи");  // plural, definite, agreeing
  EXPECT_EQ(Translate("the old house", kBulgarian), "хижа");  // a phrase; no paradigm: as written
  EXPECT_EQ(Translate("the house stands", kBulgarian), "къщата stands");  // kept untranslated
  EXPECT_EQ(TranslateBatch({"the big", "cities"}, kBulgarian),
            (std::vector<std::string>{"големите ", "къщи "}));
  // An edit is read at the next translation; without the file the dictionary is back.
  write("house\tград\tnoun\n");
  EXPECT_EQ(Translate("the big house", kBulgarian), "големият град");
  std::filesystem::remove(file);
  EXPECT_EQ(Translate("the big house", kBulgarian), "голямата къща");
  SetGlossaryFiles({});
}

}  // namespace
}  // namespace lexmira
