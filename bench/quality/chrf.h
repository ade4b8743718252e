// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// chrF++, computed as sacreBLEU's CHRF computes it with char_order 6, word_order 2, beta 2 and
// its default smoothing (the effective order: an order counts only where both the hypothesis and
// the reference have n-grams of it), so that our figures can be set beside published ones.
//
// Character n-grams are taken over code points with every white-space character removed; word
// n-grams over the words that Python's str.split() gives, a leading or trailing ASCII punctuation
// character split off each word of two or more characters. At corpus level the hypothesis,
// reference and matched n-gram counts of every order are summed over the sentences first; the
// precisions and recalls of the orders are then averaged and combined into the F-score.
//
// Text is UTF-8; invalid UTF-8 and an empty reference raise lexmira::Error, as sacreBLEU refuses
// them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexmira::quality {

inline constexpr int kChrfCharOrder = 6;
inline constexpr int kChrfWordOrder = 2;
inline constexpr int kChrfOrders = kChrfCharOrder + kChrfWordOrder;
inline constexpr double kChrfBeta = 2.0;

struct NgramCounts {
  std::int64_t hypothesis = 0;
  std::int64_t reference = 0;
  std::int64_t matched = 0;
};

// Character orders 1..6, then word orders 1..2.
using ChrfStatistics = std::array<NgramCounts, kChrfOrders>;

// The counts of one sentence pair. A hypothesis n-gram count is 0 for an order at which the
// reference has no n-grams at all.
ChrfStatistics SentenceStatistics(std::string_view hypothesis, std::string_view reference);

// The score (0 to 100) of statistics, one sentence's or summed over a corpus.
double ChrfScore(const ChrfStatistics& statistics);

// The words of a sentence as the word n-grams see them, in UTF-8.
std::vector<std::string> ChrfWords(std::string_view sentence);

// A corpus scored sentence pair by sentence pair.
class ChrfCorpus {
 public:
  void Add(std::string_view hypothesis, std::string_view reference);
  double Score() const { return ChrfScore(totals_); }
  const ChrfStatistics& Totals() const { return totals_; }
  std::size_t Sentences() const { return sentences_; }

 private:
  ChrfStatistics totals_{};
  std::size_t sentences_ = 0;
};

}  // namespace lexmira::quality
