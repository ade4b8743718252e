// SPDX-License-Identifier: GPL-3.0-or-later
// The lexical stage remembered must leave everything as the stage itself would: the fragments,
// the word instances they name (indices, records, positions) and the semantic objects, whether a
// span is met for the first time or again, at another position, after other instances came and
// went, and towards either language. A change of the stores empties it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/inflexions.h"
#include "database/sem_objects.h"
#include "database/store_generation.h"
#include "engine/engine_state.h"
#include "engine/lexical_cache.h"
#include "engine/lexical_fragments.h"
#include "engine/word_instances.h"
#include "engine/word_meanings.h"
#include "tests/support/loaded_data_set.h"

namespace lexmira {
namespace {

// What a stage left: its fragments, and of each instance they name the record it holds.
struct Outcome {
  std::vector<Fragment> fragments;
  std::vector<Collocation> sources, translations;
  std::int32_t used = 0;
};

void ExpectSameCollocation(const Collocation& a, const Collocation& b, const std::string& where) {
  EXPECT_EQ(a.text, b.text) << where;
  EXPECT_EQ(a.id, b.id) << where;
  EXPECT_EQ(a.kind, b.kind) << where;
  EXPECT_EQ(a.attributes, b.attributes) << where;
  EXPECT_EQ(a.wordIds, b.wordIds) << where;
  EXPECT_EQ(a.weight, b.weight) << where;
  EXPECT_EQ(a.poolTag, b.poolTag) << where;
  EXPECT_EQ(a.semObject, b.semObject) << where;
}

void ExpectSameOutcome(const Outcome& a, const Outcome& b, const std::string& where) {
  EXPECT_EQ(a.used, b.used) << where;
  ASSERT_EQ(a.fragments.size(), b.fragments.size()) << where;
  for (std::size_t i = 0; i < a.fragments.size(); ++i) {
    const Fragment& x = a.fragments[i];
    const Fragment& y = b.fragments[i];
    const std::string at = where + " fragment " + std::to_string(i);
    EXPECT_EQ(x.SourceWord, y.SourceWord) << at;
    EXPECT_EQ(x.Translation, y.Translation) << at;
    EXPECT_EQ(x.SemSlots, y.SemSlots) << at;
    EXPECT_EQ(x.SemSlotCount, y.SemSlotCount) << at;
    EXPECT_EQ(x.Category, y.Category) << at;
    EXPECT_TRUE(x.LeftSet == y.LeftSet) << at;
    EXPECT_TRUE(x.RightSet == y.RightSet) << at;
    EXPECT_EQ(x.Score, y.Score) << at;
    EXPECT_EQ(x.Complete, y.Complete) << at;
    EXPECT_EQ(x.Language, y.Language) << at;
    EXPECT_EQ(x.Unified, y.Unified) << at;
    EXPECT_EQ(x.RuleIndex, y.RuleIndex) << at;
    ExpectSameCollocation(a.sources[i], b.sources[i], at + " source");
    ExpectSameCollocation(a.translations[i], b.translations[i], at + " translation");
  }
}

class LexicalCacheTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    data_ = new testing::LoadedDataSet(std::string(LEXMIRA_TEST_DATA_DIR) + "/lexical");
  }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  void SetUp() override {
    TargetLanguage = kBulgarian;
    ClearLexicalCache();
  }

  static SourcePhrase Window(const std::vector<std::u16string>& tokens) {
    SourcePhrase window;
    for (const std::u16string& t : tokens) AddTokenEntry(t, u"", window);
    return window;
  }

  // Empty pools with a few instances made and released first, so that new ones take freed
  // indices out of order.
  static void FreshPools() {
    WordInstances().Reset();
    InitSemObjectCache();
    Collocation filler;
    filler.text = u"filler";
    std::vector<std::int32_t> made;
    for (int i = 0; i < 4; ++i) made.push_back(NewWordInstance(filler, 90));
    ReleaseWordInstance(made[2]);
    ReleaseWordInstance(made[0]);
  }

  template <typename Stage>
  static Outcome Run(Stage stage, const SourcePhrase& window, int s, int a) {
    Outcome out;
    stage(s, a, window, out.fragments);
    for (const Fragment& f : out.fragments) {
      out.sources.push_back(f.SourceWord >= 0 ? WordInstance(f.SourceWord) : Collocation{});
      out.translations.push_back(f.Translation >= 0 ? WordInstance(f.Translation) : Collocation{});
    }
    out.used = WordInstances().Used();
    return out;
  }

  static void Plain(int s, int a, const SourcePhrase& window, std::vector<Fragment>& list) {
    BuildLexicalFragments(s, a, window, list);
    AssignTranslations(list);
  }

  static testing::LoadedDataSet* data_;
};

testing::LoadedDataSet* LexicalCacheTest::data_ = nullptr;

