// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The phrase rules at work in the chart. The loaded rules are compiled once into two indexes:
// one-component rules by the category of their component, applied inside a cell to every
// fragment (their own results included), and binary steps (SimplePhraseEntry) by the category
// each side must have. A rule of k > 2 components becomes a left-branching chain of k - 1 steps
// joined by sub-phrase categories appended to the category group, so every combination in the
// chart is binary. Unify turns a rule and its constituents into a finished fragment: roles,
// agreement, inherited attributes, relations, score, category.

#include <cstdint>
#include <vector>

#include "database/phrase_rules.h"
#include "engine/chart.h"

namespace lexmira {

// One compiled binary step.
struct SimplePhraseEntry {
  std::int16_t LeftCategory = 0;  // the group-1 value among each side's conditions, 0 if none
  std::int16_t RightCategory = 0;
  WordCondsArray LeftConds;
  WordCondsArray RightConds;
  std::int32_t LeftWordId = 0;  // required collocation ids, 0 or less: any
  std::int32_t RightWordId = 0;
  std::int32_t RightSlot = 1;      // constituent number - 1 that the right fragment fills
  std::int32_t FixedCategory = 0;  // non-zero for an intermediate step of a chain
  std::int32_t Rule = 0;
  std::uint8_t RuleLanguage = 0;
  std::int32_t Chain = -1;  // head of the positions matched during one combination, -1 when idle
};

// A pool of list nodes for the short linked lists one combination builds, so that combining
// allocates nothing. Lists run newest first and keep their head index as they grow.
class TLister {
 public:
  void Resize(std::size_t nodes);
  // The list's head after pushing value, or -1 once the pool is exhausted (the value is lost).
  std::int32_t Push(std::int32_t head, std::int32_t value);
  void Clear() { count_ = 0; }

  std::int32_t Next(std::int32_t node) const { return nodes_[static_cast<std::size_t>(node)].next; }
  std::int32_t Value(std::int32_t node) const {
    return nodes_[static_cast<std::size_t>(node)].value;
  }
  std::size_t Size() const { return nodes_.size(); }

 private:
  struct Node {
    std::int32_t next = -1;
    std::int32_t value = 0;
  };
  std::vector<Node> nodes_;
  std::size_t count_ = 0;
};

// The node pool holds this many nodes per fragment a cell may take (150·C).
inline constexpr std::size_t kListerNodesPerCellFragment = 250;

// The compiled rules of the process.
struct CompiledRuleSet {
  std::vector<std::vector<std::int32_t>> unaryByCategory;  // rule indexes
  std::vector<SimplePhraseEntry> simple;
  std::vector<std::vector<std::int32_t>> simpleByLeft;  // simple entry indexes by category
  std::vector<std::vector<std::int32_t>> simpleByRight;
  TLister lister;
  // Working storage of one application: the fragment being built (copied into the chart only
  // when accepted) and the steps whose Chain a combination has set.
  Fragment built;
  std::vector<std::int32_t> touched;

  // Empty lists for a category outside the table.
  const std::vector<std::int32_t>& Unary(std::int32_t category) const;
  const std::vector<std::int32_t>& ByLeft(std::int32_t category) const;
  const std::vector<std::int32_t>& ByRight(std::int32_t category) const;
};

CompiledRuleSet& CompiledRules();

// Builds the unary index and the simple entries from PhraseRules(), appending one category
// value per intermediate chain step, and sizes the node pool from the "Complexity" in force.
// Raises when the attribute value table cannot take the sub-phrase categories.
void CompileRules();

// The word instance a rule's fixed expression gets at load time: the collocation fetched from
// the store (weight -100.0 when the store lacks it), outside the window.
std::int32_t MakePhraseWord(std::int32_t collocationId);

// Every condition holds: kinds 0/1 test LeftSet, 2/3 test RightSet; any other kind never holds.
bool ConditionsHold(const AttributeSet& left, const AttributeSet& right,
                    const WordCondsArray& conds);
bool ConditionsHold(const Fragment& fragment, const WordCondsArray& conds);

// Applies an assignment list: kinds 0/1 set/clear in left, 2/3 set/clear in right.
void ApplyAssignments(AttributeSet& left, AttributeSet& right, const WordCondsArray& assignments);

// Finishes fragment N for the rule from its Constituents (set by the caller). False when the
// rule's agreements reject the constituents; an error inside counts as success with what was
// built so far.
bool Unify(Chart& chart, Fragment& N, std::int32_t rule);

// The fragment the step S builds from l and r (references into the chart). False when the
// rule rejects them; an error counts as success.
bool BuildCombined(Chart& chart, FragmentRef l, FragmentRef r, const SimplePhraseEntry& S,
                   Fragment& N);

// Expands cell (s, w) by the one-component rules, from fragment b on, appending the results to
// the cell (they are expanded in turn) until it holds 150·C - 1 fragments.
void ApplyUnaryRules(Chart& chart, int s, int w, int b);

// Combines left cell L with right cell R (L ends just before R starts) into cell (t, w).
void CombineFragments(Chart& chart, FragmentEntries& L, FragmentEntries& R, int t, int w);

}  // namespace lexmira
