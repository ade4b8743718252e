// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The fragment chart over the translation window. Tokens enter a sliding window of at most 108
// positions; for every start and span a cell keeps a bounded, sorted beam of fragments. Each new
// position is charted from right to left (lexical fragments for short spans, then unary and
// binary phrase rules), and two dynamic-programming arrays keep the best way to cover the window
// so far. When the window is nearly full the first fragment of the best path is generated and
// the window shifts past it; a flush generates the whole best path.
//
// The chart owns the window, the cells, the fragment pool, the path arrays and the active
// starts. What builds and generates fragments is handed in as ChartParts, so the chart's own
// behaviour (beams, pruning, the path, streaming, the shift) stands on its own.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/fragment_pool.h"
#include "engine/word_entry.h"

namespace lexmira {

inline constexpr int kChartRows = 110;
inline constexpr int kWindowLimit = 108;     // tokens the window accepts
inline constexpr int kStreamThreshold = 104; // from this many tokens on, output streams
inline constexpr int kLexicalSpanLimit = 7;  // lexical fragments cover at most 7 tokens
inline constexpr double kNoScore = -1e38;

// Order[k] = {index of the fragment at sorted position k, sorted position of fragment k}.
struct OrderEntry {
  std::int16_t fragmentAt = 0;
  std::int16_t positionOf = 0;
};

// A cell: a beam of fragments covering one (start, span).
struct FragmentEntries {
  std::int32_t Count = 0;
  std::int32_t Capacity = 0;
  double BestScore = kNoScore;
  double WorstScore = kNoScore;
  std::vector<OrderEntry> Order;
  std::vector<FragmentRef> Fragments;  // slots 0..Count-1 in use
};

// {start, span, cell index} of the last fragment of a best path.
struct PathEntry {
  std::int16_t start = 0;
  std::int16_t span = 0;
  std::int16_t cellIndex = 0;
};

class Chart;

// The collaborators of the chart: the lexical stage, the phrase rules, evaluation, generation
// and the word-instance and semantic-object pools that follow the window.
struct ChartParts {
  // Appends the token's entries to the window (one, or two for a split compound).
  std::function<void(const std::u16string& token, const std::u16string& marker, SourcePhrase& window)>
      addTokenEntry;
  // Lexical fragments of tokens s..a with their translations and evaluation bonus.
  std::function<void(int s, int a, const SourcePhrase& window, std::vector<Fragment>& list)> lexicalFragments;
  std::function<void(Chart& chart, int s, int w, int firstFragment)> applyUnaryRules;
  std::function<void(Chart& chart, FragmentEntries& left, FragmentEntries& right, int t, int w)>
      combineFragments;
  // Target text of a fragment on the output path.
  std::function<std::u16string(Chart& chart, const Fragment& fragment)> generate;
  // The window moved by r: release what lies before r, shift the rest.
  std::function<void(int r)> shiftPools;
};

class Chart {
 public:
  explicit Chart(ChartParts parts = {});

  // Feeds one token (empty = flush) and returns the output it releases.
  std::u16string TranslateToken(const std::u16string& token, const std::string& marker);

  // Empties the window and the chart without output.
  void ResetEngine();
  // Rows set up anew, all fragments freed, capacities from the current "Complexity", all starts
  // active, path arrays to their initial values.
  void ResetChart();

  // Inserts each fragment into cell (start, end - start); errors get " occurred in AddFragments".
  void AddFragments(int start, int end, std::vector<Fragment>& list);
  // Places a copy of the fragment in the cell under the beam rules.
  void InsertFragment(FragmentEntries& cell, const Fragment& fragment);
  // Appends a copy without sorting or touching the scores (unary rule results).
  void AppendFragment(FragmentEntries& cell, const Fragment& fragment);

  void ChartStep(int a);
  void CombineCells(int s, int a);
  int DropLeastUsedStart(int a);

  FragmentEntries& Cell(int start, int span) { return rows_[static_cast<std::size_t>(start)][static_cast<std::size_t>(span)]; }
  Fragment& At(const FragmentEntries& cell, int index) { return pool_.Get(cell.Fragments[static_cast<std::size_t>(index)]); }
  Fragment& Get(FragmentRef ref) { return pool_.Get(ref); }
  FEManager& Pool() { return pool_; }

  double PrefixScore(int e) const { return prefixScore_[static_cast<std::size_t>(e)]; }
  double PrefixThreshold(int e) const { return prefixThreshold_[static_cast<std::size_t>(e)]; }
  double PathScore(int e) const { return pathScore_[static_cast<std::size_t>(e)]; }
  PathEntry BackPointer(int e) const { return backPointer_[static_cast<std::size_t>(e)]; }
  bool ActiveStart(int s) const { return activeStart_[static_cast<std::size_t>(s)] != 0; }

  const SourcePhrase& Window() const { return window_; }
  int Charted() const { return charted_; }

  // Beam width of a span under the current "Complexity".
  static int Capacity(int span);
  static int Capacity(int span, const EngineLimits& limits);

 private:
  void SetUpRow(int row);
  void ClearCell(FragmentEntries& cell);
  void ResizeCell(FragmentEntries& cell, int count);
  void ShiftWindow(int r);
  // The generated text of a best-path piece, or the token itself where no fragment covers it.
  std::u16string PathPiece(int start, int span, int cellIndex);
  // Charts positions up to n, generates the first fragment of the best path and shifts the window
  // past it.
  std::u16string StreamFirstPiece(int n);
  void RecomputeBestWorst(FragmentEntries& cell);
  int FragmentOrder(const Fragment& added, const Fragment& existing) const;

  ChartParts parts_;
  FEManager pool_;
  std::vector<std::vector<FragmentEntries>> rows_;
  SourcePhrase window_;
  int charted_ = 0;
  std::array<std::uint8_t, kChartRows> activeStart_{};
  std::array<double, kChartRows + 1> prefixScore_{};
  std::array<double, kChartRows + 1> prefixThreshold_{};
  std::array<double, kChartRows + 1> pathScore_{};
  std::array<PathEntry, kChartRows + 1> backPointer_{};
  std::vector<Fragment> lexical_;  // reused list of one chart step
  // Emptied cells a shift took off the end of a row, handed to the rows that grow, so that a
  // shift moves cells about instead of destroying and making them.
  std::vector<FragmentEntries> spareCells_;
  bool opensSentence_ = true;  // the next token opens a sentence
};

}  // namespace lexmira
