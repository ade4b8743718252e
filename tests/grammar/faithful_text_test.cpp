// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "base/transliteration.h"
#include "engine/engine_state.h"
#include "tests/support/full_data_set.h"
#include "engine/service.h"
#include "engine/tokenizer.h"
#include "engine/word_meanings.h"

namespace lexmira {
namespace {

// The full data set: whatever the engine does with a text, the user's own words, numbers, names,
// quotation marks and addresses come back, in their places.
class FaithfulTextTest : public testing::FullDataSetTest {};

struct Case {
  const char* source;
  std::int32_t target;
  std::vector<const char*> kept;  // what must come back as written
  const char* whole = nullptr;    // the whole translation, where it is certain
};

TEST_F(FaithfulTextTest, WhatTheUserWroteComesBack) {
  const std::vector<Case> cases = {
      // already in the target language
      {"My cat likes milk.", kEnglish, {}, "My cat likes milk."},
      {"Котката ми пие мляко.", kBulgarian, {}, "Котката ми пие мляко."},
      // words of the other language inside a text
      {"Вчера видях Paris и my sister.", kEnglish, {"Paris", "my sister."}},
      {"We met Иван at the station.", kBulgarian, {"Иван"}},
      // numbers, times, money and percentages whole
      {"The train leaves at 7:45 and costs 12.50 euros.", kBulgarian, {"7:45", "12.50"}},
      {"About 2,500 people and 6 000 cars came.", kBulgarian, {"2,500", "6 000"}},
      {"Prices rose by 15% to $40 in 2024.", kBulgarian, {"15%", "$40", "2024"}},
      {"Влакът тръгва в 8:15 и струва 3,50 лева.", kEnglish, {"8:15", "3,50"}},
      {"Version 2.0.1 came out on 21.12.2026.", kBulgarian, {"2.0.1", "21.12.2026"}},
      // quotation marks around what they quote; typographic marks kept
      {"She said \"good night\" and left.", kBulgarian, {" \"", "\" "}},
      {"Той каза „добро утро“ – и си тръгна.", kEnglish, {" „", "“ – "}},
      {"Tea — or coffee? • Milk, €2.", kBulgarian, {"—", "•", "€2"}},
      // addresses and names from program code
      {"Write to ana@example.org or see https://example.org/help.",
       kBulgarian,
       {"ana@example.org", "https://example.org/help"}},
      {"Use std::vector in main.cpp.", kBulgarian, {"std::vector", "main.cpp"}},
      // capitals of names and acronyms
      {"The USA is big and New York is old.", kBulgarian, {"САЩ", "Ню Йорк"}},
      {"In the 21st century, the 1980s.", kBulgarian, {"21-ви", "1980-те"}},
      {"През 15-ти век и 70-те години.", kEnglish, {"15th", "70s"}},
      {"Отидох в САЩ.", kEnglish, {"USA"}},
      // an unknown Bulgarian name is written in Latin letters
      {"Видях Пенчо.", kEnglish, {"Pencho"}},
  };
  for (const Case& c : cases) {
    const std::string out = Text(c.source, c.target);
    if (c.whole != nullptr) EXPECT_EQ(out, c.whole) << c.source;
    for (const char* k : c.kept)
      EXPECT_NE(out.find(k), std::string::npos) << c.source << " → " << out;
    // The same through a batch of one segment.
    EXPECT_EQ(Batch({c.source}, c.target).front(), out + " ") << c.source;
  }
}

TEST_F(FaithfulTextTest, BatchSegmentsKeepTheirOwnWords) {
  // Each sentence's words, template words included, in its own segment.
  const std::vector<std::string> bg = {"Видях куче.", "Кучето спи.", "Тя пише ли?", "Има куче."};
  const std::vector<std::string> out = Batch(bg, kEnglish);
  for (std::size_t i = 0; i < bg.size(); ++i)
    EXPECT_EQ(out[i], Text(bg[i], kEnglish) + " ") << bg[i];
  // A segment that goes on with a sentence keeps its small letter; one that opens one, a capital.
  const std::vector<std::string> link =
      Batch({"Read", "the book", "now. The dog", "sleeps."}, kBulgarian);
  EXPECT_FALSE(link[1].empty());
  EXPECT_NE(link[1].substr(0, 1), "К");
  EXPECT_EQ(link[0].substr(0, 1), std::string(Text("Read", kBulgarian)).substr(0, 1));
}

TEST_F(FaithfulTextTest, LongUnknownWordsAreKeptWhole) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "veryquickly ";
  const std::string out = Text(text, kBulgarian);
  std::size_t count = 0;
  for (std::size_t at = out.find("бързо"); at != std::string::npos; at = out.find("бързо", at + 1))
    ++count;
  EXPECT_EQ(count, 100u) << out;
}

// Every number, address, quotation mark and target-script word of the evaluation sources comes
// back in the translation. The sentences are only read here; nothing of them is kept.
TEST_F(FaithfulTextTest, NothingIsLostOnTheEvaluationSources) {
  const std::filesystem::path eval = LEXMIRA_EVAL_DIR;
  if (!std::filesystem::exists(eval / "flores-dev.eng"))
    GTEST_SKIP() << "no evaluation sets at " << eval;
  struct Set {
    const char* file;
    std::int32_t target;
  };
  for (const Set& set : {Set{"flores-dev.eng", kBulgarian}, Set{"flores-dev.bul", kEnglish},
                         Set{"tatoeba-dev.eng", kBulgarian}, Set{"tatoeba-dev.bul", kEnglish}}) {
    std::ifstream in(eval / set.file);
    std::string line;
    int lines = 0;
    int lost = 0;
    while (std::getline(in, line)) {
      ++lines;
      TargetLanguage = set.target;
      const std::u16string source = Utf8ToWide(line);
      const std::string out = Text(line, set.target);
      auto missing = [&](const std::string& what) {
        if (out.find(what) != std::string::npos) return;
        if (++lost <= 10)
          ADD_FAILURE() << set.file << ":" << lines << ": " << what << " lost in: " << out;
      };
      int position = 1;
      int quotes = 0;
      while (position <= static_cast<int>(source.size())) {
        SkipToToken(source, position);
        const std::u16string token = ReadToken(source, position);
        if (token.empty()) continue;
        const std::string word = WideToUtf8(token);
        if (IsNumberToken(token)) {
          // An ordinal or a decade is written the target's way ("15-ти" → "15th"): its digits stay.
          std::u16string number = token;
          while (!number.empty() && (IsLetter(number.back()) || number.back() == u'-'))
            number.pop_back();
          missing(WideToUtf8(number));
        } else if (token.find(u'@') != std::u16string::npos ||
                   token.find(u"://") != std::u16string::npos) {
          missing(word);
        } else if (IsLetter(token[0]) && InTargetScript(token)) {
          missing(word);
        } else if (AnalysisForm(token) == u"\"") {
          ++quotes;
        }
      }
      int outQuotes = 0;
      const std::u16string wide = Utf8ToWide(out);
      for (char16_t ch : wide) outQuotes += AnalysisForm(std::u16string(1, ch)) == u"\"" ? 1 : 0;
      if (outQuotes < quotes && ++lost <= 10)
        ADD_FAILURE() << set.file << ":" << lines << ": quotation marks lost in: " << out;
    }
    EXPECT_GT(lines, 0) << set.file;
    EXPECT_EQ(lost, 0) << set.file;
  }
}

}  // namespace
}  // namespace lexmira
