// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/glossary.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "engine/dictionary_lookup.h"
#include "engine/engine_state.h"
#include "tests/support/full_data_set.h"
#include "engine/service.h"
#include "integration/field_batch.h"
#include "tests/support/temp_dir.h"

namespace lexmira {
namespace {

// The user's own words over the full data set, in running text, both directions.
class GlossaryTest : public testing::FullDataSetTest {
 protected:
  void SetUp() override {
    FullDataSetTest::SetUp();
    file_ = (dir_.path() / "glossary.tsv").string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // SetGlossaryFiles is given the path. The third column may be left out, as for "Lexmira", and
    // the last line is malformed on purpose.
    std::ofstream(file_, std::ios::binary)
        << "bat\tбухалка\tnoun\n"
           "hammer\tчукче\tnoun\n"  // a word the lexicon knows, for a word it has otherwise
           "walk\tкрача\tverb\n"
           "alarm clock\tбудилник\tnoun\n"
           "Lexmira\tLexmira\n"
           "кашкавал\tyellow cheese\tnoun\n"
           "броя\tcount up\tverb\n"
           "this line has no tab\n";
    SetGlossaryFiles({file_});
  }
  // The glossary setting lives outside the fixture, so it is emptied here to keep these entries
  // from reaching tests that run later.
  void TearDown() override { SetGlossaryFiles({}); }

  testing::TempDir dir_;
  std::string file_;
};

// Only the part that comes from the glossary is compared, so changes elsewhere in the sentence do
// not matter. The file holds base forms, and the endings must come from the engine: "бухалка" has
// to appear as "бухалки" and "Бухалките" too. Capitals are expected where the word opens the
// translation, as "Крачи" does once the pronoun is dropped.
TEST_F(GlossaryTest, EntriesWinAndInflectLikeTheirWords) {
  struct Case {
    const char* source;
    std::int32_t target;
    const char* expected;  // a part of the translation
  };
  const Case cases[] = {
      {"The bat sleeps.", kBulgarian, "Бухалката"},           // definite
      {"I saw two bats.", kBulgarian, "бухалки"},             // plural
      {"The bats are old.", kBulgarian, "Бухалките"},         // plural definite
      {"She walked home.", kBulgarian, "Крачи"},              // the verb, in its past
      {"My alarm clock is loud.", kBulgarian, "Будилникът"},  // a term of two words, definite
      {"I use Lexmira every day.", kBulgarian, "Lexmira"},    // not translated
      {"Обичам кашкавал.", kEnglish, "yellow cheese"},
  };
  for (const Case& c : cases) {
    const std::string out = Text(c.source, c.target);
    EXPECT_NE(out.find(c.expected), std::string::npos) << c.source << " → " << out;
  }
}

TEST_F(GlossaryTest, AMalformedLineIsReportedAndTheRestApplies) {
  const std::vector<GlossaryProblem> problems = GlossaryProblems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].file, file_);
  // Lines are counted from one, and the line without a tab is the eighth written in SetUp.
  EXPECT_EQ(problems[0].line, 8);
  EXPECT_NE(Text("The bat sleeps.", kBulgarian).find("Бухалката"), std::string::npos);
}

TEST_F(GlossaryTest, BatchesTheServiceAndTheCardObeyIt) {
  // The calls below take no target language as an argument, so it is set here first.
  TargetLanguage = kBulgarian;
  ResetEngine();
  SegmentBatch batch;
  // One sentence runs over two segments. The singular must come back in the first and the plural
  // in the second, so a word placed in the wrong segment fails.
  batch[0] = u"I saw a bat";
  batch[1] = u"and two bats.";
  TranslateSegments(batch);
  EXPECT_NE(WideToUtf8(batch[0]).find("бухалка"), std::string::npos) << WideToUtf8(batch[0]);
  EXPECT_NE(WideToUtf8(batch[1]).find("бухалки"), std::string::npos) << WideToUtf8(batch[1]);
  // The HTTP service's fields go through the same batches.
  std::vector<std::u16string> fields = {u"The bat sleeps.", u"", u"My alarm clock rings."};
  // Values are replaced in place. The empty one in the middle must keep its slot, since the third
  // is read back at index 2.
  TranslateFieldValues(fields);
  EXPECT_NE(WideToUtf8(fields[0]).find("Бухалката"), std::string::npos) << WideToUtf8(fields[0]);
  EXPECT_NE(WideToUtf8(fields[2]).find("Будилник"), std::string::npos) << WideToUtf8(fields[2]);
  const std::string card = WideToUtf8(LookUpWord(u"bat", 1));
  // Finding the text at position 0 means the card opens with the user's own entry, whatever
  // follows it.
  EXPECT_EQ(card.find("\r\n\"bat\" (my words):\r\n     бухалка\r\n"), 0u) << card;
  TargetLanguage = kEnglish;
  const std::string cheese = WideToUtf8(LookUpWord(u"кашкавал", 1));
  // The expected text stops inside the parenthesis, so only the start of the note on inflection is
  // fixed.
  EXPECT_EQ(cheese.find("\r\n\"кашкавал\" (my words):\r\n     yellow cheese (not inflected"), 0u)
      << cheese;
}

}  // namespace
}  // namespace lexmira
