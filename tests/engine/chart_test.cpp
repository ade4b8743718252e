// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/chart.h"

#include <gtest/gtest.h>

#include "base/encoding.h"
#include "engine/engine_state.h"

namespace lexmira {
namespace {

// Lexical fragments for the chart's own tests: every known token gets a one-token fragment whose
// LeftSet names the token's position; "new" followed by "york" also gets a two-token fragment that
// beats the two single ones. Tokens starting with "x" give an incomplete fragment, "zz" none.
ChartParts TestParts() {
  ChartParts parts;
  parts.lexicalFragments = [](int s, int a, const SourcePhrase& window, std::vector<Fragment>& list) {
    const std::u16string& first = window[static_cast<std::size_t>(s)].Word;
    Fragment f;
    f.Unified = 1;
    f.Complete = 1;
    f.Score = 0;
    if (s == a) {
      if (first == u"zz") return;
      if (first[0] == u'x') f.Complete = 0;
      f.LeftSet.words[0] = static_cast<std::uint32_t>(s + 1);
      list.push_back(f);
    } else if (a == s + 1 && first == u"new" && window[static_cast<std::size_t>(a)].Word == u"york") {
      f.LeftSet.words[1] = 1;
      f.Score = 5;
      list.push_back(f);
    }
  };
  return parts;
}

class ChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineReady = true;
    SetComplexity(kDefaultComplexity);
    ApplyComplexity();
    SetMaxPlans(kDefaultMaxPlans);
    ChartParts parts = TestParts();
    // Generation writes the covered window words joined by "_".
    parts.generate = [this](Chart& c, const Fragment& f) {
      std::u16string out;
      for (int p = f.Start; p <= f.Start + f.Span; ++p) {
        if (!out.empty()) out += u"_";
        out += c.Window()[static_cast<std::size_t>(p)].Word;
      }
      generated_.push_back(out);
      return out;
    };
    chart_ = std::make_unique<Chart>(parts);
  }
  void TearDown() override { SetMaxPlans(kDefaultMaxPlans); }

  std::u16string Feed(const std::u16string& token) { return chart_->TranslateToken(token, ""); }

  std::unique_ptr<Chart> chart_;
  std::vector<std::u16string> generated_;
};

TEST_F(ChartTest, HoldsTokensUntilAFlush) {
  for (int i = 0; i < 103; ++i) EXPECT_EQ(Feed(i == 0 ? u"new" : u"w"), u"") << i;
  EXPECT_EQ(chart_->Charted(), 0);
  const std::u16string out = Feed(u"");
  EXPECT_EQ(out.substr(0, 6), u"new w ");  // one piece per path fragment, in path order
  EXPECT_EQ(std::count(out.begin(), out.end(), u' '), 102);
  EXPECT_TRUE(chart_->Window().empty());
  EXPECT_EQ(Feed(u""), u"");
}

TEST_F(ChartTest, The105thTokenStreamsTheFirstPathFragment) {
  Feed(u"new");
  Feed(u"york");
  for (int i = 2; i < 104; ++i) EXPECT_EQ(Feed(u"w"), u"");
  EXPECT_EQ(chart_->Window().size(), 104u);
  // Tokens 0..103 are charted now; the best path starts with the two-token fragment.
  EXPECT_EQ(Feed(u"w"), u"new_york");
  EXPECT_EQ(chart_->Window().size(), 103u);
  EXPECT_EQ(chart_->Charted(), 102);
  EXPECT_EQ(chart_->Window()[0].Word, u"w");
  // Moved fragments start where their tokens now are.
  const FragmentEntries& cell = chart_->Cell(0, 0);
  ASSERT_GT(cell.Count, 0);
  EXPECT_EQ(chart_->At(cell, 0).Start, 0);
  EXPECT_EQ(chart_->At(cell, 0).LeftSet.words[0], 3u);  // the fragment of the old position 2
  // The window refills to 104 before the next single word streams.
  EXPECT_EQ(Feed(u"w"), u"");
  EXPECT_EQ(Feed(u"w"), u"w");
  EXPECT_EQ(chart_->Window().size(), 104u);
}

TEST_F(ChartTest, PositionsWithoutACompleteFragmentUseTheDefaultPathEntry) {
  Feed(u"a");
  Feed(u"xb");  // an incomplete fragment: generated through the default entry
  Feed(u"zz");  // no fragment at all: the raw token
  Feed(u"c");
  EXPECT_EQ(Feed(u""), u"a xb zz c");
  EXPECT_EQ(generated_, (std::vector<std::u16string>{u"a", u"xb", u"c"}));
}

TEST_F(ChartTest, AFullWindowMakesRoomInsteadOfDroppingTheToken) {
  // Every token splits into two window entries, as a compound does, so the window fills twice
  // as fast as it streams; each half must still come out.
  ChartParts parts = TestParts();
  parts.addTokenEntry = [](const std::u16string& token, const std::u16string& marker, SourcePhrase& window) {
    window.push_back(WordEntryArr{token + u"1", marker, {}});
    window.push_back(WordEntryArr{token + u"2", marker, {}});
  };
  parts.generate = [](Chart& c, const Fragment& f) {
    return c.Window()[static_cast<std::size_t>(f.Start)].Word;
  };
  Chart chart(parts);
  std::u16string all;
  for (int i = 0; i < 120; ++i) {
    all += chart.TranslateToken(u"t" + Utf8ToWide(std::to_string(i)), "") + u" ";
    ASSERT_LE(chart.Window().size(), static_cast<std::size_t>(kWindowLimit));
  }
  all += chart.TranslateToken(u"", "");
  for (int i = 0; i < 120; ++i) {
    const std::u16string t = u"t" + Utf8ToWide(std::to_string(i));
    EXPECT_NE(all.find(t + u"1 "), std::u16string::npos) << i;
    EXPECT_NE(all.find(t + u"2"), std::u16string::npos) << i;
  }
}

