// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "base/error.h"
#include "engine/engine_state.h"
#include "engine/evaluation.h"
#include "engine/phrase_rule_application.h"
#include "tests/rules/grammar_fixture.h"

namespace lexmira {
namespace {

using testing::Grammar;

// Values of data/attributes.tsv.
constexpr std::int32_t kNoun = 1, kAdj = 2, kVerb = 3, kDet = 6, kNp = 7, kNbar = 13, kS = 14,
                       kPrep = 15;
constexpr std::int32_t kMasc = 8, kFem = 9, kSg = 11, kPl = 12, kDef = 21;
constexpr std::int32_t kFixtureValues = 771;
constexpr std::uint8_t kEn = kEnglish, kBg = kBulgarian;

// Builds a leaf fragment from lists of attribute values. The category isn't passed in but read
// back from the source-side set, so the left list has to contain a category value when a test
// depends on Category. The loaded attribute table does that lookup, so a Grammar must exist before
// the first call.
Fragment Word(const std::vector<std::int32_t>& left, double score = 0,
              const std::vector<std::int32_t>& right = {}, std::uint8_t language = kEn) {
  Fragment f;
  SetListInSet(f.LeftSet, left);
  SetListInSet(f.RightSet, right);
  f.Category = GroupValueInSet(f.LeftSet, kCategoryGroup);
  f.Unified = 1;
  f.Complete = 1;
  f.Language = language;
  f.Score = score;
  return f;
}

// Places a copy of the fragment in the cell and returns its reference.
FragmentRef Put(Chart& chart, int start, int span, Fragment f) {
  f.Start = static_cast<std::int16_t>(start);
  f.Span = static_cast<std::int16_t>(span);
  FragmentEntries& cell = chart.Cell(start, span);
  chart.AppendFragment(cell, f);
  // Reads the reference from the last used slot, which is right as long as AppendFragment adds at
  // the end of the list and does not reorder the cell.
  return cell.Fragments[static_cast<std::size_t>(cell.Count - 1)];
}

// The returned instance number goes into Fragment::SourceWord. Rules that require a word compare
// the collocation id, not this number, so a test may create its own instance of a word that the
// rules already hold.
std::int32_t Instance(std::int32_t id, std::u16string text, std::u16string textSet = u"") {
  Collocation c;
  c.id = id;
  c.text = std::move(text);
  c.textSet = std::move(textSet);
  return NewWordInstance(c, 0);
}

// Collects the fragments whose RuleIndex is the given rule. Words placed by Put keep the default
// RuleIndex, which has to differ from 0; otherwise the counts for rule 0 would include them.
std::vector<const Fragment*> BuiltBy(Chart& chart, const FragmentEntries& cell, std::int32_t rule) {
  std::vector<const Fragment*> out;
  for (int i = 0; i < cell.Count; ++i) {
    if (chart.At(cell, i).RuleIndex == rule) out.push_back(&chart.At(cell, i));
  }
  return out;
}

// The conditions of a list are joined by "and", so an empty list holds and one failing member is
// enough to reject. The word carries noun and sg on the source side and fem on the target side,
// with no overlap, so a test that looks at the wrong side gives the wrong answer.
TEST(ConditionsHold, EachKindTestsItsSide) {
  Grammar grammar("");
  const Fragment f = Word({kNoun, kSg}, 0, {kFem});
  struct Case {
    WordCondsArray conds;
    bool holds;
  };
  const Case cases[] = {
      {{}, true},
      {{{kNoun, kSourceHas}}, true},
      {{{kPl, kSourceHas}}, false},
      {{{kPl, kSourceLacks}}, true},
      {{{kSg, kSourceLacks}}, false},
      {{{kFem, kTargetHas}}, true},
      {{{kNoun, kTargetHas}}, false},  // on the source side only
      {{{kFem, kSourceHas}}, false},   // on the target side only
      {{{kMasc, kTargetLacks}}, true},
      {{{kFem, kTargetLacks}}, false},
      {{{kNoun, kSourceHas}, {kFem, kTargetHas}, {kPl, kSourceLacks}}, true},
      {{{kNoun, kSourceHas}, {kFem, kTargetLacks}}, false},
      {{{kNoun, 4}}, false},  // a kind that means nothing never holds
      {{{kNoun, -1}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.conds.size()) + " conditions, first kind " +
                 (c.conds.empty() ? "-" : std::to_string(c.conds[0].kind)));
    EXPECT_EQ(ConditionsHold(f, c.conds), c.holds);
  }
}

// The order of the conditions decides the index key. For {sg, verb, noun} the first category as
// loaded is verb, since sg is no category; sorting first would give {noun 1, verb 3, sg 11} and
// file the rule under noun.
TEST(CompileRules, IndexesUnaryRulesByTheirFirstCategoryAsLoaded) {
  Grammar grammar("");
  PhraseEntry unary;
  unary.Language = kEn;
  unary.ComponentConds = {{{kSg, kSourceHas}, {kVerb, kSourceHas}, {kNoun, kSourceHas}}};
  unary.ComponentWordIds = {0};
  PhraseEntry binary;
  binary.Language = kEn;
  binary.ComponentConds = {{{kVerb, kSourceHas}, {kNoun, kSourceHas}}, {{kAdj, kSourceHas}}};
  binary.ComponentWordIds = {0, 0};
  // The rules are put straight into the global table, so CompileRules has to run again before
  // CompiledRules() reflects them.
  PhraseRules() = {unary, binary};
  CompileRules();
  const CompiledRuleSet& set = CompiledRules();
  EXPECT_EQ(set.Unary(kVerb), (std::vector<std::int32_t>{0}));
  EXPECT_TRUE(set.Unary(kNoun).empty());
  // Sorted by value once the category is known.
  EXPECT_EQ(PhraseRules()[0].ComponentConds[0],
            (WordCondsArray{{kNoun, kSourceHas}, {kVerb, kSourceHas}, {kSg, kSourceHas}}));
  // A binary side takes the last category of its sorted conditions.
  ASSERT_EQ(set.simple.size(), 1u);
  // {verb 3, noun 1} sorts to {noun, verb}, and the last category of that is verb.
  EXPECT_EQ(set.simple[0].LeftCategory, kVerb);
  EXPECT_EQ(set.simple[0].RightCategory, kAdj);
  // ByLeft and ByRight return positions in set.simple, not rule numbers: the binary rule is number
  // 1 in PhraseRules() but its single step is number 0.
  EXPECT_EQ(set.ByLeft(kVerb), (std::vector<std::int32_t>{0}));
  EXPECT_EQ(set.ByRight(kAdj), (std::vector<std::int32_t>{0}));
  // A rule of two components is finished in one step and needs no intermediate category, so the
  // value table has not grown.
  EXPECT_EQ(Attributes().ValueCount(), kFixtureValues);
}

// Four components become three pairwise steps: 1 with 2, that result with 3, and that result with
// 4. The two intermediate results each need a category of their own, which is added to the
// attribute table during compilation.
TEST(CompileRules, ChainsAFourComponentRuleThroughTwoSubPhrases) {
  Grammar grammar(
      "rule\tfour\ten\n"
      "\tcomp\tdet\tof_en\n"
      "\tcomp\tsg adj\n"
      "\tcomp\tsg noun\n"
      "\tcomp\tverb\n");
  const CompiledRuleSet& set = CompiledRules();
  ASSERT_EQ(set.simple.size(), 3u);
  ASSERT_EQ(Attributes().ValueCount(), kFixtureValues + 2);
  // New values are appended: the fixture fills 0 to 770, so the two sub-phrases get 771 and 772.
  const std::int32_t first = kFixtureValues, second = kFixtureValues + 1;
  EXPECT_EQ(Attributes().GroupOf(first), kCategoryGroup);
  EXPECT_EQ(Attributes().GroupOf(second), kCategoryGroup);

  const SimplePhraseEntry& s0 = set.simple[0];
  EXPECT_EQ(s0.LeftConds, (WordCondsArray{{kDet, kSourceHas}}));
  EXPECT_EQ(s0.RightConds, (WordCondsArray{{kAdj, kSourceHas}, {kSg, kSourceHas}}));  // sorted
  EXPECT_EQ(s0.LeftWordId, 40);
  // RightSlot is the zero-based place of the right-hand component in Constituents. It goes 1, 2, 3
  // over the steps, while the first step's left side fills place 0.
  EXPECT_EQ(s0.RightSlot, 1);
  EXPECT_EQ(s0.FixedCategory, first);
  const SimplePhraseEntry& s1 = set.simple[1];
  EXPECT_EQ(s1.LeftConds, (WordCondsArray{{first, kSourceHas}}));
  EXPECT_EQ(s1.LeftCategory, first);
  EXPECT_EQ(s1.RightConds, (WordCondsArray{{kSg, kSourceHas}, {kNoun, kSourceHas}}));  // as loaded
  EXPECT_EQ(s1.RightCategory, kNoun);
  EXPECT_EQ(s1.LeftWordId, 0);  // a sub-phrase has no source word to test
  EXPECT_EQ(s1.RightSlot, 2);
  EXPECT_EQ(s1.FixedCategory, second);
  const SimplePhraseEntry& s2 = set.simple[2];
  EXPECT_EQ(s2.LeftConds, (WordCondsArray{{second, kSourceHas}}));
  EXPECT_EQ(s2.RightSlot, 3);
  // A zero marks the closing step: the category then comes from the rule itself instead of a
  // generated value.
  EXPECT_EQ(s2.FixedCategory, 0);
  for (const SimplePhraseEntry& s : set.simple) {
    EXPECT_EQ(s.Rule, 0);
    EXPECT_EQ(s.RuleLanguage, kEn);
    // -1 means that the step is linked into no list; this is the state CombineFragments has to
    // find and to leave behind.
    EXPECT_EQ(s.Chain, -1);
  }
  // The generated categories are indexed like ordinary ones, which is how a sub-phrase lying in a
  // cell finds the step that continues it.
  EXPECT_EQ(set.ByLeft(first), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(set.ByLeft(second), (std::vector<std::int32_t>{2}));
  EXPECT_EQ(set.ByRight(kVerb), (std::vector<std::int32_t>{2}));
}

TEST(CompileRules, RaisesWhenTheValueTableIsFull) {
  // The table is one value short of the number of bits in a set, while a rule of four components
  // needs two new categories, so the second one cannot fit.
  const std::vector<std::int32_t> groups(kAttributeSetBits - 1, kCategoryGroup);
  Attributes().Assign({ComputeGroupMask(0, groups), ComputeGroupMask(1, groups)}, groups);
  PhraseEntry rule;
  rule.ComponentConds.assign(4, {{1, kSourceHas}});
  rule.ComponentWordIds.assign(4, 0);
  PhraseRules() = {rule};
  EXPECT_THROW(CompileRules(), Error);
}

// The tests address these rules by position: 0 adj-noun, 1 fixed, 2 fixed-without-role, 3
// phrase-word, 4 missing-word. Inserting a rule anywhere but at the end shifts those numbers.
// Components are counted from 1 in this text but from 0 in Constituents, so "head 2" is
// Constituents[1].
constexpr const char* kUnifyGrammar =
    "slot\t0\thead\n"
    "slot\t1\tsubject\n"
    "slot\t2\tobject\n"
    "rule\tadj-noun\ten\n"
    "\tcomp\tadj\n"
    "\tcomp\tnoun\n"
    "\trole\thead\t2\n"
    "\trole\tsubject\t1\n"
    "\trole\tobject\t2\tup\n"
    "\tagree\t1\tnumber\thead\n"
    "\tagree\t1\tgender\thead\ttarget\n"
    // Single groups apply after whole sets, whatever their order here.
    "\tinherit\t1\tdefiniteness\tsource\n"
    "\tinherit\t1\tgender\ttarget\n"
    "\tinherit\t2\tall\tsource\n"
    "\tinherit\t2\tall\ttarget\n"
    "\trelate\t3\tsubject\t5\n"
    "\tset\tnp !sg\n"
    "\tcomplete\n"
    "\tbonus\t0.5\n"
    "rule\tfixed\ten\n"
    "\tcomp\tverb\n"
    "\tcomp\tnoun\n"
    "\trole\thead\t1\n"
    "\tfixed\t2\thead\n"
    "\tagree\t2\tnumber\thead\n"
    "rule\tfixed-without-role\ten\n"
    "\tcomp\tverb\n"
    "\tcomp\tnoun\n"
    "\tfixed\t2\thead\n"
    "rule\tphrase-word\ten\n"
    "\tcomp\tverb\n"
    "\tword\ttake_en\n"
    "rule\tmissing-word\ten\n"
    "\tcomp\tverb\n"
    "\tword\t999\n";

// The framework creates a new fixture object for each test, so the grammar is loaded afresh and
// the chart starts empty. Members are constructed in order of declaration, which puts the rule
// tables in place before the chart.
class UnifyTest : public ::testing::Test {
 protected:
  // Fills in no more than Unify reads from a two-part phrase, the constituents. Roles, sets and
  // the score are left for Unify to work out from them.
  Fragment Built(FragmentRef a, FragmentRef b) {
    Fragment n;
    n.Constituents[0] = a;
    n.Constituents[1] = b;
    return n;
  }
  Grammar grammar_{kUnifyGrammar};
  Chart chart_;
};

// Two numbers clash when both sides have one and they differ. A side without a number is
// compatible with either, and an agreement marked "target" is no reason to refuse here.
TEST_F(UnifyTest, AgreementOnTheSourceSideOnly) {
  struct Case {
    std::vector<std::int32_t> adj, noun;
    bool unifies;
  };
  const Case cases[] = {
      {{kAdj, kSg}, {kNoun, kPl}, false},
      {{kAdj, kSg}, {kNoun, kSg}, true},
      {{kAdj}, {kNoun, kPl}, true},          // one side without a number
      {{kAdj, kMasc}, {kNoun, kFem}, true},  // gender agrees on the target side, at generation
  };
  for (const Case& c : cases) {
    chart_.ResetChart();
    // C++ leaves the order of the two Put calls open; that doesn't matter, because they fill
    // different cells and each returns its own reference.
    Fragment n = Built(Put(chart_, 0, 0, Word(c.adj)), Put(chart_, 1, 0, Word(c.noun)));
    EXPECT_EQ(Unify(chart_, n, 0), c.unifies);
  }
}

TEST_F(UnifyTest, BuildsRolesSetsRelationsScoreAndCategory) {
  Fragment adj = Word({kAdj, kDef}, -1.5, {kMasc});
  // The adjective's slots differ from the noun's on purpose. The noun is the head, so its slots,
  // translation and source word have to appear in the result, and a 4 in slot 0 would show that
  // the wrong constituent was followed.
  adj.SemSlots = {4, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1};
  Fragment noun = Word({kNoun, kFem, kPl}, -2, {kFem, kPl});
  noun.SourceWord = Instance(50, u"house");
  noun.Translation = 77;
  noun.SemSlots[0] = 9;
  noun.SemSlotCount = 1;
  // The object lies away from the phrase, at position 5. It is not a constituent, so it can reach
  // the result by one way alone: through the noun's own role 2.
  const FragmentRef object = Put(chart_, 5, 0, Word({kNoun}));
  noun.Roles[2] = object;
  const FragmentRef a = Put(chart_, 0, 0, adj);
  const FragmentRef b = Put(chart_, 1, 0, noun);
  Fragment n = Built(a, b);
  ASSERT_TRUE(Unify(chart_, n, 0));

  EXPECT_EQ(n.Roles[0], b);
  EXPECT_EQ(n.Roles[1], a);
  EXPECT_EQ(n.Roles[2], object);  // passed up from the noun
  EXPECT_EQ(n.Roles[3], kNoFragment);
  // The noun's source side, the adjective's definiteness, then np in place of noun and no sg.
  AttributeSet left;
  // Worked through: the noun gives {noun, fem, pl}, the adjective adds def, np displaces noun
  // because both are categories, and removing sg changes nothing as it is not there.
  SetListInSet(left, {kNp, kFem, kPl, kDef});
  EXPECT_EQ(n.LeftSet, left);
  AttributeSet right;
  SetListInSet(right, {kMasc, kPl});  // the noun's, with the adjective's gender
  EXPECT_EQ(n.RightSet, right);
  EXPECT_EQ(n.Translation, 77);
  EXPECT_EQ(n.SourceWord, noun.SourceWord);
  EXPECT_EQ(n.SemSlotCount, 1);
  EXPECT_EQ(n.SemSlots[0], 9);
  EXPECT_EQ(n.Category, kNp);
  // Role 5 is empty, so the relation waits for a parent.
  ASSERT_EQ(n.RelationCount, 1);
  EXPECT_EQ(n.Relations[0].type, 3);
  EXPECT_EQ(n.Relations[0].roleB, 5);
  // The sum is -3: both children's scores and the rule's bonus. The waiting relation has not added
  // anything yet.
  EXPECT_DOUBLE_EQ(n.Score, -1.5 - 2 + 0.5);
  EXPECT_EQ(n.Unified, 1);
  EXPECT_EQ(n.Complete, 1);
  EXPECT_EQ(n.Language, kEn);
}

TEST_F(UnifyTest, ARelationSideIsAFragmentOnlyOnceItsRoleIsFilled) {
  // Role numbers a damaged rule file might carry: none names a role slot, so none may be taken
  // for a fragment; the relations wait, and only the sound one is scored once its roles fill.
  const FragmentRef a = Put(chart_, 0, 0, Word({kNoun}, 1));
  const FragmentRef b = Put(chart_, 1, 0, Word({kNoun}, 1));
  Fragment n;
  n.Roles[1] = a;
  n.Roles[2] = b;
  // Role 0 is left empty in this fragment, and the other odd numbers are negative or far too
  // large, so an unchecked lookup would read outside Roles.
  const std::int32_t damaged[][2] = {{-5, 2}, {1, -3}, {-2, -2}, {0, 1}, {21, 1}, {1, 1 << 30}};
  for (const auto& [roleA, roleB] : damaged) {
    n.Relations[n.RelationCount++] = {3, roleA, roleB, 0};
  }
  n.Relations[n.RelationCount++] = {3, 1, 2, 0};
  ScoreRelations(chart_, n);
  // Seven relations go in and six stay: {1, 2} finds both roles filled, is scored and leaves the
  // list.
  ASSERT_EQ(n.RelationCount, std::size(damaged));
  for (int i = 0; i < n.RelationCount; ++i) {
    const FragmentRelation& r = n.Relations[static_cast<std::size_t>(i)];
    // One side may well be resolved, as role 1 is in {1, -3}; a relation waits as long as either
    // side is missing.
    EXPECT_TRUE(r.fragmentA == kNoFragment || r.fragmentB == kNoFragment) << i;
  }
}

TEST_F(UnifyTest, FixedExpressionIsListedInTheRoleWordsTexts) {
  // The entries stand between bars, also at both ends of the string. This one instance serves all
  // the cases, so word instances have to survive ResetChart.
  const std::int32_t take = Instance(41, u"take", u"|care|part|place|");
  struct Case {
    const char16_t* noun;  // nullptr: the noun has no source word
    std::int32_t rule;
    bool unifies;
  };
  const Case cases[] = {
      {u"Care", 1, true},  // listed (in any case); the failing number agreement is not tested
      {u"cake", 1, false},
      {nullptr, 1, false},
      {u"cake", 2, true},  // no head: the check is skipped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    chart_.ResetChart();
    // Singular verb against plural noun: rule 1 also asks for agreement in number with the head,
    // so these two would fail that check if it were reached.
    Fragment verb = Word({kVerb, kSg});
    verb.SourceWord = take;
    Fragment noun = Word({kNoun, kPl});
    if (c.noun != nullptr) noun.SourceWord = Instance(60, c.noun);
    Fragment n = Built(Put(chart_, 0, 0, verb), Put(chart_, 1, 0, noun));
    EXPECT_EQ(Unify(chart_, n, c.rule), c.unifies);
  }
}

TEST_F(UnifyTest, AFixedExpressionRuleHasItsWordAsSourceWord) {
  const PhraseEntry& rule = PhraseRules()[3];
  ASSERT_GE(rule.PhraseWord, 0);
  EXPECT_EQ(WordInstance(rule.PhraseWord).id, 41);
  EXPECT_EQ(WordInstance(rule.PhraseWord).text, u"take");
  // The tag -1 sets the rule's instance apart from those the tests create, which pass 0.
  EXPECT_EQ(WordInstance(rule.PhraseWord).poolTag, -1);
  // A mark on the shared instance. It has to turn up in slot 0 of the phrase, replacing the 3 that
  // the verb carries there.
  WordInstance(rule.PhraseWord).semObject = 12;

  Fragment verb = Word({kVerb});
  verb.SourceWord = Instance(41, u"take");
  verb.SemSlots[0] = 3;
  Fragment n;
  n.Constituents[0] = Put(chart_, 0, 0, verb);
  ASSERT_TRUE(Unify(chart_, n, 3));
  // Both instances have id 41, but the phrase must refer to the rule's instance and not to the
  // verb's.
  EXPECT_EQ(n.SourceWord, rule.PhraseWord);
  EXPECT_EQ(n.SemSlots[0], 12);
  EXPECT_EQ(n.SemSlotCount, 1);

  // A collocation the store lacks still gets an instance, of weight -100.
  const PhraseEntry& missing = PhraseRules()[4];
  ASSERT_GE(missing.PhraseWord, 0);
  EXPECT_EQ(WordInstance(missing.PhraseWord).weight, kMissingCollocationWeight);
  // A rule without a "word" line has no phrase word, shown by -1.
  EXPECT_EQ(PhraseRules()[0].PhraseWord, -1);
}

// The relations of both children are joined, left before right, up to the fixed size of the array:
// 20 from the adjective and then 6 of the noun's 10.
TEST_F(UnifyTest, BuildCombinedCapsRelationsAndChargesForOtherLanguages) {
  Fragment adj = Word({kAdj}, -1);
  // The type tells where a relation came from: below 100 from the adjective, from 100 on from the
  // noun. Role 2 stays empty because this noun has no object to pass up, so none of them can be
  // scored and removed before the count is checked.
  for (int i = 0; i < 20; ++i) adj.Relations[static_cast<std::size_t>(i)] = {i, 1, 2, 0};
  adj.RelationCount = 20;
  Fragment noun = Word({kNoun}, -2, {}, kBg);
  for (int i = 0; i < 10; ++i) noun.Relations[static_cast<std::size_t>(i)] = {100 + i, 1, 2, 0};
  noun.RelationCount = 10;
  const FragmentRef a = Put(chart_, 0, 0, adj);
  const FragmentRef b = Put(chart_, 1, 0, noun);
  // Only rule 0 has an adjective on its left, so the front entry is its single step.
  const SimplePhraseEntry& step = CompiledRules().simple[CompiledRules().ByLeft(kAdj).front()];
  Fragment n;
  ASSERT_TRUE(BuildCombined(chart_, a, b, step, n));
  ASSERT_EQ(n.RelationCount, kFragmentRelations);
  EXPECT_EQ(n.Relations[19].type, 19);
  EXPECT_EQ(n.Relations[20].type, 100);
  EXPECT_EQ(n.Relations[25].type, 105);  // the rest, and the rule's own relation, are dropped
  EXPECT_EQ(n.LeftChild, a);
  EXPECT_EQ(n.RightChild, b);
  EXPECT_EQ(n.Constituents[0], a);
  EXPECT_EQ(n.Constituents[1], b);
  EXPECT_EQ(n.RuleIndex, 0);
  EXPECT_DOUBLE_EQ(n.Score, -1 - 2 + 0.5 - 1);  // the Bulgarian noun costs a point
}

// The rules are numbered 0 nbar, 1 np, 2 bulgarian, 3 of-only and 4 never. The loop also visits
// what it has appended itself, so the noun gives nbar and nbar then gives np in one call.
TEST(ApplyUnaryRules, ExpandsItsOwnResultsInLanguageAndWord) {
  Grammar grammar(
      "rule\tnbar\ten\n\tcomp\tnoun\n\tinherit\t1\tall\tsource\n\tset\tnbar\n"
      "rule\tnp\ten\n\tcomp\tnbar\n\tinherit\t1\tall\tsource\n\tset\tnp\n\tcomplete\n"
      "rule\tbulgarian\tbg\n\tcomp\tnoun\n\tset\tnp\n"
      "rule\tof-only\ten\n\tcomp\tnoun\tof_en\n\tset\ts\n"
      "slot\t0\thead\n"
      "rule\tnever\ten\n\tcomp\tnoun\n\trole\thead\t1\n\tfixed\t1\thead\n\tset\tprep\n");
  Chart chart;
  Fragment noun = Word({kNoun, kSg}, -1);
  // The last rule looks the noun up in its own list of texts. "house" is not among them, so that
  // rule fails although its category condition holds.
  noun.SourceWord = Instance(50, u"house", u"|home|");
  const FragmentRef first = Put(chart, 2, 0, noun);
  ApplyUnaryRules(chart, 2, 0, 0);
  FragmentEntries& cell = chart.Cell(2, 0);
  ASSERT_EQ(cell.Count, 3);
  const Fragment& nbar = chart.At(cell, 1);
  const Fragment& np = chart.At(cell, 2);
  EXPECT_EQ(nbar.Category, kNbar);
  EXPECT_EQ(nbar.RuleIndex, 0);
  EXPECT_EQ(nbar.LeftChild, first);
  EXPECT_EQ(nbar.RightChild, kNoFragment);
  EXPECT_EQ(nbar.Constituents[0], first);
  EXPECT_EQ(nbar.Complete, 0);
  EXPECT_EQ(np.Category, kNp);
  EXPECT_EQ(np.LeftChild, cell.Fragments[1]);
  EXPECT_EQ(np.Complete, 1);
  EXPECT_EQ(np.Start, 2);
  EXPECT_EQ(np.Span, 0);
  EXPECT_EQ(np.CellIndex, 2);
  EXPECT_TRUE(TestInSet(np.LeftSet, kSg));
  // Neither of the two rules has a bonus, so the noun's score passes through both unchanged.
  EXPECT_DOUBLE_EQ(np.Score, -1);

  // From fragment 3 on: a noun that is the required word gets the word's rule as well.
  Fragment of = Word({kNoun}, 0);
  of.SourceWord = Instance(40, u"of");
  Put(chart, 2, 0, of);
  // Starting at 3 keeps the earlier noun and its results from being expanded a second time, which
  // would add duplicates.
  ApplyUnaryRules(chart, 2, 0, 3);
  // Four before the call, then nbar, np and the phrase of the "of" rule.
  ASSERT_EQ(cell.Count, 4 + 3);
  EXPECT_EQ(BuiltBy(chart, cell, 3).size(), 1u);
  // One from each noun.
  EXPECT_EQ(BuiltBy(chart, cell, 0).size(), 2u);
  EXPECT_TRUE(BuiltBy(chart, cell, 2).empty());  // the Bulgarian rule
  EXPECT_TRUE(BuiltBy(chart, cell, 4).empty());  // its fixed expression does not hold
}

// The rule takes an np and yields an np, so each result feeds it again and nothing but the cap
// ends the loop. With complexity 2 that is 150 * 2 - 1 = 299 fragments, the starting word
// included.
TEST(ApplyUnaryRules, StopsBelowTheCellCap) {
  Grammar grammar("rule\tagain\ten\n\tcomp\tnp\n\tinherit\t1\tall\tsource\n");
  SetComplexity(2);
  ApplyComplexity();
  Chart chart;
  Put(chart, 0, 0, Word({kNp}));
  ApplyUnaryRules(chart, 0, 0, 0);
  EXPECT_EQ(chart.Cell(0, 0).Count, 150 * 2 - 1);
  // Complexity is a global setting and would carry over into later tests. The check above is an
  // EXPECT, so this is reached even when it fails.
  SetComplexity(kDefaultComplexity);
  ApplyComplexity();
}

// The source side comes from the adjective and the target side from the noun, so two different
// adjectives and two different nouns give four distinct phrases.
constexpr const char* kCombineGrammar =
    "rule\tadj-noun\ten\n"
    "\tcomp\tadj\n"
    "\tcomp\tnoun\n"
    "\tinherit\t1\tall\tsource\n"
    "\tinherit\t2\tall\ttarget\n"
    "\tset\tnp\n"
    "\tcomplete\n"
    "\tbonus\t5\n";

TEST(CombineFragments, IndexesTheSmallerSide) {
  Grammar grammar(kCombineGrammar);
  // One list node: only the first position pushed on the indexed side survives.
  struct Case {
    int adjectives, nouns;
    std::size_t built;
  };
  // The count shows which side was indexed. With 1 + 2 the lone adjective fits the single node and
  // meets both nouns, giving 2; indexing the nouns would lose one and give 1. The second case
  // mirrors this.
  const Case cases[] = {
      {1, 2, 2},  // the left side is indexed
      {2, 1, 2},  // the right side is indexed
      {2, 2, 2},  // right side, one of its two nouns lost
  };
  Chart chart;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.adjectives) + " + " + std::to_string(c.nouns));
    chart.ResetChart();
    // Shrinks the shared pool of list nodes. It stays that small until the rules are compiled
    // again further down.
    CompiledRules().lister.Resize(1);
    for (int i = 0; i < c.adjectives; ++i) Put(chart, 0, 0, Word({kAdj, i == 0 ? kSg : kPl}));
    for (int i = 0; i < c.nouns; ++i) Put(chart, 1, 0, Word({kNoun}, 0, {i == 0 ? kFem : kMasc}));
    // Spans count from 0 for a single token, so start 0 and span 1 name the cell over both words.
    CombineFragments(chart, chart.Cell(0, 0), chart.Cell(1, 0), 0, 1);
    EXPECT_EQ(chart.Cell(0, 1).Count, static_cast<int>(c.built));
    // The lists have to be unlinked after each call; a chain left over would offer the next pair
    // of cells positions from this one.
    for (const SimplePhraseEntry& s : CompiledRules().simple) EXPECT_EQ(s.Chain, -1);
  }
  // With the pool at its size every pair is built.
  CompileRules();
  chart.ResetChart();
  for (int i = 0; i < 2; ++i) Put(chart, 0, 0, Word({kAdj, i == 0 ? kSg : kPl}));
  for (int i = 0; i < 2; ++i) Put(chart, 1, 0, Word({kNoun}, 0, {i == 0 ? kFem : kMasc}));
  CombineFragments(chart, chart.Cell(0, 0), chart.Cell(1, 0), 0, 1);
  FragmentEntries& target = chart.Cell(0, 1);
  ASSERT_EQ(target.Count, 4);
  for (int i = 0; i < target.Count; ++i) {
    const Fragment& f = chart.At(target, i);
    EXPECT_EQ(f.Start, 0);
    EXPECT_EQ(f.Span, 1);
    EXPECT_EQ(f.Category, kNp);
    EXPECT_EQ(chart.Get(f.LeftChild).Start, 0);
    EXPECT_EQ(chart.Get(f.RightChild).Start, 1);
  }
}

