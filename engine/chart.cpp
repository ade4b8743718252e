// SPDX-License-Identifier: GPL-3.0-or-later

#include "chart.h"

#include <algorithm>

#include "base/error.h"
#include "engine/engine_state.h"
#include "engine/tokenizer.h"

namespace lexmira {

namespace {

int CompareUnsigned(std::uint32_t a, std::uint32_t b) { return a == b ? 0 : (a > b ? 1 : -1); }

template <typename T>
int CompareValues(T a, T b) {
  return a == b ? 0 : (a > b ? 1 : -1);
}

}  // namespace

Chart::Chart(ChartParts parts) : parts_(std::move(parts)) { ResetChart(); }

int Chart::Capacity(int span) { return Capacity(span, CurrentLimits()); }

int Chart::Capacity(int span, const EngineLimits& limits) {
  const int c = limits.firstSpanBeam / 25;
  if (span == 0) return limits.firstSpanBeam;
  if (span <= 2) return limits.shortSpanBeam;
  if (span > 6) return c;
  return (6 - span) * (limits.midSpanBeam - c) / 3 + c;
}

void Chart::ClearCell(FragmentEntries& cell) {
  for (FragmentRef ref : cell.Fragments) pool_.Free(ref);
  cell.Fragments.clear();
  cell.Order.clear();
  cell.Count = 0;
  cell.BestScore = kNoScore;
  cell.WorstScore = kNoScore;
}

void Chart::ResizeCell(FragmentEntries& cell, int count) {
  while (static_cast<int>(cell.Fragments.size()) > count) {
    pool_.Free(cell.Fragments.back());
    cell.Fragments.pop_back();
  }
  if (static_cast<int>(cell.Fragments.capacity()) < count) {
    // Room for the whole beam at once, so filling a cell allocates once, not per fragment.
    const auto room = static_cast<std::size_t>(std::max(count, cell.Capacity));
    cell.Fragments.reserve(room);
    cell.Order.reserve(room);
  }
  // Every slot added here is filled with a copy of a whole fragment by the caller at once.
  while (static_cast<int>(cell.Fragments.size()) < count) {
    cell.Fragments.push_back(pool_.AllocateForCopy());
  }
}

void Chart::SetUpRow(int row) {
  auto& cells = rows_[static_cast<std::size_t>(row)];
  const int length = kChartRows + 1 - row;
  const EngineLimits limits = CurrentLimits();
  for (int span = static_cast<int>(cells.size()); span < length; ++span) {
    FragmentEntries cell;
    if (!spareCells_.empty()) {
      // Emptied by ClearCell: as a new cell but for the buffers it keeps.
      cell = std::move(spareCells_.back());
      spareCells_.pop_back();
    }
    cell.Capacity = Capacity(span, limits);
    cells.push_back(std::move(cell));
  }
}

void Chart::ResetChart() {
  rows_.assign(kChartRows, {});
  pool_.FreeAll();
  for (int row = 0; row < kChartRows; ++row) SetUpRow(row);
  activeStart_.fill(1);
  for (int e = 0; e <= kChartRows; ++e) {
    prefixScore_[static_cast<std::size_t>(e)] = -100.0 * e;
    prefixThreshold_[static_cast<std::size_t>(e)] = e == 0 ? 0.0 : -100.0;
    pathScore_[static_cast<std::size_t>(e)] = -100.0 * e;
    backPointer_[static_cast<std::size_t>(e)] = {static_cast<std::int16_t>(e - 1), 0, 0};
  }
}

void Chart::ResetEngine() {
  ResetChart();
  window_.clear();
  charted_ = 0;
  opensSentence_ = true;
}

// Whether `added` sorts after (1), before (-1) or level with (0) `existing`.
int Chart::FragmentOrder(const Fragment& added, const Fragment& existing) const {
  if (&added == &existing) return 0;
  if (int c = CompareValues(added.Language, existing.Language)) return c;
  // Fragments of one cell often share their sets; a block comparison settles that case at once.
  if (added.LeftSet.words != existing.LeftSet.words) {
    for (std::size_t w = 0; w < added.LeftSet.words.size(); ++w) {
      if (int c = CompareUnsigned(added.LeftSet.words[w], existing.LeftSet.words[w])) return c;
    }
  }
  if (added.RightSet.words != existing.RightSet.words) {
    for (std::size_t w = 0; w < added.RightSet.words.size(); ++w) {
      if (int c = CompareUnsigned(added.RightSet.words[w], existing.RightSet.words[w])) return c;
    }
  }
  for (int i = 0; i < kFragmentSemSlots; ++i) {
    const auto a = added.SemSlots[static_cast<std::size_t>(i)];
    const auto b = existing.SemSlots[static_cast<std::size_t>(i)];
    if (a == -1 && b == -1) break;
    if (int c = CompareValues(a, b)) return c;
  }
  if (int c = CompareValues(added.RelationCount, existing.RelationCount)) return c;
  if (int c = CompareValues(added.Unified, existing.Unified)) return c;
  if (added.Score - existing.Score > 1000 || existing.Score - added.Score > 1000) {
    return CompareValues(added.Score, existing.Score);
  }
  const int relations = std::min<int>(std::min<int>(added.RelationCount, existing.RelationCount), kFragmentRelations);
  for (int i = 0; i < relations; ++i) {
    const FragmentRelation& a = added.Relations[static_cast<std::size_t>(i)];
    const FragmentRelation& b = existing.Relations[static_cast<std::size_t>(i)];
    if (int c = CompareValues(a.type, b.type)) return c;
    if (int c = CompareValues(RelationSideOrder(a.roleA, a.fragmentA),
                              RelationSideOrder(b.roleA, b.fragmentA))) {
      return c;
    }
    if (int c = CompareValues(RelationSideOrder(a.roleB, a.fragmentB),
                              RelationSideOrder(b.roleB, b.fragmentB))) {
      return c;
    }
  }
  return 0;
}

void Chart::RecomputeBestWorst(FragmentEntries& cell) {
  double worst = 0;
  for (int i = 0; i < cell.Count; ++i) {
    const double score = At(cell, i).Score;
    if (i == 0 || score < worst) worst = score;
    cell.BestScore = std::max(cell.BestScore, score);
  }
  cell.WorstScore = worst;
}

void Chart::InsertFragment(FragmentEntries& cell, const Fragment& fragment) {
  // A full cell takes nothing that does not beat its worst score: WorstScore never exceeds the
  // lowest score among the inserted fragments, so an equivalent it could replace scores at least
  // as much. Most combinations end here, before the search.
  if (cell.Count >= cell.Capacity && fragment.Score <= cell.WorstScore) return;
  // Binary search over the sorted order; an equal probe is an equivalent fragment.
  int lo = 0;
  int hi = cell.Count;
  int equivalent = -1;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const int c = FragmentOrder(fragment, At(cell, cell.Order[static_cast<std::size_t>(mid)].fragmentAt));
    if (c == 0) {
      equivalent = mid;
      break;
    }
    if (c > 0) lo = mid + 1;
    else hi = mid;
  }
  int insertAt = lo;
  if (equivalent >= 0) {
    if (fragment.Unified == 1) {
      Fragment& kept = At(cell, cell.Order[static_cast<std::size_t>(equivalent)].fragmentAt);
      if (fragment.Score > kept.Score) {
        const std::int16_t slot = kept.CellIndex;
        kept = fragment;
        kept.CellIndex = slot;
        cell.BestScore = std::max(cell.BestScore, fragment.Score);
        RecomputeBestWorst(cell);
      }
      return;
    }
    insertAt = equivalent;
  } else {
    while (insertAt < cell.Count &&
           FragmentOrder(fragment, At(cell, cell.Order[static_cast<std::size_t>(insertAt)].fragmentAt)) > 0) {
      ++insertAt;
    }
  }

