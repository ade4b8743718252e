// SPDX-License-Identifier: GPL-3.0-or-later

#include "phrase_rule_application.h"

#include <algorithm>

#include "database/attributes.h"
#include "database/collocation_store.h"
#include "base/encoding.h"
#include "base/text_utils.h"
#include "engine/engine_state.h"
#include "engine/evaluation.h"
#include "engine/word_instances.h"

namespace lexmira {

namespace {

// Turns the loaded phrase rules into category indexes and uses them to grow fragments in the
// chart. One-component rules are filed under a category, longer ones split into binary steps. To
// combine two cells, the positions of the smaller one are chained to the steps they fit, then the
// other cell is run against those steps, and pairs that pass are built and offered to the target
// cell. Both kinds of rule finish their fragments through Unify. CompileRules must run after the
// rules are loaded and before they are applied, and applications must not overlap, since they
// share one set of working storage.
const std::vector<std::int32_t>& ListFor(const std::vector<std::vector<std::int32_t>>& index,
                                         std::int32_t category) {
  // Static because callers receive a reference: the empty list has to outlive the call.
  static const std::vector<std::int32_t> none;
  if (category < 0 || static_cast<std::size_t>(category) >= index.size()) return none;
  return index[static_cast<std::size_t>(category)];
}

bool IsCategory(std::int32_t value) { return Attributes().GroupOf(value) == kCategoryGroup; }

// The category a one-component rule is indexed by: its first category condition as loaded.
std::int32_t FirstCategory(const WordCondsArray& conds) {
  for (const WordCond& c : conds) {
    if (IsCategory(c.value)) return c.value;
  }
  // A rule with no category condition is filed under 0, so only fragments whose Category is 0 look
  // it up.
  return 0;
}

// The category a side of a binary step must have: its last category condition.
std::int16_t LastCategory(const WordCondsArray& conds) {
  // Later categories overwrite earlier ones, so the order of the conditions matters: values 5 then
  // 9 give 9, and 9 then 5 give 5.
  std::int32_t category = 0;
  for (const WordCond& c : conds) {
    if (IsCategory(c.value)) category = c.value;
  }
  return static_cast<std::int16_t>(category);
}

// The order does not change whether the conditions hold together, but it decides which category
// LastCategory picks: after sorting, the highest.
WordCondsArray SortedByValue(WordCondsArray conds) {
  std::stable_sort(conds.begin(), conds.end(),
                   [](const WordCond& a, const WordCond& b) { return a.value < b.value; });
  return conds;
}

// Takes its own copy of the step, so CompileRules can go on changing the one it passed in. Both
// categories must be below kAttributeSetBits, the size of the two index tables.
void Store(CompiledRuleSet& set, SimplePhraseEntry entry) {
  entry.LeftCategory = LastCategory(entry.LeftConds);
  entry.RightCategory = LastCategory(entry.RightConds);
  entry.Chain = -1;
  // Read before the push, so it is the position the entry is about to take.
  const auto index = static_cast<std::int32_t>(set.simple.size());
  set.simpleByLeft[static_cast<std::size_t>(entry.LeftCategory)].push_back(index);
  set.simpleByRight[static_cast<std::size_t>(entry.RightCategory)].push_back(index);
  set.simple.push_back(std::move(entry));
}

// The dictionary entry a word instance holds, or 0 when there is none.
std::int32_t EntryId(std::int32_t wordInstance) {
  if (wordInstance < 0 || wordInstance >= WordInstances().Used()) return 0;
  return WordInstance(wordInstance).id;
}

// A required id of 0 or less accepts any fragment; a positive one needs a source word that holds
// exactly that entry.
bool WordMatches(const Fragment& fragment, std::int32_t wordId) {
  return wordId <= 0 || (fragment.SourceWord >= 0 && EntryId(fragment.SourceWord) == wordId);
}

// Rules number constituents from 1, so number 1 is Constituents[0]; 0 or a number past the end
// gives kNoFragment.
FragmentRef ConstituentOf(const Fragment& N, std::int32_t number) {
  if (number < 1 || number > kFragmentConstituents) return kNoFragment;
  return N.Constituents[static_cast<std::size_t>(number - 1)];
}

// Role slots count from 0, unlike constituent numbers.
FragmentRef RoleOf(const Fragment& N, std::int32_t slot) {
  if (slot < 0 || slot >= kFragmentRoles) return kNoFragment;
  return N.Roles[static_cast<std::size_t>(slot)];
}

// Relations past the capacity are dropped, so the list appended first has precedence.
void AppendRelations(Fragment& N, const FragmentRelation* relations, int count) {
  for (int i = 0; i < count && N.RelationCount < kFragmentRelations; ++i) {
    N.Relations[N.RelationCount++] = relations[i];
  }
}

// A fixed expression accepts a constituent whose word is listed in the role filler's text set.
bool ListedIn(const std::u16string& text, const std::u16string& textSet) {
  // The bars on both sides make only whole entries match: "|CAT|" is found in "|DOG|CAT|" but not
  // in "|CATALOG|". Both texts are upper-cased, so case does not count.
  const std::string needle = "|" + UpperAnsi(WideToCp1251(text)) + "|";
  return UpperAnsi(WideToCp1251(textSet)).find(needle) != std::string::npos;
}

// Needs N's Constituents and Roles filled in, but not its attribute sets, which are built only
// after this test passes.
bool CheckAgreements(Chart& chart, const Fragment& N, const PhraseEntry& rule) {
  for (const Agreement& a : rule.Agreements) {
    const FragmentRef constituent = ConstituentOf(N, a.constituent);
    const FragmentRef filler = RoleOf(N, a.roleSlot);
    // A negative group marks the word-list test. When both fragments are present its answer is
    // final, and agreements further down the list are not looked at.
    if (a.group < 0) {
      if (constituent == kNoFragment || filler == kNoFragment) continue;
      const Fragment& c = chart.Get(constituent);
      const Fragment& f = chart.Get(filler);
      if (c.SourceWord < 0 || f.SourceWord < 0) return false;
      // A listed fixed expression settles the agreements.
      return ListedIn(WordInstance(c.SourceWord).text, WordInstance(f.SourceWord).textSet);
    }
    // Target-side agreements are imposed at generation, not tested here.
    if (a.skip != 0 || constituent == kNoFragment || filler == kNoFragment) continue;
    // Only two different values reject. With 12 and 14 the rule fails; with -1 (the group has no
    // value) and 14 it passes.
    const std::int32_t x = GroupValueInSet(chart.Get(constituent).LeftSet, a.group);
    const std::int32_t y = GroupValueInSet(chart.Get(filler).LeftSet, a.group);
    if (x >= 0 && y >= 0 && x != y) return false;
  }
  return true;
}

// Two passes, because copying a whole set overwrites what is there: the full copies come first,
// then the single groups are laid over them. In one pass a later full copy would wipe out group
// values already set.
void Inherit(Chart& chart, Fragment& N, const PhraseEntry& rule) {
  for (const Inheritance& h : rule.Inheritances) {
    if (h.group >= 0) continue;
    const FragmentRef ref = ConstituentOf(N, h.constituent);
    if (ref == kNoFragment) continue;
    const Fragment& c = chart.Get(ref);
    // Side 1 is the target side and brings the translation along; side 0 is the source side and
    // brings the semantic slots and the source word.
    if (h.side == 1) {
      N.RightSet = c.RightSet;
      N.Translation = c.Translation;
    } else if (h.side == 0) {
      N.LeftSet = c.LeftSet;
      // Slots add up when several constituents are inherited from; unused ones (negative) are
      // skipped and those past the capacity dropped.
      for (std::int32_t slot : c.SemSlots) {
        if (slot >= 0 && N.SemSlotCount < kFragmentSemSlots) N.SemSlots[N.SemSlotCount++] = slot;
      }
      N.SourceWord = c.SourceWord;
    }
  }
  for (const Inheritance& h : rule.Inheritances) {
    if (h.group < 0) continue;
    const FragmentRef ref = ConstituentOf(N, h.constituent);
    if (ref == kNoFragment) continue;
    const Fragment& c = chart.Get(ref);
    if (h.side == 1) {
      const std::int32_t v = GroupValueInSet(c.RightSet, h.group);
      // When the constituent has no value in the group, N keeps what it has.
      if (v >= 0) SetInSet(N.RightSet, v);
    } else if (h.side == 0) {
      const std::int32_t v = GroupValueInSet(c.LeftSet, h.group);
      if (v >= 0) SetInSet(N.LeftSet, v);
    }
  }
}

}  // namespace

// --- TLister ---

void TLister::Resize(std::size_t nodes) {
  nodes_.assign(nodes, Node{});
  count_ = 0;
}

// The new value takes over the head node and the old head moves to the fresh one, so the head
// index stays the same. Push(-1, 5) gives node 0; Push(0, 7) copies the 5 to node 1, writes 7 with
// next 1 into node 0 and returns 0. Walking from 0 reads 7, then 5.
std::int32_t TLister::Push(std::int32_t head, std::int32_t value) {
  // The list already built stays intact; only the new value is left out.
  if (count_ >= nodes_.size()) return -1;
  const auto fresh = static_cast<std::int32_t>(count_++);
  if (head < 0) {
    nodes_[static_cast<std::size_t>(fresh)] = {-1, value};
    return fresh;
  }
  nodes_[static_cast<std::size_t>(fresh)] = nodes_[static_cast<std::size_t>(head)];
  nodes_[static_cast<std::size_t>(head)] = {fresh, value};
  return head;
}

// --- Compiling ---

const std::vector<std::int32_t>& CompiledRuleSet::Unary(std::int32_t category) const {
  return ListFor(unaryByCategory, category);
}
const std::vector<std::int32_t>& CompiledRuleSet::ByLeft(std::int32_t category) const {
  return ListFor(simpleByLeft, category);
}
const std::vector<std::int32_t>& CompiledRuleSet::ByRight(std::int32_t category) const {
  return ListFor(simpleByRight, category);
}

CompiledRuleSet& CompiledRules() {
  static CompiledRuleSet set;
  return set;
}

void CompileRules() {
  CompiledRuleSet& set = CompiledRules();
  // One list per possible attribute value, so a category can serve directly as the index.
  set.unaryByCategory.assign(kAttributeSetBits, {});
  set.simple.clear();
  set.simpleByLeft.assign(kAttributeSetBits, {});
  set.simpleByRight.assign(kAttributeSetBits, {});
  // At least one fragment's worth of nodes is kept even for a cap of 0; a cap of 150 gives 37,500
  // nodes.
  set.lister.Resize(kListerNodesPerCellFragment *
                    static_cast<std::size_t>(std::max(CurrentLimits().cellFragmentCap, 1)));

  std::vector<PhraseEntry>& rules = PhraseRules();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    PhraseEntry& rule = rules[i];
    std::vector<WordCondsArray>& c = rule.ComponentConds;
    const std::size_t k = c.size();
    // A fragment holds 21 constituents; a longer rule could never be built.
    if (k == 0 || k > static_cast<std::size_t>(kMaxRuleComponents)) continue;
    // Steps and unary lists refer to rules by position, so PhraseRules() must keep its order after
    // this.
    const auto index = static_cast<std::int32_t>(i);
    // A component without a stored word id counts as 0, which accepts any word.
    auto wordId = [&rule](std::size_t m) {
      return m < rule.ComponentWordIds.size() ? rule.ComponentWordIds[m] : 0;
    };
    if (k == 1) {
      // The category is taken before the sort below, because it is the first one in loaded order;
      // sorting first could file the rule elsewhere.
      set.unaryByCategory[static_cast<std::size_t>(FirstCategory(c[0]))].push_back(index);
      c[0] = SortedByValue(std::move(c[0]));
      continue;
    }
    SimplePhraseEntry step;
    step.LeftConds = SortedByValue(c[0]);
    step.LeftWordId = wordId(0);
    step.RightConds = SortedByValue(c[1]);
    step.RightWordId = wordId(1);
    step.RightSlot = 1;
    step.Rule = index;
    step.RuleLanguage = static_cast<std::uint8_t>(rule.Language);
    // Three components A B C give two steps: A + B make a sub-phrase, and sub-phrase + C finish
    // the rule. With two components the loop does not run and the single step is stored after it.
    for (std::size_t m = 1; m + 1 < k; ++m) {
      // A fresh category for each join, so that only the next step of this same chain can take up
      // the sub-phrase.
      step.FixedCategory = Attributes().AppendValue(kCategoryGroup);
      const std::int32_t subPhrase = step.FixedCategory;
      Store(set, step);
      step.LeftConds = {{subPhrase, kSourceHas}};
      // The first component's word was tested by the first step; a sub-phrase carries no
      // source word of its own, so testing it again would make the rule unusable.
      step.LeftWordId = 0;
      step.RightConds = c[m + 1];
      step.RightWordId = wordId(m + 1);
      // The third component (m = 1) goes to Constituents[2], right after the two the first step
      // has placed.
      step.RightSlot = static_cast<std::int32_t>(m + 1);
      // Zero marks a finishing step; if the chain goes on, the next round gives it a new category
      // before storing it.
      step.FixedCategory = 0;
    }
    Store(set, step);
  }
}