// The children's scores add up to -3 and the bonus lifts that to 2; one child in the other
// language brings it down to 1. With both children Bulgarian the English rule does not apply at
// all.
TEST(CombineFragments, NeedsOneChildInTheRulesLanguage) {
  Grammar grammar(kCombineGrammar);
  struct Case {
    std::uint8_t adj, noun;
    bool built;
    double score;
  };
  const Case cases[] = {
      {kEn, kEn, true, -3 + 5},
      {kEn, kBg, true, -3 + 5 - 1},
      {kBg, kEn, true, -3 + 5 - 1},
      {kBg, kBg, false, 0},
  };
  Chart chart;
  for (const Case& c : cases) {
    chart.ResetChart();
    Put(chart, 0, 0, Word({kAdj}, -1, {}, c.adj));
    Put(chart, 1, 0, Word({kNoun}, -2, {}, c.noun));
    CombineFragments(chart, chart.Cell(0, 0), chart.Cell(1, 0), 0, 1);
    FragmentEntries& target = chart.Cell(0, 1);
    ASSERT_EQ(target.Count, c.built ? 1 : 0);
    if (c.built) {
      EXPECT_DOUBLE_EQ(chart.At(target, 0).Score, c.score);
    }
  }
}

TEST(CombineFragments, PrunesByTheTargetsWorstAndThePrefixThreshold) {
  Grammar grammar(kCombineGrammar);
  Chart chart;
  // A full target whose worst fragment scores 10: a pair that cannot promise more than that is
  // not built, although the rule's bonus would have lifted the result above it.
  struct Case {
    double adj, noun;
    bool full;
    bool built;
  };
  const Case cases[] = {
      {4, 4, true, false},       // 4 + 4 + 2 does not beat 10
      {4.5, 4, true, true},      // 10.5 does
      {-60, -50, false, false},  // 0 - 110 + 6 does not beat the threshold -100 of position 2
      {-40, -50, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adj);
    chart.ResetChart();
    FragmentEntries& target = chart.Cell(0, 1);
    if (c.full) {
      // Inserts one more than Capacity, so the cell is full when the pair is tried. The differing
      // slot keeps the fillers from being equal to one another.
      for (int i = 0; i <= target.Capacity; ++i) {
        Fragment filler = Word({kNp}, 10);
        filler.SemSlots[0] = i;
        chart.InsertFragment(target, filler);
      }
      ASSERT_EQ(target.WorstScore, 10);
    }
    // The last two cases depend on this value: -110 + 6 = -104 falls below it, while -90 + 6 = -84
    // stays above.
    ASSERT_EQ(chart.PrefixThreshold(2), -100);
    Put(chart, 0, 0, Word({kAdj}, c.adj));
    Put(chart, 1, 0, Word({kNoun}, c.noun));
    CombineFragments(chart, chart.Cell(0, 0), chart.Cell(1, 0), 0, 1);
    // Counts by rule because the fillers share the cell. The pair that passes scores 4.5 + 4 + 5 =
    // 13.5 and so earns a place in the full cell.
    EXPECT_EQ(BuiltBy(chart, target, 0).size(), c.built ? 1u : 0u);
  }
}

