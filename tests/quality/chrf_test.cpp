// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/quality/chrf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"

namespace lexmira::quality {
namespace {

struct ScoreCase {
  const char* hypothesis;
  const char* reference;
  double expected;
};

// Worked by hand. Character n-grams ignore the spaces, orders where either side has no n-grams
// are left out of the averages, and a hypothesis count is 0 where the reference has none.
//
// "ab" against "ab cd": characters "ab" / "abcd".
//   char 1: 2 hyp, 4 ref, 2 matched -> P 1, R 1/2     char 2: 1, 3, 1 -> P 1, R 1/3
//   char 3, 4: no hypothesis n-grams; char 5, 6: none on either side -> left out
//   word 1: "ab" / "ab" "cd": 1, 2, 1 -> P 1, R 1/2   word 2: no hypothesis bigram -> left out
//   P = 1, R = (1/2 + 1/3 + 1/2) / 3 = 4/9;  F2 = 5 P R / (4 P + R) = (20/9) / (40/9) = 50.
// The other way round P and R swap (the reference "ab" has no trigram, so the hypothesis's two
// count for nothing): F2 = 5 (4/9) / (16/9 + 1) = 80; recall weighs more than precision.
// "ab cd" against "abcd": all four character orders match fully (P = R = 1), word 1 is "ab" "cd"
// against "abcd" (2, 1, 0), word 2 has no reference bigram: P = R = 4/5, F2 = 80.
TEST(ChrfTest, ScoresOfHandComputedPairs) {
  const ScoreCase cases[] = {
      {"The cat sat on the mat.", "The cat sat on the mat.", 100.0},
      {"Котката спи.", "Котката спи.", 100.0},
      {"abc def", "xyz uvw", 0.0},
      {"ab", "ab cd", 50.0},
      {"ab cd", "ab", 80.0},
      {"ab cd", "abcd", 80.0},
      // Two letters that share their first UTF-8 byte (D0 B6, D0 B7) have nothing in common.
      {"ж", "з", 0.0},
      {"", "ab", 0.0},
  };
  for (const ScoreCase& c : cases) {
    EXPECT_NEAR(ChrfScore(SentenceStatistics(c.hypothesis, c.reference)), c.expected, 1e-9)
        << "\"" << c.hypothesis << "\" against \"" << c.reference << "\"";
  }
}

TEST(ChrfTest, CountsCodePointsAndNothingTheReferenceLacks) {
  const ChrfStatistics s = SentenceStatistics("аб вг", "аб");
  const NgramCounts expected[kChrfOrders] = {
      {4, 2, 2}, {3, 1, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},  // characters 1..6
      {2, 1, 1}, {0, 0, 0},                                              // words 1..2
  };
  for (int i = 0; i < kChrfOrders; ++i) {
    EXPECT_EQ(s[i].hypothesis, expected[i].hypothesis) << "order " << i;
    EXPECT_EQ(s[i].reference, expected[i].reference) << "order " << i;
    EXPECT_EQ(s[i].matched, expected[i].matched) << "order " << i;
  }
}

// The corpus score comes from summed counts, not from the mean of the sentence scores (75 here).
// Summed over ("ab", "ab cd") and the identical pair ("ab cd", "ab cd"), every precision is 1 and
// the recalls are char 1: 6/8, 2: 4/6, 3: 2/4, 4: 1/2, word 1: 3/4, 2: 1/2 (chars 5 and 6 have
// no n-grams): R = 11/18, F2 = 5 R / (4 + R) = 55/83.
TEST(ChrfTest, CorpusScoreSumsCountsBeforeScoring) {
  ChrfCorpus corpus;
  corpus.Add("ab", "ab cd");
  corpus.Add("ab cd", "ab cd");
  EXPECT_EQ(corpus.Sentences(), 2u);
  EXPECT_NEAR(corpus.Score(), 100.0 * 55.0 / 83.0, 1e-9);
}

TEST(ChrfTest, WordsLoseOneLeadingOrTrailingPunctuationCharacter) {
  const struct {
    const char* sentence;
    std::vector<std::string> words;
  } cases[] = {
      {"Hello, world!", {"Hello", ",", "world", "!"}},
      {"(hi)", {"(hi", ")"}},
      {"(hi", {"(", "hi"}},
      {"...", {"..", "."}},
      {"!", {"!"}},
      {"it's 3.5", {"it's", "3.5"}},
      {"Добре.", {"Добре", "."}},
      {"«Добре»", {"«Добре»"}},
      {"\ta\u00A0b  c\u3000d\n", {"a", "b", "c", "d"}},
      {" ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ChrfWords(c.sentence), c.words) << c.sentence;
}

TEST(ChrfTest, RefusesAnEmptyReferenceAndInvalidUtf8) {
  EXPECT_THROW(SentenceStatistics("ab", ""), Error);
  EXPECT_THROW(SentenceStatistics("\xD0", "ab"), Error);
  EXPECT_THROW(SentenceStatistics("ab", "a\xC0\x80"), Error);     // an overlong NUL
  EXPECT_THROW(SentenceStatistics("\xED\xA0\x80", "ab"), Error);  // a surrogate
}

}  // namespace
}  // namespace lexmira::quality