TEST_F(ChartTest, MaxPlansDeactivatesOneStartPerStepFromTheSixthPosition) {
  SetMaxPlans(5);
  for (int i = 0; i < 10; ++i) Feed(u"w");
  for (int p = 0; p < 10; ++p) chart_->ChartStep(p);
  int active = 0;
  for (int s = 0; s < 10; ++s) active += chart_->ActiveStart(s) ? 1 : 0;
  EXPECT_EQ(active, 10 - 4);  // steps 6, 7, 8 and 9 each dropped one start
  EXPECT_TRUE(chart_->ActiveStart(0));
}

TEST_F(ChartTest, CapacityFollowsComplexity) {
  EXPECT_EQ(Chart::Capacity(0), 125);
  EXPECT_EQ(Chart::Capacity(2), 35);
  EXPECT_EQ(Chart::Capacity(3), 20);
  EXPECT_EQ(Chart::Capacity(6), 5);
  EXPECT_EQ(Chart::Capacity(40), 5);
  SetComplexity(2);
  ApplyComplexity();
  EXPECT_EQ(Chart::Capacity(3), 8);
}

Fragment Distinct(std::uint32_t key, double score, std::uint8_t unified = 1) {
  Fragment f;
  f.LeftSet.words[5] = key;
  f.Score = score;
  f.Unified = unified;
  return f;
}

// The sorted order and its inverse map agree, and the order is ascending by key.
void ExpectConsistent(Chart& chart, const FragmentEntries& cell) {
  ASSERT_EQ(static_cast<int>(cell.Order.size()), cell.Count);
  for (int k = 0; k < cell.Count; ++k) {
    const int index = cell.Order[static_cast<std::size_t>(k)].fragmentAt;
    EXPECT_EQ(cell.Order[static_cast<std::size_t>(index)].positionOf, k);
    EXPECT_EQ(chart.At(cell, index).CellIndex, index);
    if (k > 0) {
      EXPECT_LT(chart.At(cell, cell.Order[static_cast<std::size_t>(k - 1)].fragmentAt).LeftSet.words[5],
                chart.At(cell, index).LeftSet.words[5]);
    }
  }
}

TEST_F(ChartTest, AFullCellRejectsWhatDoesNotBeatItsWorst) {
  FragmentEntries& cell = chart_->Cell(0, 8);  // capacity C = 5
  ASSERT_EQ(cell.Capacity, 5);
  for (std::uint32_t k : {50u, 10u, 40u, 20u, 30u}) chart_->InsertFragment(cell, Distinct(k, k / 10.0));
  EXPECT_EQ(cell.Count, 5);
  EXPECT_EQ(cell.WorstScore, kNoScore);  // not known until the cell first overflows
  ExpectConsistent(*chart_, cell);

  chart_->InsertFragment(cell, Distinct(35, 9.0));  // replaces the score-1 fragment (key 10)
  EXPECT_EQ(cell.Count, 5);
  EXPECT_EQ(cell.WorstScore, 2.0);
  EXPECT_EQ(cell.BestScore, 9.0);
  ExpectConsistent(*chart_, cell);

  chart_->InsertFragment(cell, Distinct(5, 2.0));  // does not beat the worst
  EXPECT_EQ(chart_->At(cell, cell.Order[0].fragmentAt).LeftSet.words[5], 20u);
  chart_->InsertFragment(cell, Distinct(5, 2.5));  // does, and sorts first
  EXPECT_EQ(chart_->At(cell, cell.Order[0].fragmentAt).LeftSet.words[5], 5u);
  EXPECT_EQ(cell.WorstScore, 2.5);
  ExpectConsistent(*chart_, cell);
}

TEST_F(ChartTest, EquivalentFragmentsKeepTheBetterUnifiedOne) {
  FragmentEntries& cell = chart_->Cell(3, 1);
  chart_->InsertFragment(cell, Distinct(7, 1.0));
  chart_->InsertFragment(cell, Distinct(7, 0.5));  // equivalent, worse: ignored
  EXPECT_EQ(cell.Count, 1);
  chart_->InsertFragment(cell, Distinct(7, 4.0));  // equivalent, better: overwrites in place
  EXPECT_EQ(cell.Count, 1);
  EXPECT_EQ(chart_->At(cell, 0).Score, 4.0);
  EXPECT_EQ(cell.BestScore, 4.0);
  chart_->InsertFragment(cell, Distinct(7, 0.1, /*unified=*/0));  // not unified: kept beside it
  EXPECT_EQ(cell.Count, 2);
  // Scores more than 1000 apart are not equivalent.
  chart_->InsertFragment(cell, Distinct(7, 2000.0));
  EXPECT_EQ(cell.Count, 3);
}

}  // namespace
}  // namespace lexmira