std::int32_t MakePhraseWord(std::int32_t collocationId) {
  Collocation record;
  FetchCollocation(collocationId, record);
  return NewWordInstance(record, -1);
}

// --- Conditions ---

bool ConditionsHold(const AttributeSet& left, const AttributeSet& right,
                    const WordCondsArray& conds) {
  for (const WordCond& c : conds) {
    switch (c.kind) {
      case kSourceHas:
        if (!TestInSet(left, c.value)) return false;
        break;
      case kSourceLacks:
        if (TestInSet(left, c.value)) return false;
        break;
      case kTargetHas:
        if (!TestInSet(right, c.value)) return false;
        break;
      case kTargetLacks:
        if (TestInSet(right, c.value)) return false;
        break;
      default:
        return false;
    }
  }
  // An empty list ends up here and holds for any fragment.
  return true;
}

bool ConditionsHold(const Fragment& fragment, const WordCondsArray& conds) {
  return ConditionsHold(fragment.LeftSet, fragment.RightSet, conds);
}

// Applied in list order, so for the same value the later assignment wins. An unknown kind is
// ignored here, whereas in ConditionsHold it fails the test.
void ApplyAssignments(AttributeSet& left, AttributeSet& right, const WordCondsArray& assignments) {
  for (const WordCond& a : assignments) {
    switch (a.kind) {
      case kSourceHas:
        SetInSet(left, a.value);
        break;
      case kSourceLacks:
        ClearInSet(left, a.value);
        break;
      case kTargetHas:
        SetInSet(right, a.value);
        break;
      case kTargetLacks:
        ClearInSet(right, a.value);
        break;
      default:
        break;
    }
  }
}