  if (cell.Count >= cell.Capacity) {
    if (fragment.Score <= cell.WorstScore) return;
    int lowest = 0;
    for (int i = 1; i < cell.Count; ++i) {
      if (At(cell, i).Score < At(cell, lowest).Score) lowest = i;
    }
    Fragment& slot = At(cell, lowest);
    slot = fragment;
    slot.CellIndex = static_cast<std::int16_t>(lowest);
    // Move the overwritten slot to the insertion point in the sorted order.
    const int from = cell.Order[static_cast<std::size_t>(lowest)].positionOf;
    int to = insertAt > from ? insertAt - 1 : insertAt;
    if (to >= cell.Count) to = cell.Count - 1;
    auto& order = cell.Order;
    const std::int16_t moving = order[static_cast<std::size_t>(from)].fragmentAt;
    if (from < to) {
      for (int k = from; k < to; ++k) order[static_cast<std::size_t>(k)].fragmentAt = order[static_cast<std::size_t>(k + 1)].fragmentAt;
    } else {
      for (int k = from; k > to; --k) order[static_cast<std::size_t>(k)].fragmentAt = order[static_cast<std::size_t>(k - 1)].fragmentAt;
    }
    order[static_cast<std::size_t>(to)].fragmentAt = moving;
    for (int k = std::min(from, to); k <= std::max(from, to); ++k) {
      order[static_cast<std::size_t>(order[static_cast<std::size_t>(k)].fragmentAt)].positionOf = static_cast<std::int16_t>(k);
    }
    cell.BestScore = std::max(cell.BestScore, fragment.Score);
    RecomputeBestWorst(cell);
    return;
  }

