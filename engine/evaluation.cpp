// SPDX-License-Identifier: GPL-3.0-or-later

#include "evaluation.h"

#include <cmath>
#include <memory>

#include "database/context_data.h"
#include "database/relations.h"
#include "database/sem_objects.h"
#include "base/error.h"
#include "engine/chart.h"
#include "engine/context_hash.h"
#include "engine/engine_state.h"
#include "engine/lexical_cache.h"
#include "engine/relation_cache.h"
#include "engine/word_instances.h"
#include "engine/word_meanings.h"

namespace lexmira {

namespace {

// Weighs the readings of a text by topic and by semantic relations. In the context pass,
// FeedContext gathers tokens in a window and charts its positions through ContextStep, which adds
// the associations of the lexical pieces found there to a target and a source table; EvaluateEntry
// later turns both tables into a factor. ScoreRelations separately resolves a fragment's relations
// and has RelationScore compare the two sides through their ancestors. Both halves share the one
// object behind State(). ResetContext must run between texts, or old associations stay in the
// tables; the relation cache outlives it until ClearRelationCache.
constexpr int kContextWindowLimit = 109;
constexpr int kContextKeep = 7;            // tokens kept when the context window moves on
constexpr std::int32_t kSelfRelation = 4;  // a meaning related to itself through a shared ancestor
constexpr std::int32_t kRelationIdOffset = 1'000'000'000;
constexpr std::size_t kRelationListLimit = 30;
// Below the eleven entries of Fragment::SemSlots, so collecting cannot run past the array.
constexpr int kMaxCollectedSlots = 10;

struct ContextState {
  std::unique_ptr<ContextHash> target;
  std::unique_ptr<ContextHash> source;
  SourcePhrase window;
  // Index of the first window position not yet charted; -1 after a flush, which ContextStep skips.
  int charted = 0;
  RelationCache relations;
};

ContextState& State() {
  static ContextState state;
  return state;
}

// Nearest integer, a half going to the even neighbour.
std::int32_t RoundHalfEven(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

void FeedFragmentContext(const std::vector<ContextPiece>& list) {
  ContextState& st = State();
  for (const ContextPiece& f : list) {
    if (f.translation >= 0) {
      ContextDataHash& cd = ContextDataCD();
      cd.Find(WordInstance(f.translation).contextId);
      std::int32_t id, weight;
      while (cd.Next(id, weight)) st.target->ContextAdd(id, weight + 50);
    }
    if (f.source < 0) continue;
    const std::int32_t object = WordInstance(f.source).semObject;
    if (object < 0) continue;
    // Adding to the context tables leaves the semantic objects as they are.
    const AncestorsArray& ancestors = SemObjectAt(object).ancestors;
    // The first ancestor counts in full, each further one a fifth of the one before: a weight of
    // 10 adds 10, then 2, then 0, since 0.4 rounds down.
    double x = 1.0;
    ContextDataHash& rcd = ContextDataRCD();
    for (std::int32_t ancestor : ancestors) {
      rcd.Find(ancestor);
      std::int32_t id, weight;
      while (rcd.Next(id, weight)) st.source->ContextAdd(id, RoundHalfEven(weight * x));
      x *= 0.2;
    }
  }
}

// The context pass builds fragments only to read their associations; their word instances go
// back to the pool at once instead of waiting for the translation window to move past them.
void ReleaseInstances(const std::vector<ContextPiece>& list) {
  for (const ContextPiece& f : list) {
    if (f.translation >= 0) ReleaseWordInstance(f.translation);
    if (f.source >= 0) ReleaseWordInstance(f.source);
  }
}

void ContextStep(Chart& chart, int a) {
  if (AbortFlag || a < 0) return;
  ContextState& st = State();
  std::vector<ContextPiece> list;
  // Up to seven starts, from a back to a - 6, are looked up for each position.
  for (int s = a; s >= std::max(0, a - 6); --s) {
    if (AbortFlag) return;
    if (!chart.ActiveStart(s)) continue;
    CachedLexicalContext(s, a, st.window, list);
    FeedFragmentContext(list);
    // Feeding reads the instances, so they go back only afterwards; the list is then emptied so
    // that no handle is released twice.
    ReleaseInstances(list);
    list.clear();
  }
}

const AncestorsArray& Ancestors(std::int32_t object) { return SemObjectAt(object).ancestors; }

}  // namespace

void ResetContext() {
  ContextState& st = State();
  if (!st.target) st.target = std::make_unique<ContextHash>();
  if (!st.source) st.source = std::make_unique<ContextHash>();
  st.target->Clear();
  st.source->Clear();
  st.window.clear();
  st.charted = 0;
}

void FeedContext(Chart& chart, const std::u16string& token) {
  try {
    ContextState& st = State();
    if (!st.target) ResetContext();
    const int n = static_cast<int>(st.window.size());
    if (n < kContextWindowLimit && !token.empty()) {
      WordEntryArr entry = TokenMeanings(token);
      if (entry.Meanings.empty()) entry.Meanings.push_back(WordEntry{-1, token, 1, 0, {1}});
      KeyReadings(entry);
      st.window.push_back(std::move(entry));
    }
    // The token just pushed sits at index n and waits for a later round. With n = 108 the window
    // has grown to 109 entries, charting stops at 107, and entries 102 to 108 are kept as 0 to 6.
    if (n > kContextWindowLimit - 2 || token.empty()) {
      for (int p = st.charted; p < n; ++p) ContextStep(chart, p);
      if (!token.empty()) {
        st.window.erase(
            st.window.begin(),
            st.window.end() - std::min<int>(kContextKeep, static_cast<int>(st.window.size())));
        // Index 6 is the token not charted yet; the six before it are the starts ContextStep looks
        // back to, so kContextKeep and its a - 6 must change together.
        st.charted = kContextKeep - 1;
      } else {
        st.window.clear();
        st.charted = -1;
      }
    }
  } catch (...) {
    RethrowWithPrefix("FeedContext:");
  }
}

double EvaluateEntry(std::int32_t contextKey, std::int32_t semanticObject) {
  try {
    ContextState& st = State();
    if (!st.target) return 1.0;
    double result = 10.0 * st.target->Value(contextKey, 1);
    if (semanticObject >= 0) {
      double x = 1.0;
      // Only the first ancestor present in the source table counts, reduced by 0.7 per step: the
      // third one with a value of 100 adds 49.
      for (std::int32_t ancestor : Ancestors(semanticObject)) {
        if (st.source->Contains(ancestor)) {
          result += x * st.source->Value(ancestor, 0);
          break;
        }
        x *= 0.7;
      }
    }
    return result < 1.0 ? 1.0 : result;
  } catch (...) {
    return 1.0;
  }
}

void ClearRelationCache() { State().relations.Clear(); }

double RelationScore(Chart& /*chart*/, std::int32_t t, const Fragment& A, const Fragment& B,
                     bool collect, Fragment& N) {
  try {
    // Leaves before N's slots are reset, so N keeps its slots when either side has none, even with
    // collect set.
    if (A.SemSlotCount < 1 || B.SemSlotCount < 1) return 0.0;
    if (collect) {
      N.SemSlots.fill(-1);
      N.SemSlotCount = 0;
    }
    auto collectObject = [&](std::int32_t o, bool raisePosition) {
      if (!collect || o < 0 || N.SemSlotCount >= kMaxCollectedSlots) return;
      N.SemSlots[N.SemSlotCount++] = o;
      SemObject& object = SemObjectAt(o);
      // Objects made at load time (position -1) stay for the whole run.
      if (raisePosition && object.windowPosition >= 0 && object.windowPosition < N.Start) {
        object.windowPosition = N.Start;
      }
    };
    const RelationHash& full = RelationStore();
    const bool forward = RelationKindFlag(t);
    double sum = 0;
    for (int i = 0; i < A.SemSlotCount; ++i) {
      for (int j = 0; j < B.SemSlotCount; ++j) {
        const std::int32_t a = A.SemSlots[static_cast<std::size_t>(i)];
        const std::int32_t b = B.SemSlots[static_cast<std::size_t>(j)];
        if (a < 0 || b < 0) continue;
        // The cached score is that of the object pair alone; averaging, the collocation bonus and
        // the distance depend on the fragments and are worked out on every call.
        if (auto hit = State().relations.Get(a, b, t)) {
          sum += hit->score;
          collectObject(hit->object, false);
          continue;
        }
        double m = 0, s = 1.0;
        AncestorsArray list;
        // Outer walk over the ancestors of the side the relation type starts from.
        const AncestorsArray outer = forward ? Ancestors(a) : Ancestors(b);
        const AncestorsArray inner = forward ? Ancestors(b) : Ancestors(a);
        for (std::size_t u = 0; u < outer.size(); ++u) {
          const std::int32_t x = outer[u];
          const bool starts = forward ? full.HasFirst(t, x) : full.HasSecond(t, x);
          // An ancestor without a relation of this type skips the inner walk. The self relation
          // may not skip it, since two equal ancestors match without a stored pair.
          if (starts || t == kSelfRelation) {
            for (std::size_t k = 0; k < inner.size(); ++k) {
              const std::int32_t y = inner[k];
              std::int32_t id = 0;
              double w = 0;
              const bool found =
                  forward ? full.FindPair(t, x, y, id, w) : full.FindPair(t, y, x, id, w);
              if (!found && !(t == kSelfRelation && y == x)) continue;
              // Steps on both sides add up: u = 1 and k = 2 give depth 3 and closeness 0.7; from
              // depth 6 on it stays at 0.2.
              const std::size_t depth = u + k;
              const double v = depth < 6 ? 1.0 - 0.1 * static_cast<double>(depth) : 0.2;
              std::int32_t d = id + kRelationIdOffset;
              if (t == kSelfRelation && y == x && w <= 1) {
                w = 1.0;
                d = x;
              }
              const std::size_t room = forward ? 1 : 2;
              if (list.size() + room <= kRelationListLimit) list.push_back(d);
              // The closest match wins, not the largest product: depth 1 with weight 2 (1.8) is
              // kept over depth 3 with weight 5 (3.5). Between equally close ones the first stays.
              if (v > m) {
                m = v;
                s = w;
              }
            }
          }
          // Each outer ancestor follows the relation ids found through it, so a pair without any
          // relation still gives a list and is cached with score 0.
          if (list.size() < kRelationListLimit) list.push_back(x);
        }
        std::int32_t o = -1;
        if (!list.empty()) {
          o = FindSemObject(list[0]);
          if (o < 0) o = FindOrMakeSemObject(list, N.Start);
          collectObject(o, true);
          State().relations.Put(a, b, t, {static_cast<float>(m * s), o});
        }
        sum += m * s;
      }
    }
    // The mean over all slot pairs, skipped ones included, times a factor that grows with the
    // slots: one on each side gives 1.0, two and one give 1.05.
    double result =
        sum / (A.SemSlotCount * B.SemSlotCount) * (0.9 + 0.05 * (A.SemSlotCount + B.SemSlotCount));
    const std::int32_t target = TargetLanguage;
    if (A.Translation >= 0 && B.Translation >= 0) {
      const Collocation& ta = WordInstance(A.Translation);
      const Collocation& tb = WordInstance(B.Translation);
      std::int32_t id = 0;
      double w = 0;
      if (ta.language == target && tb.language == target &&
          ExtRelationStore().FindPair(t, ta.contextId, tb.contextId, id, w)) {
        // The logarithm flattens large weights: w = 0 adds about 0.17, w = 1 about 0.52.
        result += 0.075 * std::log(1000.0 * w + 10.0);
      }
    }
    // Equal starts give distance 1 and no loss; neighbouring starts give 2 and a factor of about
    // 0.95.
    const double distance = std::abs(A.Start - B.Start) + 1;
    return result * (1.0 - std::log(distance) / 15.0);
  } catch (...) {
    return 0.0;
  }
}

void ScoreRelations(Chart& chart, Fragment& N) {
  int k = 0;
  while (k < N.RelationCount) {
    FragmentRelation& r = N.Relations[static_cast<std::size_t>(k)];
    // A side already resolved keeps its fragment even if N fills the same role number; role 0 is
    // not looked up.
    auto resolve = [&N](std::int32_t role, FragmentRef& fragment) {
      if (fragment == kNoFragment && role >= 1 && role < kFragmentRoles) {
        fragment = N.Roles[static_cast<std::size_t>(role)];
      }
    };
    resolve(r.roleA, r.fragmentA);
    resolve(r.roleB, r.fragmentB);
    if (r.fragmentA == kNoFragment || r.fragmentB == kNoFragment) {
      ++k;
      continue;
    }
    N.Score += RelationScore(chart, r.type, chart.Get(r.fragmentA), chart.Get(r.fragmentB),
                             r.flag != 0, N);
    // The last entry takes the scored one's place and k stays, so the moved entry is examined
    // next: with three relations, scoring index 0 moves index 2 there and leaves two. From here on
    // r names the moved entry.
    N.Relations[static_cast<std::size_t>(k)] =
        N.Relations[static_cast<std::size_t>(N.RelationCount - 1)];
    --N.RelationCount;
  }
}

}  // namespace lexmira