// --- Unification ---

bool Unify(Chart& chart, Fragment& N, std::int32_t ruleIndex) {
  try {
    // at() raises on an index outside the table, and the catch below absorbs it.
    const PhraseEntry& rule = PhraseRules().at(static_cast<std::size_t>(ruleIndex));
    N.SourceWord = -1;
    N.SemSlots.fill(-1);
    N.SemSlotCount = 0;
    N.Roles.fill(kNoFragment);

    // Roles come first because CheckAgreements reads them. With copy set, the slot takes the
    // filler the constituent already has in that slot, not the constituent itself.
    for (const RoleAssignment& a : rule.RoleAssignments) {
      if (a.roleSlot >= kFragmentRoles) continue;
      const FragmentRef constituent = ConstituentOf(N, a.constituent);
      FragmentRef filler = constituent;
      if (a.copy != 0)
        filler =
            constituent == kNoFragment ? kNoFragment : chart.Get(constituent).Roles[a.roleSlot];
      N.Roles[a.roleSlot] = filler;
    }

    if (!CheckAgreements(chart, N, rule)) return false;

    // Starts from empty sets, so N has only the attributes the rule inherits or assigns.
    ClearSet(N.LeftSet);
    ClearSet(N.RightSet);
    Inherit(chart, N, rule);

    // Added after the relations the caller carried over from the children, and cut off at the
    // capacity.
    for (const RuleRelation& r : rule.RuleRelations) {
      if (N.RelationCount >= kFragmentRelations) break;
      N.Relations[N.RelationCount++] = {r.type, r.roleA, r.roleB, r.flag};
    }

    // Sums the rule's components, not the two children, so the score of an intermediate sub-phrase
    // does not enter. Components of 2, 3 and -1 start at 4.
    N.Score = 0;
    for (FragmentRef ref : N.Constituents) {
      if (ref != kNoFragment) N.Score += chart.Get(ref).Score;
    }
    ScoreRelations(chart, N);

    // A fixed expression stands as one word: its own word instance and semantic object replace
    // those inherited from the constituents.
    if (rule.PhraseWord >= 0) {
      N.SemSlots.fill(-1);
      N.SemSlotCount = 0;
      N.SourceWord = rule.PhraseWord;
      const std::int32_t semObject = WordInstance(rule.PhraseWord).semObject;
      if (semObject >= 0) {
        N.SemSlots[0] = semObject;
        N.SemSlotCount = 1;
      }
    }

    // After the inheritance, so that the rule's own values override it, and before the category is
    // read, since an assignment may set it.
    ApplyAssignments(N.LeftSet, N.RightSet, rule.AttributeAssignments);
    // Negative when no category is set; such a fragment can stay in the chart, but rule
    // application skips it.
    N.Category = GroupValueInSet(N.LeftSet, kCategoryGroup);
    N.Unified = 1;
    N.Complete = rule.MakesComplete;
    N.Score += rule.ScoreBonus;
    N.Language = static_cast<std::uint8_t>(rule.Language);
  } catch (...) {
    // Whatever was built stands; a rule must not stop the chart.
  }
  return true;
}

