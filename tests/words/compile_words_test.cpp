// SPDX-License-Identifier: GPL-3.0-or-later
// The word compiler: what it reports to the other compilers, and the sources it refuses.

#include "tools/datac/compile_words.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/words/word_fixture.h"

namespace lexmira {
namespace {

// The compiler's context is filled by compiling alone, so nothing is written or loaded here.
TEST(CompileWords, ReportsEveryWordByItsDictionaryForm) {
  testing::CompiledWords words(testing::FixtureDir("basic"));
  const auto& lemmas = words.context.wordsByLemma;
  // Counts entries, not distinct forms: "house" and "be" stand in the map twice each.
  EXPECT_EQ(lemmas.size(), 12u);
  const std::int32_t noun = words.Values("noun")[0];
  const std::int32_t verb = words.Values("verb")[0];
  auto [first, last] = lemmas.equal_range("house");
  std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> house;
  for (auto it = first; it != last; ++it)
    house.emplace_back(it->second.wordId, it->second.category, it->second.wordClass);
  // Entries with equal keys keep their insertion order in a multimap. Sorting by word id, the
  // first member of the tuple, frees the check from the order of the source.
  std::sort(house.begin(), house.end());
  EXPECT_EQ(house, (std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>>{
                       {10, noun, 1}, {11, verb, 2}}));
  // Words without an id are numbered from 1 in source order, around the explicit ids.
  EXPECT_EQ(lemmas.find("cat")->second.wordId, 1);
  // The explicit ids 10, 11 and 900 do not move the counter: the words without an id still get 1
  // and 2.
  EXPECT_EQ(lemmas.find("and")->second.wordId, 2);
  EXPECT_EQ(lemmas.find("къща")->second.wordId, 900);
  EXPECT_EQ(lemmas.count("be"), 2u);
}

// Every further file holds something the checks need. Were inflexions.en.tsv passed over, "cat"
// would be refused for its unknown group n_s.
TEST(CompileWords, ReadsFurtherSourceFilesBesideTheMainOnes) {
  testing::TempDir source;
  std::filesystem::copy_file(testing::FixtureDir("basic") + "attributes.tsv",
                             source.path() / "attributes.tsv");
  testing::WriteText(source.path() / "inflexions.tsv", "inflexion\ten_pl\t1\tnoun pl\n");
  testing::WriteText(source.path() / "inflexions.en.tsv", "group\tn_s\t-\ts:en_pl\n");
  testing::WriteText(source.path() / "words.tsv", "cat\tn_s\tnoun\t1\n");
  // With "-" for the group there are no inflexions whose class the word class 3 would have to
  // match.
  testing::WriteText(source.path() / "words.bg.tsv", "къща\t-\tnoun\t3\n");
  testing::WriteText(source.path() / "words.en.tsv", "dog\tn_s\tnoun\t1\n");
  // As a word source this line would be refused for its missing fields, so a successful compile
  // shows that the .txt file is not read.
  testing::WriteText(source.path() / "words.txt", "not a source\n");
  testing::CompiledWords words(source.dir());
  // The context can be read right after compiling, but GetInflexionData looks in the loaded
  // stores, so the data is written and loaded first.
  words.WriteAndLoad();
  EXPECT_EQ(words.context.wordsByLemma.find("cat")->second.wordId, 1);
  EXPECT_EQ(words.context.wordsByLemma.find("къща")->second.wordId, 2);  // .bg before .en
  EXPECT_EQ(words.context.wordsByLemma.find("dog")->second.wordId, 3);
  // Joins three files: the word from words.en.tsv, its group from inflexions.en.tsv and the
  // inflexion from inflexions.tsv.
  EXPECT_EQ(GetInflexionData(u"dogs").size(), 1u);
}

// Just the attributes are present. Missing word and inflexion files count as empty and are no
// error.
TEST(CompileWords, AnEmptySourceGivesEmptyStores) {
  testing::TempDir source;
  std::filesystem::copy_file(testing::FixtureDir("basic") + "attributes.tsv",
                             source.path() / "attributes.tsv");
  testing::CompiledWords words(source.dir());
  // The stores are global, so loading the empty data also has to replace whatever an earlier test
  // left in them.
  words.WriteAndLoad();
  EXPECT_TRUE(words.context.wordsByLemma.empty());
  EXPECT_EQ(Words().Table().size(), 0u);
  EXPECT_EQ(Words().Stems().Count(), 0u);
  EXPECT_TRUE(InflexionDetails().empty());
  EXPECT_TRUE(GetInflexionData(u"house").empty());
  // An id with no word behind it yields the placeholder "--" and does not throw.
  EXPECT_EQ(GetBaseForm(1).form, u"--");
}

// The inflexions every case below may use.
constexpr const char* kInflexions =
    "inflexion\ten_pl\t1\tnoun pl\n"
    "inflexion\ten_past\t2\tverb past\n"
    "group\tn_s\t-\ts:en_pl\n";

TEST(CompileWords, RefusesFaultySourcesWithFileLineAndReason) {
  // The limit on an ending is 40 bytes, not characters. Forty Latin letters just fit and one more
  // makes 41; a Cyrillic letter takes two bytes, so twenty fit and the twenty-first makes 42.
  const std::string ending40(40, 'x');
  std::string cyrillic20;
  for (int i = 0; i < 20; ++i) cyrillic20 += "ж";
  struct Case {
    std::string inflexions;  // appended to kInflexions
    std::string words;
    // Matched as a part of the message, so a case may leave out text that varies, such as the path
    // after "first at ".
    std::string error;  // "" when the source is sound
  };
  // Limits are tested from both sides where a sound source can sit right at them. In the last
  // case, group "bare" lists no endings and so has no inflexion class, which is why word class 7
  // is accepted for "forum".
  const Case cases[] = {
      {"", "cat\tn_s\tnoun\t1\n", ""},
      {"", "cat\tnope\tnoun\t1\n", "words.tsv:1: unknown inflexion group \"nope\""},
      {"group\tfem_a\tа\tи:en_pl\n", "dog\tfem_a\tnoun\t1\n",
       "words.tsv:1: dictionary form \"dog\" does not end with the base ending \"а\" of group "
       "fem_a"},
      {"", "a\t-\tnoun\t0\t5\nb\t-\tnoun\t0\t5\n",
       "words.tsv:2: word id 5 is used twice (first at "},
      {"", "a\t-\tnoun\t0\t-5\n", "words.tsv:1: word id -5 is negative"},
      {"", "House\tn_s\tnoun\t1\n", "words.tsv:1: dictionary form \"House\" is not lower case"},
      {"", "\tn_s\tnoun\t1\n", "words.tsv:1: empty dictionary form"},
      {"", "cat\tn_s\tpl\t1\n", "words.tsv:1: \"pl\" is not a category"},
      {"", "cat\tn_s\tnoun\t2\n",
       "words.tsv:1: word class 2 differs from the class 1 of the inflexions of group n_s"},
      {"", "cat\tn_s\tnoun\t256\n", "words.tsv:1: word class 256 is outside 0..255"},
      {"", "cat\tn_s\tnoun\n", "words.tsv:1: missing field 4 (word class)"},
      {"", "cat\tn_s\tfeline\t1\n", "words.tsv:1: unknown attribute value \"feline\""},
      {"group\tlong\t-\t" + ending40 + ":en_pl\n", "", ""},
      {"group\tlong\t-\t" + ending40 + "x:en_pl\n", "",
       "inflexions.tsv:4: ending \"" + ending40 +
           "x\" is 41 bytes of UTF-8; an ending holds at most 40"},
      {"group\tlong\t" + cyrillic20 + "\n", "", ""},
      {"group\tlong\t" + cyrillic20 + "ж\n", "",
       "is 42 bytes of UTF-8; an ending holds at most 40"},
      {"group\tg\t-\tS:en_pl\n", "", "inflexions.tsv:4: ending \"S\" is not lower case"},
      {"group\tg\t-\ts:en_plural\n", "", "inflexions.tsv:4: unknown inflexion \"en_plural\""},
      {"group\tg\t-\ts:en_pl,\n", "", "inflexions.tsv:4: unknown inflexion \"\""},
      {"group\tg\t-\ts\n", "", "inflexions.tsv:4: ending \"s\" needs \":inflexion\" after it"},
      {"group\tg\t-\ts:en_pl\ted:en_past\n", "",
       "inflexions.tsv:4: group \"g\" mixes inflexion classes 1 and 2"},
      {"group\tg\t-\ts:en_pl\ts:en_pl\n", "",
       "inflexions.tsv:4: ending \"s\" for en_pl is listed twice"},
      {"group\tn_s\t-\n", "", "inflexions.tsv:4: group \"n_s\" is defined twice"},
      {"group\t-\t-\n", "", "inflexions.tsv:4: \"-\" cannot name a group"},
      {"inflexion\ten_pl\t1\tnoun\n", "", "inflexions.tsv:4: inflexion \"en_pl\" is defined twice"},
      {"inflexion\tx\t1\tnoun sg pl masc fem neut def indef present\n", "",
       "inflexions.tsv:4: an inflexion holds at most 8 attribute values, not 9"},
      {"inflexion\tx\t300\tnoun\n", "", "inflexions.tsv:4: inflexion class 300 is outside 0..255"},
      {"paradigm\tx\n", "",
       "inflexions.tsv:4: unknown record kind \"paradigm\" (expected inflexion or group)"},
      // A stemless word and a word of a group without endings are sound.
      {"group\tgo\tgo\twent:en_past\ngroup\tbare\tum\n", "go\tgo\tverb\t2\nforum\tbare\tnoun\t7\n",
       ""},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so no source file is carried over from the one before.
    testing::TempDir source;
    std::filesystem::copy_file(testing::FixtureDir("basic") + "attributes.tsv",
                               source.path() / "attributes.tsv");
    testing::WriteText(source.path() / "inflexions.tsv", kInflexions + c.inflexions);
    testing::WriteText(source.path() / "words.tsv", c.words);
    std::string error;
    try {
      // The constructor compiles and throws on a faulty source, so the object itself is not used.
      // If nothing is thrown, error stays empty.
      testing::CompiledWords words(source.dir());
    } catch (const std::exception& e) {
      error = e.what();
    }
    // Sound cases need their own branch: find("") succeeds in any string, so the search below
    // would pass even if the source had been refused.
    if (c.error.empty()) {
      EXPECT_EQ(error, "") << c.inflexions << c.words;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos)
          << "expected: " << c.error << "\ngot: " << error;
    }
  }
}

}  // namespace
}  // namespace lexmira