constexpr const char* kFourGrammar =
    "slot\t0\thead\n"
    "rule\tfour\ten\n"
    "\tcomp\tdet\n"
    "\tcomp\tadj\n"
    "\tcomp\tnoun\n"
    "\tcomp\tverb\n"
    "\trole\thead\t3\n"
    "\tinherit\t3\tall\tsource\n"
    "\tset\ts\n"
    "\tcomplete\n"
    "\tbonus\t1\n";

TEST(CombineFragments, AFourComponentRuleAppliesThroughItsThreeSteps) {
  Grammar grammar(kFourGrammar);
  Chart chart;
  const FragmentRef det = Put(chart, 0, 0, Word({kDet}, -1));
  const FragmentRef adj = Put(chart, 1, 0, Word({kAdj}, -2));
  const FragmentRef noun = Put(chart, 2, 0, Word({kNoun, kSg}, -3));
  const FragmentRef verb = Put(chart, 3, 0, Word({kVerb}, -4));
  // These categories are created at compile time, so they are read from the steps instead of being
  // written as numbers.
  const std::int32_t sub1 = CompiledRules().simple[0].FixedCategory;
  const std::int32_t sub2 = CompiledRules().simple[1].FixedCategory;

  // Neither the rule nor a later step starts anywhere but at its first two components.
  CombineFragments(chart, chart.Cell(1, 0), chart.Cell(2, 0), 1, 1);
  CombineFragments(chart, chart.Cell(2, 0), chart.Cell(3, 0), 2, 1);
  EXPECT_EQ(chart.Cell(1, 1).Count + chart.Cell(2, 1).Count, 0);

  CombineFragments(chart, chart.Cell(0, 0), chart.Cell(1, 0), 0, 1);
  ASSERT_EQ(chart.Cell(0, 1).Count, 1);
  const Fragment& first = chart.At(chart.Cell(0, 1), 0);
  EXPECT_EQ(first.Category, sub1);
  AttributeSet only;
  SetInSet(only, sub1);
  // The sub-phrase carries its generated category and nothing from the determiner or adjective.
  // That keeps other rules from taking it for a finished phrase; roles, inheritance and bonus wait
  // for the last step.
  EXPECT_EQ(first.LeftSet, only);
  EXPECT_EQ(first.Unified, 0);
  EXPECT_EQ(first.Complete, 0);
  EXPECT_EQ(first.Constituents[0], det);
  EXPECT_EQ(first.Constituents[1], adj);

  // The left cell is the one just filled. The calls have to go in this order, since each step
  // looks for the category that the previous one created.
  CombineFragments(chart, chart.Cell(0, 1), chart.Cell(2, 0), 0, 2);
  ASSERT_EQ(chart.Cell(0, 2).Count, 1);
  const Fragment& second = chart.At(chart.Cell(0, 2), 0);
  EXPECT_EQ(second.Category, sub2);
  EXPECT_EQ(second.Complete, 0);
  EXPECT_EQ(second.Constituents[2], noun);

  CombineFragments(chart, chart.Cell(0, 2), chart.Cell(3, 0), 0, 3);
  ASSERT_EQ(chart.Cell(0, 3).Count, 1);
  const Fragment& s = chart.At(chart.Cell(0, 3), 0);
  EXPECT_EQ(s.Category, kS);
  EXPECT_EQ(s.Unified, 1);
  EXPECT_EQ(s.Complete, 1);
  EXPECT_EQ(s.Roles[0], noun);
  EXPECT_TRUE(TestInSet(s.LeftSet, kSg));
  // The list is flat: it holds the four words themselves, not the sub-phrases, which is what lets
  // component numbers in the rule point at the right word.
  EXPECT_EQ((std::vector<FragmentRef>(s.Constituents.begin(), s.Constituents.begin() + 5)),
            (std::vector<FragmentRef>{det, adj, noun, verb, kNoFragment}));
  // The bonus counts once, at the closing step: -10 + 1 = -9.
  EXPECT_DOUBLE_EQ(s.Score, -1 - 2 - 3 - 4 + 1);
}

