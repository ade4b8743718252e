// SPDX-License-Identifier: GPL-3.0-or-later
// Analysis walks the stem list one unit at a time with look-up aids built at load (a block per
// first unit, the next units of every stem packed together, the set of units the store knows).
// It must find exactly what one search of the whole list per split of the form finds, which is
// what the reference below does over the same loaded store.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "database/record_layout.h"
#include "database/word_store.h"
#include "base/encoding.h"
#include "tests/words/word_fixture.h"

namespace lexmira {
namespace {

const InflexionGroup* GroupByScan(std::int32_t id) {
  for (const InflexionGroup& g : Words().Groups()) {
    if (static_cast<std::uint32_t>(g.id) == static_cast<std::uint32_t>(id)) return &g;
  }
  return nullptr;
}

// Every split of the form, one equal-range search of the stem list each.
InflArray ReferenceAnalysis(const std::u16string& form) {
  const WordStore& store = Words();
  const MyStrList& stems = store.Stems();
  const std::u16string w = LowerCaseWord(form);
  InflArray out;
  auto add = [&out](std::u16string f, std::int32_t inflexion, std::int32_t group,
                    const WordRecord& r) {
    if (out.size() < kMaxInflexionCandidates) {
      out.push_back({std::move(f), r.category, inflexion, group, r.wordClass, r.wordId});
    }
  };
  auto wordOf = [&](std::size_t s) -> const WordRecord& {
    return store.Table().at(static_cast<std::size_t>(stems.Object(s)));
  };
  std::size_t stemless = 0;
  while (stemless < stems.Count() && stems.String(stemless).empty()) ++stemless;

  const auto [formsFirst, formsLast] = store.StemlessForms().EqualRange(w);
  for (std::size_t k = formsFirst; k < formsLast; ++k) {
    const StemlessForm& f =
        store.StemlessTable().at(static_cast<std::size_t>(store.StemlessForms().Object(k)));
    for (std::size_t s = 0; s < stemless; ++s) {
      if (wordOf(s).inflexionGroup == f.group) add(w, f.inflexion, f.group, wordOf(s));
    }
  }
  for (std::size_t i = 1; i <= w.size(); ++i) {
    const std::u16string prefix = w.substr(0, i);
    const std::u16string suffix = w.substr(i);
    const auto [first, last] = stems.EqualRange(prefix);
    for (std::size_t s = first; s < last; ++s) {
      const WordRecord& r = wordOf(s);
      if (const InflexionGroup* g = GroupByScan(r.inflexionGroup)) {
        if (g->baseEnding == suffix) add(w, -1, r.inflexionGroup, r);
        for (const GroupEnding& e : g->endings) {
          if (e.ending == suffix) add(prefix + g->baseEnding, e.inflexion, r.inflexionGroup, r);
        }
      }
      const bool inflects =
          r.inflexionGroup != kNoInflexionGroup && r.inflexionGroup != kNoInflexionGroupAlt;
      if (!inflects && suffix.empty()) add(w, -1, -1, r);
    }
  }
  return out;
}

std::vector<std::string> Render(const InflArray& candidates) {
  std::vector<std::string> out;
  for (const InflexionData& d : candidates) {
    out.push_back(WideToUtf8(d.form) + " " + std::to_string(d.wordId) + " " +
                  std::to_string(d.inflexion) + " g" + std::to_string(d.group) + " c" +
                  std::to_string(d.category) + " w" + std::to_string(d.wordClass));
  }
  return out;
}

class StemWalkTest : public ::testing::Test {
 protected:
  StemWalkTest() : words_(testing::FixtureDir("stems")) {}
  void SetUp() override { words_.WriteAndLoad(); }