// N must be separate from both children, because it is reset before they are read.
bool BuildCombined(Chart& chart, FragmentRef l, FragmentRef r, const SimplePhraseEntry& S,
                   Fragment& N) {
  const Fragment& left = chart.Get(l);
  const Fragment& right = chart.Get(r);
  bool built = true;
  ResetFragment(N);
  try {
    N.LeftChild = l;
    N.RightChild = r;
    AppendRelations(N, left.Relations.data(), left.RelationCount);
    AppendRelations(N, right.Relations.data(), right.RelationCount);
    // A finished left side counts as one constituent; a sub-phrase hands on its own list instead.
    // For A B C the second step copies {A, B} and adds C, so Unify sees the components side by
    // side.
    if (left.Unified != 0) {
      N.Constituents[0] = l;
    } else {
      N.Constituents = left.Constituents;
    }
    // Slot 0 belongs to the left side, so the right fragment may not take it.
    if (S.RightSlot < 1 || S.RightSlot >= kFragmentConstituents) return false;
    N.Constituents[static_cast<std::size_t>(S.RightSlot)] = r;
    N.Unified = 0;
    // An intermediate step gets only its sub-phrase category; roles, agreements and attributes
    // wait until the last component is there.
    if (S.FixedCategory != 0) {
      SetInSet(N.LeftSet, S.FixedCategory);
      N.Category = S.FixedCategory;
      N.Language = S.RuleLanguage;
    } else {
      built = Unify(chart, N, S.Rule);
    }
  } catch (...) {
    built = true;
  }
  N.RuleIndex = S.Rule;
  // Each side in another language than the rule costs 1. This comes after Unify, which sets the
  // score anew and would erase it.
  if (left.Language != S.RuleLanguage) N.Score -= 1;
  if (right.Language != S.RuleLanguage) N.Score -= 1;
  return built;
}