  const int slotIndex = cell.Count;
  ResizeCell(cell, slotIndex + 1);
  Fragment& slot = At(cell, slotIndex);
  slot = fragment;
  slot.CellIndex = static_cast<std::int16_t>(slotIndex);
  auto& order = cell.Order;
  order.push_back({});
  for (int k = slotIndex; k > insertAt; --k) order[static_cast<std::size_t>(k)].fragmentAt = order[static_cast<std::size_t>(k - 1)].fragmentAt;
  order[static_cast<std::size_t>(insertAt)].fragmentAt = static_cast<std::int16_t>(slotIndex);
  for (int k = insertAt; k <= slotIndex; ++k) {
    order[static_cast<std::size_t>(order[static_cast<std::size_t>(k)].fragmentAt)].positionOf = static_cast<std::int16_t>(k);
  }
  cell.Count = slotIndex + 1;
  cell.BestScore = std::max(cell.BestScore, fragment.Score);
  cell.WorstScore = std::min(cell.WorstScore, fragment.Score);
}

void Chart::AppendFragment(FragmentEntries& cell, const Fragment& fragment) {
  const int slotIndex = cell.Count;
  ResizeCell(cell, slotIndex + 1);
  Fragment& slot = At(cell, slotIndex);
  slot = fragment;
  slot.CellIndex = static_cast<std::int16_t>(slotIndex);
  // Unary results sit outside the sorted order; their inverse-map entry points at themselves.
  cell.Order.push_back({static_cast<std::int16_t>(slotIndex), static_cast<std::int16_t>(slotIndex)});
  cell.Count = slotIndex + 1;
}

void Chart::AddFragments(int start, int end, std::vector<Fragment>& list) {
  try {
    FragmentEntries& cell = Cell(start, end - start);
    for (Fragment& f : list) {
      f.Start = static_cast<std::int16_t>(start);
      f.Span = static_cast<std::int16_t>(end - start);
      InsertFragment(cell, f);
    }
  } catch (...) {
    throw Error(CurrentExceptionMessage() + " occurred in AddFragments");
  }
}