  // Every stem with every ending of the store, cut short, run on, in capitals, with a unit no
  // stem has and with a space: the forms that end the walk at each of its steps.
  static std::set<std::u16string> Forms() {
    std::vector<std::u16string> endings = {u""};
    for (const InflexionGroup& g : Words().Groups()) {
      endings.push_back(g.baseEnding);
      for (const GroupEnding& e : g.endings) endings.push_back(e.ending);
    }
    std::set<std::u16string> forms;
    const MyStrList& stems = Words().Stems();
    for (std::size_t i = 0; i < stems.Count(); ++i) {
      const std::u16string& stem = stems.String(i);
      for (const std::u16string& ending : endings) {
        const std::u16string form = stem + ending;
        if (form.empty()) continue;
        forms.insert(form);
        forms.insert(form.substr(0, form.size() - 1));
        forms.insert(form + u"x");
        forms.insert(form + u"q");  // "q" occurs in no stem and no ending
        forms.insert(form + u" " + form);
        forms.insert(UpperCaseAscii(form));
      }
    }
    forms.erase(u"");
    return forms;
  }
  static std::u16string UpperCaseAscii(std::u16string s) {
    for (char16_t& c : s) {
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return s;
  }

  testing::CompiledWords words_;
};

TEST_F(StemWalkTest, FindsWhatASearchPerSplitFinds) {
  const std::set<std::u16string> forms = Forms();
  ASSERT_GT(forms.size(), 500u);
  std::size_t analysed = 0;
  for (const std::u16string& form : forms) {
    const InflArray expected = ReferenceAnalysis(form);
    EXPECT_EQ(Render(GetInflexionData(form)), Render(expected)) << WideToUtf8(form);
    if (!expected.empty()) ++analysed;
  }
  // The forms reach candidates through every kind of step, not only dead ends.
  EXPECT_GT(analysed, 50u);
  // A few by hand: the verb abcd+es beside the nouns abcd and abcdef, and the highest unit.
  EXPECT_EQ(Render(GetInflexionData(u"abcdes")), std::vector<std::string>{"abcde 5 1 g2 c3 w2"});
  EXPECT_EQ(Render(GetInflexionData(u"ab\uFFFFs")),
            std::vector<std::string>{"ab\xEF\xBF\xBF 18 0 g1 c1 w1"});
  EXPECT_TRUE(GetInflexionData(u"abq").empty());
  EXPECT_TRUE(GetInflexionData(u"bat bats").empty());
}

TEST_F(StemWalkTest, AStoreLoadedInPartsStillFindsEveryForm) {
  // Groups loaded again after the words: the look-up aids are built from the stores as they now
  // stand, so the analysis stays that of the reference.
  LoadInflexionGroups(words_.programDir.dir());
  for (const char16_t* form : {u"houses", u"housing", u"babies", u"went", u"abd", u"한국s"}) {
    EXPECT_EQ(Render(GetInflexionData(form)), Render(ReferenceAnalysis(form))) << WideToUtf8(form);
    EXPECT_FALSE(GetInflexionData(form).empty()) << WideToUtf8(form);
  }
}

TEST_F(StemWalkTest, GroupsAreFoundByIdWithTheFirstOfTwoWinning) {
  struct Group {
    std::int32_t id;
    const char16_t* baseEnding;
  };
  const Group groups[] = {{7, u"first"},     {7, u"second"},  {70000, u"wide"},
                          {-5, u"negative"}, {65535, u"top"}, {0, u"zero"}};
  std::string records;
  for (const Group& g : groups)
    WriteRecord(records, InflexionGroupRecord{g.id, EncodeHexEnding(g.baseEnding)});
  words_.set.SetContent("Data/INFLGR.DAT", records);
  words_.WriteAndLoad();

  const std::pair<std::int32_t, const char16_t*> cases[] = {
      {7, u"first"}, {70000, u"wide"}, {-5, u"negative"}, {65535, u"top"},
      {0, u"zero"},  {8, nullptr},     {65536, nullptr},  {-6, nullptr}};
  for (const auto& [id, baseEnding] : cases) {
    const InflexionGroup* g = FindGroup(id);
    if (baseEnding == nullptr) {
      EXPECT_EQ(g, nullptr) << id;
    } else {
      ASSERT_NE(g, nullptr) << id;
      EXPECT_EQ(g->baseEnding, baseEnding) << id;
    }
  }
}

}  // namespace
}  // namespace lexmira