// --- In the chart ---

void ApplyUnaryRules(Chart& chart, int s, int w, int b) {
  const CompiledRuleSet& set = CompiledRules();
  const std::vector<PhraseEntry>& rules = PhraseRules();
  FragmentEntries& cell = chart.Cell(s, w);
  const int limit = CurrentLimits().cellFragmentCap - 1;
  Fragment& N = CompiledRules().built;
  // Count is read again on each round, so results appended below are expanded too.
  for (int i = std::max(b, 0); i < cell.Count; ++i) {
    const FragmentRef ref = cell.Fragments[static_cast<std::size_t>(i)];
    // Pool slots never move, so r stays valid while results are appended.
    const Fragment& r = chart.Get(ref);
    if (r.Category < 0) continue;
    for (std::int32_t ruleIndex : set.Unary(r.Category)) {
      // Ends the whole expansion, not just this fragment's rules.
      if (cell.Count >= limit) return;
      const PhraseEntry& R = rules[static_cast<std::size_t>(ruleIndex)];
      // Here the languages must be equal, while a binary step needs only one side in the rule's
      // language.
      if (R.Language != r.Language || !ConditionsHold(r, R.ComponentConds[0])) continue;
      if (!WordMatches(r, R.ComponentWordIds.empty() ? 0 : R.ComponentWordIds[0])) continue;
      ResetFragment(N);
      N.RelationCount = std::min<std::uint8_t>(r.RelationCount, kFragmentRelations);
      std::copy_n(r.Relations.begin(), N.RelationCount, N.Relations.begin());
      N.Constituents[0] = ref;
      N.LeftChild = ref;
      N.Language = static_cast<std::uint8_t>(R.Language);
      // A rule whose agreements reject the fragment builds nothing.
      if (!Unify(chart, N, ruleIndex)) continue;
      N.RuleIndex = ruleIndex;
      // A one-component rule covers the same words as its component, so the result keeps the
      // cell's place.
      N.Start = static_cast<std::int16_t>(s);
      N.Span = static_cast<std::int16_t>(w);
      chart.AppendFragment(cell, N);
    }
  }
}

