// SPDX-License-Identifier: GPL-3.0-or-later
// The word store loaded from the fixture data set: analysis, base forms, and the files as the
// loader meets them (other encodings, damage, groups out of order).

#include "database/word_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "database/record_layout.h"
#include "base/encoding.h"
#include "tests/words/word_fixture.h"
#include "tools/datac/compiler.h"

namespace lexmira {
namespace {

// Inflexion ids of the fixture in record order, for readable expectations.
const char* const kInflexionNames[] = {"en_pl",      "en_3sg",     "en_past",   "en_pp",
                                       "en_ing",     "bg_def_sg",  "bg_pl",     "bg_def_pl",
                                       "bg_pres2sg", "bg_pres3sg", "bg_aor1sg", "bg_aor3sg"};

// "form wordId inflexion group" per candidate; the base form is "base".
std::vector<std::string> Render(const InflArray& candidates) {
  std::vector<std::string> out;
  for (const InflexionData& d : candidates) {
    std::string inflexion = d.inflexion == -1 ? "base" : std::to_string(d.inflexion);
    if (d.inflexion >= 0 && d.inflexion < 12) inflexion = kInflexionNames[d.inflexion];
    out.push_back(WideToUtf8(d.form) + " " + std::to_string(d.wordId) + " " + inflexion + " g" +
                  std::to_string(d.group));
  }
  return out;
}

class WordStoreTest : public ::testing::Test {
 protected:
  WordStoreTest() : words_(testing::FixtureDir("basic")) {}
  void SetUp() override { words_.WriteAndLoad(); }
  testing::CompiledWords words_;
};

TEST_F(WordStoreTest, AnalysesEveryFormOfTheFixture) {
  using Expected = std::vector<std::string>;
  struct Case {
    std::u16string form;
    Expected expected;
  };
  const Case cases[] = {
      // The verb's stem "hous" splits first, then the noun's "house".
      {u"houses", {"house 11 en_3sg g2", "house 10 en_pl g1"}},
      // A form equal to a stem whose base ending is empty is a base form at the last split.
      {u"House", {"house 11 base g2", "house 10 base g1"}},
      {u"HOUSING", {"house 11 en_ing g2"}},
      // One ending realising two inflexions gives two candidates.
      {u"housed", {"house 11 en_past g2", "house 11 en_pp g2"}},
      {u"cats", {"cat 1 en_pl g1"}},
      {u"къща", {"къща 900 base g5"}},
      {u"КЪЩАТА", {"къща 900 bg_def_sg g5"}},
      {u"къщи", {"къща 900 bg_pl g5"}},
      {u"Къщите", {"къща 900 bg_def_pl g5"}},
      // Two words with one stem and group: once each, the later line first.
      {u"косите", {"коса 902 bg_def_pl g5", "коса 901 bg_def_pl g5"}},
      {u"бих", {"бия 910 bg_aor1sg g6"}},
      // The whole form as the stem, with the group's empty ending.
      {u"би", {"бия 910 bg_aor3sg g6"}},
      {u"бия", {"бия 910 base g6"}},
      // Stemless words through the empty prefix: the form is the matched form itself.
      {u"went", {"went 20 en_past g3"}},
      {u"Gone", {"gone 20 en_pp g3"}},
      {u"go", {"go 20 base g3"}},
      // Two stemless words of one group list each form twice, and each occurrence matches both.
      {u"is", {"is 31 en_3sg g4", "is 30 en_3sg g4", "is 31 en_3sg g4", "is 30 en_3sg g4"}},
      // A word without a group: only its exact stem, with group -1.
      {u"and", {"and 2 base g-1"}},
      {u"AND", {"and 2 base g-1"}},
      {u"ands", {}},
      {u"an", {}},
      // Э is not folded, Х is.
      {u"эх", {"эх 40 base g-1"}},
      {u"ЭХ", {}},
      {u"", {}},
      {u"xyz", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Render(GetInflexionData(c.form)), c.expected) << WideToUtf8(c.form);
}

TEST_F(WordStoreTest, CandidatesCarryTheWordsFields) {
  const InflArray found = GetInflexionData(u"houses");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].category, words_.Values("verb")[0]);
  EXPECT_EQ(found[0].wordClass, 2);
  EXPECT_EQ(found[1].category, words_.Values("noun")[0]);
  EXPECT_EQ(found[1].wordClass, 1);
  const InflArray conj = GetInflexionData(u"and");
  ASSERT_EQ(conj.size(), 1u);
  EXPECT_EQ(conj[0].category, words_.Values("conj")[0]);
  EXPECT_EQ(conj[0].wordClass, 0);
}

TEST_F(WordStoreTest, BaseFormsAndRecords) {
  struct Case {
    std::int32_t wordId;
    std::u16string form;
    std::int32_t group;
    std::int32_t wordClass;
  };
  const Case cases[] = {
      {10, u"house", 1, 1}, {11, u"house", 2, 2},
      {900, u"къща", 5, 3}, {20, u"go", 3, 2},  // stemless: the base ending alone
      {2, u"and", 0, 0},                        // group 0: the bare stem
      {910, u"бия", 6, 4},
  };
  for (const Case& c : cases) {
    const InflexionData d = GetBaseForm(c.wordId);
    EXPECT_EQ(d.form, c.form) << c.wordId;
    EXPECT_EQ(d.group, c.group) << c.wordId;
    EXPECT_EQ(d.wordClass, c.wordClass) << c.wordId;
    EXPECT_EQ(d.wordId, c.wordId);
    EXPECT_EQ(d.inflexion, 0) << c.wordId;  // 0, not -1
    EXPECT_GE(FindWordRecord(c.wordId), 0);
  }
  const InflexionData missing = GetBaseForm(12345);
  EXPECT_EQ(missing.form, u"--");
  EXPECT_EQ(missing.category, 531);
  EXPECT_EQ(FindWordRecord(12345), -1);
  EXPECT_EQ(FindWordRecord(0), -1);

  // The table is in ascending id order whatever order the source had.
  const std::vector<WordRecord>& table = Words().Table();
  EXPECT_TRUE(
      std::is_sorted(table.begin(), table.end(),
                     [](const WordRecord& a, const WordRecord& b) { return a.wordId < b.wordId; }));
  ASSERT_NE(FindGroup(5), nullptr);
  EXPECT_EQ(FindGroup(5)->baseEnding, u"а");
  EXPECT_EQ(FindGroup(5)->endings.size(), 3u);
  EXPECT_EQ(FindGroup(0), nullptr);
  EXPECT_EQ(FindGroup(7), nullptr);
  EXPECT_EQ(FindGroup(-1), nullptr);
}

TEST_F(WordStoreTest, StemlessIndexHoldsEachStemlessWordsForms) {
  // go (5 forms) and the two be (4 each); the empty stems sort first in the stem list.
  EXPECT_EQ(Words().StemlessTable().size(), 13u);
  EXPECT_EQ(Words().StemlessForms().Count(), 13u);
  EXPECT_TRUE(Words().Stems().String(0).empty());
  EXPECT_TRUE(Words().Stems().String(2).empty());
  EXPECT_FALSE(Words().Stems().String(3).empty());
}

// The analyses that must not change when the same stems come in another encoding.
std::vector<std::vector<std::string>> Reference() {
  std::vector<std::vector<std::string>> out;
  for (const char16_t* form :
       {u"houses", u"къщите", u"косите", u"went", u"is", u"and", u"эх", u"би"}) {
    out.push_back(Render(GetInflexionData(form)));
  }
  return out;
}

TEST_F(WordStoreTest, ReadsStemTextInEveryEncoding) {
  const auto reference = Reference();
  ASSERT_EQ(reference[1], std::vector<std::string>{"къща 900 bg_def_pl g5"});
  // The stems as the list holds them; any order of lines loads to the same list.
  std::u16string lines;
  const MyStrList& stems = Words().Stems();
  for (std::size_t i = stems.Count(); i > 0; --i) {
    const std::u16string& stem = stems.String(i - 1);
    lines += stem;
    // An empty line ends with CR LF: a U+2028 or LF there would join the break before it.
    lines += stem.empty() || i % 3 == 1 ? u"\r\n" : i % 3 == 0 ? u"\u2028" : u"\r";
  }
  std::string le = "\xFF\xFE", be = "\xFE\xFF";
  for (char16_t c : lines) {
    le += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    be += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
  }
  std::u16string crlf = lines;
  for (char16_t& c : crlf) {
    if (c == u'\u2028') c = u'\n';
  }
  const std::string ansi = WideToCp1251(crlf);
  for (const std::string& payload : {le, be, ansi}) {
    words_.set.SetContent("DATA\\WORDS.STR", payload);
    words_.WriteAndLoad();
    EXPECT_EQ(Reference(), reference) << payload.substr(0, 2);
  }
}

TEST_F(WordStoreTest, AStemIndexOutsideTheListStopsLoading) {
  std::string records;
  WriteRecord(records, WordRecord{1, 0, 0, 1, 12});  // the fixture has 12 stems: 0..11
  words_.set.SetContent("DATA\\WORDS.DAT", records);
  try {
    words_.WriteAndLoad();
    FAIL() << "loaded";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (12)");
  }
}

TEST_F(WordStoreTest, MissingFilesStopLoading) {
  for (const char* file : {"WORDS.STR", "WORDS.DAT", "INFLGR.DAT", "INFLGRE.DAT"}) {
    words_.set.Write(words_.programDir.dir());
    std::filesystem::remove(words_.programDir.path() / "DATA" / file);
    const std::string dir = words_.programDir.dir();
    try {
      LoadInflexionGroups(dir);
      LoadWords(dir);
      FAIL() << file << " loaded";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()).rfind("File not found", 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
  }
}

TEST_F(WordStoreTest, AStemWithoutAWordStopsLoadingNamingTheStem) {
  // A damaged stem text with one line more than there are words: found when the words load, not
  // at the first token that reaches the stem.
  std::u16string lines;
  for (std::size_t i = 0; i < Words().Stems().Count(); ++i)
    lines += Words().Stems().String(i) + u"\n";
  lines += u"ӿ\n";
  words_.set.SetContent("DATA\\WORDS.STR", "\xEF\xBB\xBF" + WideToUtf8(lines));
  try {
    words_.WriteAndLoad();
    FAIL() << "loaded";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("\"ӿ\""), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("has no word record"), std::string::npos) << e.what();
  }
}

TEST_F(WordStoreTest, GroupsOutOfFileOrderAreStillFoundById) {
  // Groups written in descending id order, endings in ascending: each id still finds its own
  // group and endings.
  std::string groups;
  for (std::int32_t id = 6; id >= 1; --id) {
    const InflexionGroup* g = FindGroup(id);
    ASSERT_NE(g, nullptr);
    WriteRecord(groups, InflexionGroupRecord{id, EncodeHexEnding(g->baseEnding)});
  }
  words_.set.SetContent("Data/INFLGR.DAT", groups);
  words_.WriteAndLoad();
  EXPECT_EQ(Words().Groups().front().id, 6);
  ASSERT_NE(FindGroup(5), nullptr);
  EXPECT_EQ(FindGroup(5)->baseEnding, u"а");
  EXPECT_EQ(Render(GetInflexionData(u"къщите")), std::vector<std::string>{"къща 900 bg_def_pl g5"});
  EXPECT_EQ(Render(GetInflexionData(u"went")), std::vector<std::string>{"went 20 en_past g3"});
}

TEST_F(WordStoreTest, AnEndingOfAMissingGroupIsIgnored) {
  std::string endings;
  WriteRecord(endings, GroupEndingRecord{6, 5, EncodeHexEnding(u"и")});
  WriteRecord(endings, GroupEndingRecord{0, 77, EncodeHexEnding(u"s")});
  words_.set.SetContent("Data/INFLGRE.DAT", endings);
  words_.WriteAndLoad();
  EXPECT_EQ(Render(GetInflexionData(u"къщи")), std::vector<std::string>{"къща 900 bg_pl g5"});
  EXPECT_TRUE(GetInflexionData(u"cats").empty());
  EXPECT_EQ(FindGroup(5)->endings.size(), 1u);
}

TEST(WordStoreCap, AFormOfMoreThan500CandidatesGivesTheFirst500) {
  testing::TempDir source;
  std::filesystem::copy_file(testing::FixtureDir("basic") + "attributes.tsv",
                             source.path() / "attributes.tsv");
  std::string words;
  for (int id = 1; id <= 600; ++id) words += "x\t-\tnoun\t0\t" + std::to_string(id) + "\n";
  testing::WriteText(source.path() / "words.tsv", words);
  testing::CompiledWords compiled(source.dir());
  // The same through the whole compiler, as lexmira-datac runs it.
  datac::CompileDataSet(source.dir(), compiled.set);
  compiled.WriteAndLoad();
  const InflArray found = GetInflexionData(u"x");
  ASSERT_EQ(found.size(), kMaxInflexionCandidates);
  // Equal stems lie in reverse line order: the last 500 words, the highest id first.
  EXPECT_EQ(found.front().wordId, 600);
  EXPECT_EQ(found.back().wordId, 101);
}

}  // namespace
}  // namespace lexmira