// The word test belongs to the first step alone. The sub-phrase has no source word, so repeating
// the test in the second step would block the rule.
TEST(CombineFragments, ARequiredFirstWordDoesNotStopTheChain) {
  Grammar grammar(
      "rule\tof-the-noun\ten\n\tcomp\tprep\tof_"
      "en\n\tcomp\tdet\n\tcomp\tnoun\n\tset\tnp\n\tcomplete\n");
  Chart chart;
  Fragment of = Word({kPrep});
  of.SourceWord = Instance(40, u"of");
  Put(chart, 0, 0, of);
  Put(chart, 0, 0, Word({kPrep}));  // another preposition: not the word the rule needs
  Put(chart, 1, 0, Word({kDet}));
  Put(chart, 2, 0, Word({kNoun}));
  CombineFragments(chart, chart.Cell(0, 0), chart.Cell(1, 0), 0, 1);
  ASSERT_EQ(chart.Cell(0, 1).Count, 1);
  CombineFragments(chart, chart.Cell(0, 1), chart.Cell(2, 0), 0, 2);
  ASSERT_EQ(chart.Cell(0, 2).Count, 1);
  EXPECT_EQ(chart.At(chart.Cell(0, 2), 0).Category, kNp);
}

// The rules as the chart drives them, from right to left over four tokens.
TEST(PhraseRulesInTheChart, TheBestPathTakesTheFourComponentPhrase) {
  Grammar grammar(kFourGrammar);
  const std::vector<Fragment> tokens = {Word({kDet}, -1), Word({kAdj}, -2), Word({kNoun}, -3),
                                        Word({kVerb}, -4)};
  ChartParts parts;
  // Offers a fragment for single tokens only, where start and end coincide; longer stretches have
  // to come from the rules. The tokens are captured by reference and must outlive the chart.
  parts.lexicalFragments = [&tokens](int s, int a, const SourcePhrase&,
                                     std::vector<Fragment>& list) {
    if (s == a) list.push_back(tokens[static_cast<std::size_t>(s)]);
  };
  parts.applyUnaryRules = ApplyUnaryRules;
  parts.combineFragments = CombineFragments;
  Chart chart(parts);
  for (int a = 0; a < 4; ++a) chart.ChartStep(a);
  // Position 4 lies behind the last token, so its entry describes the final fragment of the best
  // path. Start 0 and span 3 mean that this one fragment covers the whole sentence.
  const PathEntry end = chart.BackPointer(4);
  EXPECT_EQ(end.start, 0);
  EXPECT_EQ(end.span, 3);
  const Fragment& s = chart.At(chart.Cell(0, 3), end.cellIndex);
  EXPECT_EQ(s.Category, kS);
  // The phrase itself scores -9, and the path adds a further -2, which makes -11.
  EXPECT_DOUBLE_EQ(chart.PathScore(4), -1 - 2 - 3 - 4 + 1 - 2);
}

}  // namespace
}  // namespace lexmira