void CombineFragments(Chart& chart, FragmentEntries& L, FragmentEntries& R, int t, int w) {
  CompiledRuleSet& set = CompiledRules();
  set.lister.Clear();
  set.touched.clear();
  // The positions pushed belong to this call only, whatever way it ends.
  struct Idle {
    CompiledRuleSet& set;
    ~Idle() {
      // Only the recorded steps are reset, which spares a walk through the whole table. A Chain
      // left set would lead the next combination to positions of another cell.
      for (std::int32_t e : set.touched) set.simple[static_cast<std::size_t>(e)].Chain = -1;
      set.touched.clear();
      set.lister.Clear();
    }
  } idle{set};

  // Chaining the smaller side keeps the lists short: with 3 fragments left and 40 right, a step's
  // list has at most 3 positions. On a tie the right cell is chained.
  const bool indexLeft = L.Count < R.Count;
  FragmentEntries& X = indexLeft ? L : R;
  FragmentEntries& Y = indexLeft ? R : L;
  for (int p = 0; p < X.Count; ++p) {
    const Fragment& x = chart.At(X, p);
    if (x.Category < 0) continue;
    for (std::int32_t e : indexLeft ? set.ByLeft(x.Category) : set.ByRight(x.Category)) {
      SimplePhraseEntry& S = set.simple[static_cast<std::size_t>(e)];
      if (!WordMatches(x, indexLeft ? S.LeftWordId : S.RightWordId)) continue;
      if (!ConditionsHold(x, indexLeft ? S.LeftConds : S.RightConds)) continue;
      // Read before Chain changes, so that a step enters touched once, however many positions it
      // collects.
      const bool wasIdle = S.Chain < 0;
      const std::int32_t head = set.lister.Push(S.Chain, p);
      // The pool is full: this position is lost, but the step's earlier ones remain.
      if (head < 0) continue;
      if (wasIdle) set.touched.push_back(e);
      S.Chain = head;
    }
  }
  if (set.touched.empty()) return;

  FragmentEntries& T = chart.Cell(t, w);
  Fragment& N = set.built;
  for (int q = 0; q < Y.Count; ++q) {
    const FragmentRef yRef = Y.Fragments[static_cast<std::size_t>(q)];
    const Fragment& y = chart.Get(yRef);
    if (y.Category < 0) continue;
    for (std::int32_t e : indexLeft ? set.ByRight(y.Category) : set.ByLeft(y.Category)) {
      const SimplePhraseEntry& S = set.simple[static_cast<std::size_t>(e)];
      // No fragment on the other side fitted this step, so its conditions need no testing.
      if (S.Chain < 0) continue;
      if (!WordMatches(y, indexLeft ? S.RightWordId : S.LeftWordId)) continue;
      if (!ConditionsHold(y, indexLeft ? S.RightConds : S.LeftConds)) continue;
      for (std::int32_t node = S.Chain; node >= 0; node = set.lister.Next(node)) {
        const FragmentRef xRef = X.Fragments[static_cast<std::size_t>(set.lister.Value(node))];
        const FragmentRef lRef = indexLeft ? xRef : yRef;
        const FragmentRef rRef = indexLeft ? yRef : xRef;
        const Fragment& l = chart.Get(lRef);
        const Fragment& r = chart.Get(rRef);
        if (S.RuleLanguage != l.Language && S.RuleLanguage != r.Language) continue;
        // A cheap bound before building: once the cell is full, the pair must be able to beat its
        // worst score. With a worst of 10, scores 4 and 4 give 10 and are skipped; 4 and 5 give 11
        // and go on.
        if (!(T.Count < T.Capacity || l.Score + r.Score + 2 > T.WorstScore)) continue;
        // The same idea for the text up to the end of this span, with a margin of 6: a prefix
        // score of 5 and fragments of 3 and 2 make 16, which passes a threshold of 15 but not one
        // of 16.
        if (!(chart.PrefixScore(t) + l.Score + r.Score + 6 > chart.PrefixThreshold(t + w + 1)))
          continue;
        if (!BuildCombined(chart, lRef, rRef, S, N)) continue;
        // Set after the build, because BuildCombined resets N at its start.
        N.Start = static_cast<std::int16_t>(t);
        N.Span = static_cast<std::int16_t>(w);
        chart.InsertFragment(T, N);
      }
    }
  }
}

}  // namespace lexmira
