// SPDX-License-Identifier: GPL-3.0-or-later
// Work areas the engine keeps from text to text instead of making them anew: the context table
// puts back only the slots a text wrote, and a window shift hands the cells of the rows it empties
// to the rows that grow. Either must leave them as new ones would be.

#include <gtest/gtest.h>

#include <vector>

#include "engine/chart.h"
#include "engine/context_hash.h"
#include "engine/engine_state.h"

namespace lexmira {
namespace {

TEST(ContextHashClear, ACleanedTableAnswersLikeANewOne) {
  // A few keys, and more than the clear keeps a list of (it then fills the whole table).
  for (const std::int32_t keys : {3, ContextHash::kSlots / 8 + 100}) {
    ContextHash hash;
    const ContextHash fresh;
    std::vector<std::int32_t> written;
    for (std::int32_t i = 0; i < keys; ++i) written.push_back(i * 7919 - 50'000);
    for (std::int32_t key : written) hash.ContextAdd(key, 4);
    hash.ContextAdd(written[1], 6);  // adds up
    hash.ContextAdd(-1, 5);          // the empty mark as a key changes an empty slot's value
    ASSERT_EQ(hash.Value(written[1], 0), 10);
    ASSERT_EQ(hash.Value(-1, 0), 4);

    hash.Clear();
    for (std::int32_t key : {written[0], written[1], written.back(), -1, 12345}) {
      EXPECT_EQ(hash.Contains(key), fresh.Contains(key)) << keys << " " << key;
      EXPECT_EQ(hash.Value(key, 99), fresh.Value(key, 99)) << keys << " " << key;
    }
    // Filled again, it adds from nothing.
    hash.ContextAdd(written[1], 2);
    EXPECT_EQ(hash.Value(written[1], 0), 2);
    hash.Clear();
    EXPECT_FALSE(hash.Contains(written[1]));
  }
}

class ChartShiftTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineReady = true;
    SetComplexity(kDefaultComplexity);
    ApplyComplexity();
  }
  void TearDown() override {
    SetComplexity(kDefaultComplexity);
    ApplyComplexity();
  }
};

TEST_F(ChartShiftTest, RowsAfterAShiftHaveEveryCellWithTheBeamOfItsTime) {
  Chart chart;
  for (int i = 0; i < 5; ++i) chart.TranslateToken(u"w", "");
  std::vector<int> before;
  for (int span = 0; span <= kChartRows; ++span) before.push_back(Chart::Capacity(span));
  SetComplexity(2);
  ApplyComplexity();
  ASSERT_NE(Chart::Capacity(0), before[0]);
  ASSERT_NE(Chart::Capacity(kChartRows), before[kChartRows]);

  chart.TranslateToken(u"", "");  // the flush shifts the window by its five tokens
  ASSERT_TRUE(chart.Window().empty());
  // Rows 0..104 are the old rows 5..109: their cells keep the beams they were made with and the
  // five cells each row gains are made now; rows 105..109 are wholly new.
  for (int row = 0; row < kChartRows; ++row) {
    const int length = kChartRows + 1 - row;
    for (int span = 0; span < length; ++span) {
      const FragmentEntries& cell = chart.Cell(row, span);
      const bool old = row < kChartRows - 5 && span < length - 5;
      const int expected = old ? before[static_cast<std::size_t>(span)] : Chart::Capacity(span);
      ASSERT_EQ(cell.Capacity, expected) << row << " " << span;
      ASSERT_EQ(cell.Count, 0) << row << " " << span;
      ASSERT_EQ(cell.BestScore, kNoScore) << row << " " << span;
      ASSERT_TRUE(cell.Fragments.empty()) << row << " " << span;
    }
  }
  // The shifted chart works on: a second text shifts again.
  for (int i = 0; i < 3; ++i) chart.TranslateToken(u"w", "");
  EXPECT_EQ(chart.TranslateToken(u"", ""), u"w w w");
  EXPECT_EQ(chart.Cell(kChartRows - 1, 1).Capacity, Chart::Capacity(1));
}

}  // namespace
}  // namespace lexmira
