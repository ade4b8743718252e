// SPDX-License-Identifier: GPL-3.0-or-later

#include "database/inflect_collocation.h"

#include <gtest/gtest.h>

#include "database/inflexions.h"
#include "database/word_store.h"
#include "tests/support/temp_dir.h"
#include "tools/datac/compile_collocations.h"
#include "tools/datac/compiler.h"

namespace lexmira {
namespace {

// data/inflect through the whole compiler, words included, loaded as the process's stores.
class InflectCollocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    datac::DataSet set;
    datac::CompileDataSet(std::string(LEXMIRA_TEST_DATA_DIR) + "/inflect", set);
    set.Write(dir_.dir());
    Attributes().LoadAttributeTables(dir_.dir());
    LoadCollocations(dir_.dir() + "data/cols");
    LoadInflexionGroups(dir_.dir());
    LoadInflexionDetails(dir_.dir());
    LoadWords(dir_.dir());
  }

  // The fixture's collocations are numbered in file order.
  static Collocation Fetch(std::int32_t id) {
    Collocation c;
    FetchCollocation(id, c);
    return c;
  }
  static AttributeSet Context(const WordArray& values) {
    AttributeSet set;
    SetListInSet(set, values);
    return set;
  }

  testing::TempDir dir_;
};

constexpr std::int32_t kHouse = 1, kGo = 2, kKashta = 3, kRedHouse = 4, kCapitalRedHouse = 5,
                       kPhrase = 6;
constexpr std::int32_t kSg = 11, kPl = 12, kDef = 21, kPresent = 30, kPast = 31;

TEST_F(InflectCollocationTest, EveryWordTakesTheFormItsValuesChoose) {
  struct Case {
    std::int32_t id;
    WordArray context;
    std::u16string expected;
  };
  const Case cases[] = {
      {kHouse, {}, u"house"},
      {kHouse, {kPl}, u"houses"},
      {kHouse, {kPl, kDef}, u"houses"},  // definiteness is not among its agreement groups
      {kGo, {kPast}, u"went"},
      {kGo, {kPresent}, u"go"},  // no inflexion expresses it: the dictionary form
      {kKashta, {}, u"къща"},
      {kKashta, {kSg, kDef}, u"къщата"},
      {kKashta, {kPl}, u"къщи"},
      {kKashta, {kPl, kDef}, u"къщите"},
      // The phrase's number replaces the entry's own; the most specific inflexion wins.
      {kRedHouse, {}, u"червена къща"},
      {kRedHouse, {kSg, kDef}, u"червената къща"},
      {kRedHouse, {kPl, kDef}, u"червените къщи"},
      {kRedHouse, {kPl, kAllCapitals}, u"червени КЪЩИ"},
      {kCapitalRedHouse, {kPl, kDef}, u"Червените къщи"},
      {kCapitalRedHouse, {kAllCapitals}, u"Червена къща"},  // its first word does not agree in case
      {kPhrase, {kPl}, u"as a matter of fact"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InflectCollocation(Fetch(c.id), Context(c.context)), c.expected) << c.id;
  }
}

TEST_F(InflectCollocationTest, RecordsTheStoreWouldNotHold) {
  // A word the word store lacks gives "--"; lists shorter than the words give no values.
  Collocation c = Fetch(kHouse);
  c.wordIds.insert(c.wordIds.begin(), 999'999);
  c.wordAttributes.clear();
  c.agreementTypes = {{}, {3}};
  EXPECT_EQ(InflectCollocation(c, Context({kPl})), u"-- houses");
  c.agreementTypes.clear();
  EXPECT_EQ(InflectCollocation(c, Context({kPl})), u"-- house");
  Collocation text;
  text.text = u" kept as it is ";
  EXPECT_EQ(InflectCollocation(text, Context({kPl})), u" kept as it is ");
}

}  // namespace
}  // namespace lexmira