int Chart::DropLeastUsedStart(int a) {
  std::vector<int> usage(static_cast<std::size_t>(a) + 1, 0);
  auto count = [&](int at) {
    if (at >= 0 && at <= a) ++usage[static_cast<std::size_t>(at)];
  };
  if (backPointer_[static_cast<std::size_t>(a)].start >= 0 && ActiveStart(a)) {
    int e = a;
    while (e > 0) {
      const PathEntry p = backPointer_[static_cast<std::size_t>(e)];
      if (p.start < 0) break;  // a broken path: nothing more to count
      count(e);
      FragmentEntries& cell = Cell(p.start, p.span);
      if (p.cellIndex < cell.Count) {
        const Fragment* f = &At(cell, p.cellIndex);
        for (;;) {
          const Fragment* left = f->LeftChild != kNoFragment ? &Get(f->LeftChild) : nullptr;
          if (f->RightChild == kNoFragment && (left == nullptr || left->Span != f->Span)) break;
          const Fragment* next;
          if (left != nullptr && left->Span == f->Span) {
            next = left;
          } else {
            next = &Get(f->RightChild);
            count(next->Start);
          }
          f = next;
          if (f->Span == 0) break;
        }
      }
      e = p.start;
    }
  }
  int best = -1;
  for (int p = 1; p <= a - 1; ++p) {
    if (ActiveStart(p) && (best < 0 || usage[static_cast<std::size_t>(p)] < usage[static_cast<std::size_t>(best)])) best = p;
  }
  return best;
}

void Chart::CombineCells(int s, int a) {
  FragmentEntries& right = Cell(s, a - s);
  if (right.Count == 0 || !parts_.combineFragments) return;
  try {
    for (int t = s - 1; t >= 0; --t) {
      if (!ActiveStart(t)) continue;
      FragmentEntries& left = Cell(t, s - 1 - t);
      if (left.Count == 0) continue;
      FragmentEntries& target = Cell(t, a - t);
      const bool room = target.Count < target.Capacity || left.BestScore + right.BestScore + 2 > target.WorstScore;
      const bool promising = prefixScore_[static_cast<std::size_t>(t)] + left.BestScore + right.BestScore + 6 >
                             prefixThreshold_[static_cast<std::size_t>(a + 1)];
      if (room && promising) parts_.combineFragments(*this, left, right, t, a - t);
    }
  } catch (...) {
    // A failed combination ends this loop only.
  }
}

void Chart::ChartStep(int a) {
  if (AbortFlag) return;
  try {
    if (a > CurrentLimits().activeStartLimit) {
      const int dropped = DropLeastUsedStart(a);
      if (dropped >= 0) activeStart_[static_cast<std::size_t>(dropped)] = 0;
    }
    for (int s = a; s >= 0; --s) {
      if (!ActiveStart(s)) continue;
      if (AbortFlag) return;
      FragmentEntries& cell = Cell(s, a - s);
      if (a - s < kLexicalSpanLimit && parts_.lexicalFragments) {
        lexical_.clear();
        parts_.lexicalFragments(s, a, window_, lexical_);
        AddFragments(s, a, lexical_);
        lexical_.clear();
      }
      if (parts_.applyUnaryRules) parts_.applyUnaryRules(*this, s, a - s, 0);
      ResizeCell(cell, cell.Count);
      if (cell.Count > 0) {
        const auto s0 = static_cast<std::size_t>(s);
        const auto end = static_cast<std::size_t>(a + 1);
        if (prefixScore_[s0] + cell.BestScore - 2 > prefixScore_[end]) {
          prefixScore_[end] = prefixScore_[s0] + cell.BestScore - 2;
          prefixThreshold_[end] = prefixScore_[s0] + cell.WorstScore - 2;
        }
        for (int i = 0; i < cell.Count; ++i) {
          const Fragment& f = At(cell, i);
          if (!f.Complete) continue;
          const double score = pathScore_[s0] + f.Score + f.PathBonus - 2;
          if (score > pathScore_[end]) {
            pathScore_[end] = score;
            backPointer_[end] = {f.Start, f.Span, f.CellIndex};
          }
        }
      }
      if (s > 0) CombineCells(s, a);
    }
  } catch (...) {
    // A failed step leaves the chart as it stands; the path falls back to what was found.
  }
}

