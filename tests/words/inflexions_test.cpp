// SPDX-License-Identifier: GPL-3.0-or-later
// The inflexion details and synthesis: choosing an inflexion for requested attribute values and
// building the form from the word's group.

#include "database/inflexions.h"

#include <gtest/gtest.h>

#include "base/encoding.h"
#include "tests/words/word_fixture.h"

namespace lexmira {
namespace {

InflexionDetail Detail(std::int32_t inflexionClass, std::initializer_list<std::uint16_t> values) {
  InflexionDetail d;
  d.inflexionClass = inflexionClass;
  std::size_t i = 0;
  for (std::uint16_t v : values) d.values[i++] = v;
  return d;
}

TEST(ChooseInflexion, TheMostSpecificFittingRecordOfTheClassWins) {
  SetInflexionDetails({
      Detail(1, {10}),          // 0
      Detail(1, {10, 20}),      // 1
      Detail(2, {10, 20, 30}),  // 2: another class
      Detail(1, {10, 20}),      // 3: the same values as 1
      Detail(1, {}),            // 4: never chosen
      Detail(1, {40, 0, 50}),   // 5: empty slots are skipped, not the end
      Detail(1, {60, 10}),      // 6
  });
  struct Case {
    std::int32_t inflexionClass;
    WordArray values;
    std::int32_t expected;
  };
  const Case cases[] = {
      {1, {10, 20}, 1},                     // {a, b} over {a}; lower id among equals
      {1, {20, 10, 99}, 1},                 // order and unmentioned values do not matter
      {1, {10}, 0},         {1, {20}, -1},  // no record of the class has only values among these
      {1, {}, -1},                          // a record without values is never chosen
      {1, {99}, -1},        {2, {10, 20, 30}, 2}, {2, {10, 20}, -1}, {1, {40, 50}, 5},
      {1, {40}, -1},        {1, {10, 20, 60}, 1},  // two values each: the lower id
      {3, {10}, -1},                               // a class without records
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseInflexion(c.inflexionClass, c.values), c.expected)
        << c.inflexionClass << " " << c.values.size();
  }
  SetInflexionDetails({});
  EXPECT_EQ(ChooseInflexion(1, {10}), -1);
}

class InflexionsTest : public ::testing::Test {
 protected:
  InflexionsTest() : words_(testing::FixtureDir("basic")) {}
  void SetUp() override { words_.WriteAndLoad(); }
  testing::CompiledWords words_;
};

TEST_F(InflexionsTest, DetailsCarryTheirValuesInSlotOrder) {
  EXPECT_EQ(InflexionDetails().size(), 12u);
  EXPECT_EQ(InflexionDetails()[3].inflexionClass, 2);
  EXPECT_EQ(InflexionAttributes(3), words_.Values("verb participle past"));  // en_pp, unsorted
  EXPECT_EQ(InflexionAttributes(7), words_.Values("noun pl def"));           // bg_def_pl
  EXPECT_TRUE(InflexionAttributes(-1).empty());                              // the base form
  EXPECT_THROW(InflexionAttributes(12), std::exception);
  EXPECT_THROW(InflexionAttributes(-2), std::exception);
}

TEST_F(InflexionsTest, SynthesisGivesTheFormForTheRequestedValues) {
  struct Case {
    std::int32_t wordId;
    const char* values;
    std::u16string expected;
  };
  const Case cases[] = {
      {900, "noun fem pl def", u"къщите"},
      {900, "noun pl", u"къщи"},
      {900, "noun sg def", u"къщата"},
      {900, "noun sg", u"къща"},  // no inflexion expresses it: the dictionary form
      {10, "noun pl", u"houses"},
      {10, "noun sg", u"house"},
      {11, "verb past", u"housed"},
      {11, "verb past participle", u"housed"},
      {11, "verb present p3 sg", u"houses"},
      {20, "verb past", u"went"},
      {20, "verb past participle", u"gone"},  // more specific than the plain past
      {20, "verb gerund", u"going"},
      {910, "verb aorist p1 sg", u"бих"},
      {910, "verb aorist p3 sg", u"би"},
      {910, "verb present p2 sg", u"биеш"},
      {2, "conj pl", u"and"},  // a word without a group
  };
  for (const Case& c : cases) {
    const InflexionData d = GetBaseForm(c.wordId);
    const std::int32_t inflexion = ChooseInflexion(d.wordClass, words_.Values(c.values));
    EXPECT_EQ(MakeInflectedForm(d.form, d.group, inflexion), c.expected)
        << c.wordId << " " << c.values;
  }
}

TEST_F(InflexionsTest, MakeInflectedFormReplacesTheBaseEndingWithoutCheckingIt) {
  struct Case {
    std::u16string form;
    std::int32_t group, inflexion;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"къща", 5, 7, u"къщите"},  {u"коса", 5, 5, u"косата"},
      {u"go", 3, 2, u"went"},  // stemless: the base ending is the whole form
      {u"xyz", 5, 6, u"xyи"},  // the form need not end with the base ending
      {u"g", 3, 3, u"gone"},   // a base ending longer than the form removes it all
      {u"", 3, 3, u"gone"},        {u"къща", 5, -1, u"къща"},  // no inflexion
      {u"къща", 5, 0, u"къща"},                             // an inflexion the group does not list
      {u"къща", 99, 7, u"къща"},                            // no such group
      {u"and", 0, 0, u"and"},      {u"бия", 6, 11, u"би"},  // an empty ending
      {u"house", 2, 3, u"housed"},                          // the first ending for the inflexion
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeInflectedForm(c.form, c.group, c.inflexion), c.expected)
        << WideToUtf8(c.form) << " " << c.group << " " << c.inflexion;
  }
}

TEST_F(InflexionsTest, MissingDetailsFileStopsLoading) {
  std::filesystem::remove(words_.programDir.path() / "DATA" / "INFLDETS.DAT");
  try {
    LoadInflexionDetails(words_.programDir.dir());
    FAIL() << "loaded";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("File not found", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace lexmira