TEST_F(LexicalCacheTest, FirstAndRepeatedSpansComeOutAsTheStageMakesThem) {
  struct Case {
    std::vector<std::u16string> tokens;
    int s, a;
  };
  // Single words with several translations, by meaning and by explicit list, expressions, a
  // word of two readings, a hyphenated form, a number, an unknown word and a span of nothing.
  const std::vector<Case> cases = {
      {{u"bank"}, 0, 0},
      {{u"the", u"house"}, 1, 1},
      {{u"house", u"party"}, 0, 1},
      {{u"house", u"arrest"}, 0, 1},
      {{u"look", u"after", u"houses"}, 0, 1},
      {{u"look", u"after", u"houses"}, 0, 2},
      {{u"e", u"-", u"mail"}, 0, 2},
      {{u"12"}, 0, 0},
      {{u"zzq"}, 0, 0},
      {{u"bank", u"party", u"arrest"}, 0, 2},
  };
  for (const std::int32_t target : {kBulgarian, kEnglish}) {
    TargetLanguage = target;
    for (const Case& c : cases) {
      const SourcePhrase window = Window(c.tokens);
      // The same tokens further into a window: the remembered span comes back at another start.
      std::vector<std::u16string> later = {u"bank", u"look"};
      later.insert(later.end(), c.tokens.begin(), c.tokens.end());
      const SourcePhrase shifted = Window(later);
      const std::string where = WideToUtf8(c.tokens[0]) + " " + std::to_string(c.s) + ".." +
                                std::to_string(c.a) + " to " + std::to_string(target);

      FreshPools();
      const Outcome expected = Run(Plain, window, c.s, c.a);
      FreshPools();
      const Outcome expectedLater = Run(Plain, shifted, c.s + 2, c.a + 2);

      const LexicalCacheCounts before = LexicalCacheState();
      FreshPools();
      ExpectSameOutcome(Run(CachedLexicalStage, window, c.s, c.a), expected, where + " first");
      FreshPools();
      ExpectSameOutcome(Run(CachedLexicalStage, window, c.s, c.a), expected, where + " again");
      FreshPools();
      ExpectSameOutcome(Run(CachedLexicalStage, shifted, c.s + 2, c.a + 2), expectedLater,
                        where + " later");
      const LexicalCacheCounts after = LexicalCacheState();
      EXPECT_EQ(after.misses - before.misses, 1) << where;
      EXPECT_EQ(after.hits - before.hits, 2) << where;

      // A window made by hand carries no numbers for its tokens: found by their readings.
      SourcePhrase unnumbered = window;
      for (WordEntryArr& token : unnumbered) token.ReadingsKey = 0;
      for (int round = 0; round < 2; ++round) {
        FreshPools();
        ExpectSameOutcome(Run(CachedLexicalStage, unnumbered, c.s, c.a), expected,
                          where + " unnumbered " + std::to_string(round));
      }
    }
  }
}

TEST_F(LexicalCacheTest, ReplaysShareTheSemanticObjectsAsTheStageDoes) {
  // Two spans in a row in one pool, as the chart charts them: the second finds the semantic
  // object the first made, and the order of the instances runs on.
  const SourcePhrase window = Window({u"house", u"house", u"party"});
  FreshPools();
  const Outcome first = Run(Plain, window, 0, 0);
  const Outcome second = Run(Plain, window, 1, 2);
  const Outcome third = Run(Plain, window, 1, 1);
  ASSERT_FALSE(first.fragments.empty());
  ASSERT_GE(first.sources[0].semObject, 0);
  for (int round = 0; round < 2; ++round) {  // the first round fills the cache, the second replays
    FreshPools();
    const std::string where = "round " + std::to_string(round);
    ExpectSameOutcome(Run(CachedLexicalStage, window, 0, 0), first, where);
    ExpectSameOutcome(Run(CachedLexicalStage, window, 1, 2), second, where);
    ExpectSameOutcome(Run(CachedLexicalStage, window, 1, 1), third, where);
    EXPECT_EQ(SemObjectAt(first.sources[0].semObject).ancestors.front(), first.sources[0].glid);
  }
  EXPECT_EQ(LexicalCacheState().hits, 4);  // house at 1 is house at 0 again
}

TEST_F(LexicalCacheTest, TheContextPassSeesTheInstancesTheStageWouldMake) {
  // What the context pass reads (instances, their context ids and semantic objects), and the pool
  // after it has released them: the indices the next instances take.
  struct Seen {
    std::vector<std::int32_t> instances, contextIds, semObjects, next;
  };
  auto release = [](Seen& seen, const std::vector<ContextPiece>& pieces) {
    for (const ContextPiece& p : pieces) {
      seen.instances.insert(seen.instances.end(), {p.translation, p.source});
      seen.contextIds.push_back(p.translation >= 0 ? WordInstance(p.translation).contextId : 0);
      seen.semObjects.push_back(p.source >= 0 ? WordInstance(p.source).semObject : -2);
    }
    for (const ContextPiece& p : pieces) {
      if (p.translation >= 0) ReleaseWordInstance(p.translation);
      if (p.source >= 0) ReleaseWordInstance(p.source);
    }
    for (int i = 0; i < 3; ++i) seen.next.push_back(NewWordInstance(Collocation{}, 5));
  };
  const SourcePhrase window = Window({u"look", u"after", u"house", u"party", u"bank"});
  for (const auto& [s, a] : std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {2, 3}, {4, 4}, {1, 4}}) {
    FreshPools();
    std::vector<Fragment> list;
    Plain(s, a, window, list);
    std::vector<ContextPiece> pieces;
    for (const Fragment& f : list) pieces.push_back({f.Translation, f.SourceWord});
    Seen expected;
    release(expected, pieces);
    for (int round = 0; round < 2; ++round) {  // the first round fills the cache, the second replays
      FreshPools();
      CachedLexicalContext(s, a, window, pieces);
      Seen seen;
      release(seen, pieces);
      const std::string where = std::to_string(s) + ".." + std::to_string(a) + " round " + std::to_string(round);
      EXPECT_EQ(seen.instances, expected.instances) << where;
      EXPECT_EQ(seen.contextIds, expected.contextIds) << where;
      EXPECT_EQ(seen.semObjects, expected.semObjects) << where;
      EXPECT_EQ(seen.next, expected.next) << where;
    }
  }
  EXPECT_EQ(LexicalCacheState().hits, 5);
}