namespace {

// Whether the token after this one opens a sentence: yes after a sentence's last mark, as before
// after a closing quotation mark or bracket, no after anything else.
bool OpensSentenceAfter(std::u16string_view token, bool before) {
  if (token == u"." || token == u"!" || token == u"?" || token == u"\u2026") return true;
  if (token == u"\"" || token == u")" || token == u"]" || token == u"'") return before;
  return false;
}

}  // namespace

std::u16string Chart::PathPiece(int start, int span, int cellIndex) {
  FragmentEntries& cell = Cell(start, span);
  if (cellIndex >= 0 && cellIndex < cell.Count && parts_.generate) {
    return parts_.generate(*this, At(cell, cellIndex));
  }
  if (start < 0 || start >= static_cast<int>(window_.size())) return {};
  // A position no fragment covers comes out as the token itself, marked like a generated word so
  // that a batch puts it into its own segment.
  const WordEntryArr& token = window_[static_cast<std::size_t>(start)];
  if (token.Marker.empty()) return token.Word;
  return token.Marker + u" " + token.Word + u" " + token.Marker;
}

std::u16string Chart::StreamFirstPiece(int n) {
  for (int p = charted_; p < n; ++p) ChartStep(p);
  charted_ = std::max(charted_, n);
  std::u16string output;
  int r = 0;
  int e = n;
  while (e > 0) {
    const PathEntry p = backPointer_[static_cast<std::size_t>(e)];
    const int previous = e - p.span - 1;
    if (previous <= 0) {
      output = PathPiece(p.start, p.span, p.cellIndex);
      r = e;
      break;
    }
    e = previous;
  }
  ShiftWindow(r);
  return output;
}

std::u16string Chart::TranslateToken(const std::u16string& token, const std::string& marker) {
  WaitForEngineReady();
  std::u16string output;
  auto append = [&](const std::u16string& piece) {
    if (piece.empty()) return;
    if (!output.empty()) output += u' ';
    output += piece;
  };
  if (token.empty()) {
    const int n = static_cast<int>(window_.size());
    for (int p = charted_; p < n; ++p) ChartStep(p);
    charted_ = std::max(charted_, n);
    std::vector<PathEntry> path;
    for (int e = n; e > 0; e = e - backPointer_[static_cast<std::size_t>(e)].span - 1) {
      path.push_back(backPointer_[static_cast<std::size_t>(e)]);
    }
    for (auto p = path.rbegin(); p != path.rend(); ++p) append(PathPiece(p->start, p->span, p->cellIndex));
    ShiftWindow(n);
    opensSentence_ = true;  // a flush ends the text
    return output;
  }

  // A full window makes room before the token enters, so that no token is ever dropped: a token
  // takes one position, a split compound two.
  while (static_cast<int>(window_.size()) + 2 > kWindowLimit) {
    const std::size_t before = window_.size();
    append(StreamFirstPiece(static_cast<int>(before)));
    if (window_.size() >= before) break;  // nothing came out: never loop for ever
  }
  int n = static_cast<int>(window_.size());
  if (parts_.addTokenEntry) {
    parts_.addTokenEntry(token, std::u16string(marker.begin(), marker.end()), window_);
  } else {
    window_.push_back(WordEntryArr{token, std::u16string(marker.begin(), marker.end()), {}});
  }
  if (static_cast<int>(window_.size()) > n) window_[static_cast<std::size_t>(n)].OpensSentence = opensSentence_;
  opensSentence_ = OpensSentenceAfter(AnalysisForm(token), opensSentence_);
  // The newest token waits for the next call; of a split compound, the first half is charted.
  if (static_cast<int>(window_.size()) > n + 1) n = n + 1;
  if (n < kStreamThreshold) return output;
  append(StreamFirstPiece(n));
  return output;
}