TEST_F(LexicalCacheTest, AChangeOfTheStoresEmptiesIt) {
  const SourcePhrase window = Window({u"house", u"party"});
  FreshPools();
  std::vector<Fragment> list;
  CachedLexicalStage(0, 1, window, list);
  ASSERT_EQ(LexicalCacheState().spans, 1);
  NoteStoreChange();  // as every load of a store does
  CachedLexicalStage(0, 1, window, list);
  EXPECT_EQ(LexicalCacheState().spans, 1);
  EXPECT_EQ(LexicalCacheState().misses, 2);
  EXPECT_EQ(LexicalCacheState().hits, 0);
}

TEST_F(LexicalCacheTest, PastItsBoundsItStartsAfreshWithNewTokenNumbers) {
  SetLexicalCacheLimits({.spans = 3});
  // Numbered 1 to 4; the fourth span meets the bound, and everything is forgotten.
  const SourcePhrase before = Window({u"12", u"zzq", u"look", u"bank"});
  for (int p = 0; p < 4; ++p) {
    FreshPools();
    std::vector<Fragment> list;
    CachedLexicalStage(p, p, before, list);
  }
  EXPECT_EQ(LexicalCacheState().spans, 0);
  // Numbered 1 to 4 again: "house" has the number "bank" had, and must not find its span.
  const SourcePhrase after = Window({u"e", u"mail", u"after", u"house"});
  for (int p = 0; p < 4; ++p) {
    FreshPools();
    const Outcome expected = Run(Plain, after, p, p);
    FreshPools();
    ExpectSameOutcome(Run(CachedLexicalStage, after, p, p), expected, "token " + std::to_string(p));
  }
  // The tokens of the first window, numbered in the epoch that ended, are found by their readings.
  FreshPools();
  const Outcome expected = Run(Plain, before, 3, 3);
  FreshPools();
  ExpectSameOutcome(Run(CachedLexicalStage, before, 3, 3), expected, "bank");
  SetLexicalCacheLimits({});
}

TEST_F(LexicalCacheTest, TokenReadingsAreRememberedUntilTheStoresChange) {
  auto expectSame = [](const WordEntryArr& a, const WordEntryArr& b, const std::string& where) {
    EXPECT_EQ(a.Word, b.Word) << where;
    ASSERT_EQ(a.Meanings.size(), b.Meanings.size()) << where;
    for (std::size_t i = 0; i < a.Meanings.size(); ++i) {
      EXPECT_EQ(a.Meanings[i].Id, b.Meanings[i].Id) << where;
      EXPECT_EQ(a.Meanings[i].Lemma, b.Meanings[i].Lemma) << where;
      EXPECT_EQ(a.Meanings[i].Category, b.Meanings[i].Category) << where;
      EXPECT_EQ(a.Meanings[i].WordClass, b.Meanings[i].WordClass) << where;
      EXPECT_EQ(a.Meanings[i].Attributes, b.Meanings[i].Attributes) << where;
    }
  };
  for (int round = 0; round < 2; ++round) {
    for (const std::u16string token : {u"houses", u"House", u"HOUSE", u"look", u"12", u"zzq"}) {
      expectSame(TokenMeanings(token), GetWordMeanings(token), WideToUtf8(token));
    }
  }
  // The plural's inflexion made to mean the singular: the remembered reading goes with it.
  const std::vector<InflexionDetail> original = InflexionDetails();
  ASSERT_EQ(TokenMeanings(u"houses").Meanings.at(0).Attributes, (WordArray{1, 12}));
  std::vector<InflexionDetail> changed = original;
  for (InflexionDetail& d : changed) {
    for (std::uint16_t& v : d.values) {
      if (v == 12) v = 11;
    }
  }
  SetInflexionDetails(changed);
  EXPECT_EQ(TokenMeanings(u"houses").Meanings.at(0).Attributes, (WordArray{1, 11}));
  SetInflexionDetails(original);
  EXPECT_EQ(TokenMeanings(u"houses").Meanings.at(0).Attributes, (WordArray{1, 12}));
}

}  // namespace
}  // namespace lexmira