void Chart::ShiftWindow(int r) {
  if (r > 0) {
    // Rows r.. move to the front; rows 0..r-1 are emptied, in row order (the pool hands freed
    // fragments out last freed first, so the order of freeing is kept), and become the last rows
    // as new ones. Their cells are kept: the rows that move forward grow by r cells each, and take
    // the cells the emptied rows no longer need.
    const int kept = std::max(0, kChartRows - r);
    const int dropped = kChartRows - kept;
    for (int j = 0; j < dropped; ++j) {
      for (FragmentEntries& cell : rows_[static_cast<std::size_t>(j)]) ClearCell(cell);
    }
    std::rotate(rows_.begin(), rows_.begin() + dropped, rows_.end());
    const EngineLimits limits = CurrentLimits();
    for (int i = 0; i < kChartRows; ++i) {
      auto& row = rows_[static_cast<std::size_t>(i)];
      if (i < kept) {
        for (FragmentEntries& cell : row) {
          for (int k = 0; k < cell.Count; ++k) At(cell, k).Start = static_cast<std::int16_t>(At(cell, k).Start - r);
        }
        activeStart_[static_cast<std::size_t>(i)] = activeStart_[static_cast<std::size_t>(i + r)];
      } else {
        const auto length = static_cast<std::size_t>(kChartRows + 1 - i);
        while (row.size() > length) {
          spareCells_.push_back(std::move(row.back()));
          row.pop_back();
        }
        for (std::size_t span = 0; span < row.size(); ++span) {
          row[span].Capacity = Capacity(static_cast<int>(span), limits);
        }
        activeStart_[static_cast<std::size_t>(i)] = 1;
      }
    }
    for (int i = 0; i < kChartRows; ++i) SetUpRow(i);
    const int drop = std::min<int>(r, static_cast<int>(window_.size()));
    window_.erase(window_.begin(), window_.begin() + drop);
    charted_ = std::max(0, charted_ - r);
  }

  for (int e = 0; e < kChartRows; ++e) {
    auto& entry = backPointer_[static_cast<std::size_t>(e)];
    if (e < 1 || e + r > kChartRows - 1 || backPointer_[static_cast<std::size_t>(e + r)].start < r) {
      entry = {static_cast<std::int16_t>(e - 1), 0, 0};
    } else {
      entry = backPointer_[static_cast<std::size_t>(e + r)];
      entry.start = static_cast<std::int16_t>(entry.start - r);
    }
  }
  if (r > 0) backPointer_[kChartRows] = {kChartRows - 1, 0, 0};

  const int windowSize = static_cast<int>(window_.size());
  // An end that no path reaches starts at -100 per position before it, counted from the
  // window's front. The moved scores were counted from the old front, r positions further
  // back, so they gain 100 * r: otherwise a fresh end would start above every path that reaches
  // it through an end without a complete fragment (an unknown word, a punctuation mark), and
  // the text after such an end would come out word by word.
  const double moved = 100.0 * r;
  for (int e = 0; e < kChartRows; ++e) {
    const auto i = static_cast<std::size_t>(e);
    if (e > 1 && e + r < kChartRows && e < windowSize) {
      prefixScore_[i] = prefixScore_[i + static_cast<std::size_t>(r)] + moved;
      prefixThreshold_[i] = prefixThreshold_[i + static_cast<std::size_t>(r)] + moved;
      pathScore_[i] = pathScore_[i + static_cast<std::size_t>(r)] + moved;
    } else if (e > 0) {
      prefixScore_[i] = pathScore_[i] = -100.0 * e;
      prefixThreshold_[i] = -100.0;
    } else {
      prefixScore_[i] = prefixThreshold_[i] = pathScore_[i] = 0;
    }
  }
  if (parts_.shiftPools) parts_.shiftPools(r);
}

}  // namespace lexmira
