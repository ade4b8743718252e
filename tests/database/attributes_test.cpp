// SPDX-License-Identifier: GPL-3.0-or-later

#include "database/attributes.h"

#include <gtest/gtest.h>

#include <fstream>

#include "database/data_file.h"
#include "tests/support/temp_dir.h"
#include "tools/datac/compile_attributes.h"
#include "tools/datac/compiler.h"

namespace lexmira {
namespace {

// Compiles the fixture table and loads it as the process's attribute tables.
class AttributesTest : public ::testing::Test {
 protected:
  // Runs before each test on a fresh fixture object. The tables belong to the process and some
  // tests change them, so all three parts are loaded anew each time; the set must be written
  // first, as the loaders read from the directory.
  void SetUp() override {
    datac::DataSet set;
    datac::CompileDataSet(std::string(LEXMIRA_TEST_DATA_DIR) + "/attributes", set);
    set.Write(tmp_.dir());
    Attributes().LoadAttributeTables(tmp_.dir());
    Attributes().LoadCategoryDefaults(tmp_.dir());
    Attributes().LoadSpTable(tmp_.dir());
  }
  testing::TempDir tmp_;
};

TEST_F(AttributesTest, LoadsGroupsValuesDefaultsAndSp) {
  const AttributeTables& t = Attributes();
  // The count is the highest value number plus one, 770 + 1, and so includes gaps such as 50.
  EXPECT_EQ(t.ValueCount(), 771);
  EXPECT_EQ(t.GroupOf(769), kLetterCaseGroup);
  EXPECT_EQ(t.GroupOf(12), 3);
  EXPECT_EQ(t.GroupOf(50), -1);  // a gap in the numbering belongs to no group
  EXPECT_EQ(t.GroupOf(5000), -1);
  EXPECT_EQ(t.CategoryDefaults(1, 1), (WordArray{8, 11}));
  // A combination without defaults answers an empty list, not an error.
  EXPECT_TRUE(t.CategoryDefaults(1, 3).empty());
  EXPECT_EQ(t.SpTable(), (std::vector<std::int32_t>{42, -7}));
}

TEST_F(AttributesTest, ListOperationsKeepOneValuePerGroup) {
  WordArray list{12, 8};
  // 9 and 8 belong to the same group, so 9 takes over the place of 8 and the order of the list
  // holds.
  SetAttribute(list, 9);   // replaces masc
  SetAttribute(list, 2);   // appended
  SetAttribute(list, 900); // unknown: ignored
  EXPECT_EQ(list, (WordArray{12, 9, 2}));
  // Works like setting each value in turn: 11 replaces 12 and 10 replaces 9, both in place, while
  // 2 has no rival and stays.
  MergeAttributes(list, {11, 10});
  EXPECT_EQ(list, (WordArray{11, 10, 2}));
  SortAttributes(list);
  EXPECT_EQ(list, (WordArray{2, 10, 11}));
  // 10 is present, so nothing happens; 3 goes to the end, and the list is no longer sorted.
  AddUnique(list, 10);
  AddUnique(list, 3);
  EXPECT_EQ(list, (WordArray{2, 10, 11, 3}));
  EXPECT_EQ(FindGroupValue(list, 2), 10);
  EXPECT_EQ(FindGroupValue(list, kLetterCaseGroup), -1);
}

TEST_F(AttributesTest, SetOperations) {
  // The degree group's values (100, 101) all lie in word 3 of a set.
  const AttributeGroup* degree = Attributes().Group(9);
  // Asserted because the next lines dereference the pointer.
  ASSERT_NE(degree, nullptr);
  // Values are bits in 32-bit words: 100 / 32 and 101 / 32 both give 3. The range tells which
  // words have to be searched when a value of the group is replaced.
  EXPECT_EQ(degree->firstWord, 3);
  EXPECT_EQ(degree->lastWord, 3);

  AttributeSet set;
  SetInSet(set, 100);
  SetInSet(set, 8);
  SetInSet(set, 101);  // drops 100, touches only word 3
  EXPECT_FALSE(TestInSet(set, 100));
  EXPECT_TRUE(TestInSet(set, 101));
  EXPECT_TRUE(TestInSet(set, 8));
  EXPECT_EQ(GroupValueInSet(set, 9), 101);
  // -1 means that the set holds no value of the group.
  EXPECT_EQ(GroupValueInSet(set, 3), -1);
  SetInSet(set, 900);  // unknown values stay out
  EXPECT_FALSE(TestInSet(set, 900));

  AttributeSet other;
  SetListInSet(other, {9, 770, 12});
  // Adds the values of the second set to the first under the one-per-group rule, so what comes in
  // wins over what was there.
  CopySet(set, other);  // fem replaces masc
  EXPECT_FALSE(TestInSet(set, 8));
  EXPECT_EQ(GroupValueInSet(set, 2), 9);
  EXPECT_EQ(GroupValueInSet(set, kLetterCaseGroup), 770);
  ClearInSet(set, 770);
  EXPECT_EQ(GroupValueInSet(set, kLetterCaseGroup), -1);
  ClearSet(set);
  EXPECT_EQ(set, AttributeSet{});
}

TEST_F(AttributesTest, AppendedValuesJoinTheirGroupAndTheTableHasAnEnd) {
  AttributeTables& t = Attributes();
  // The new value gets the next free number, which equals the count before the call. It changes
  // the process's tables until the next SetUp loads them again.
  const std::int32_t v = t.AppendValue(kCategoryGroup);
  EXPECT_EQ(v, 771);
  EXPECT_EQ(t.GroupOf(v), kCategoryGroup);
  AttributeSet set;
  SetInSet(set, 1);
  SetInSet(set, v);  // the appended value is a category like the others
  EXPECT_FALSE(TestInSet(set, 1));
  EXPECT_EQ(GroupValueInSet(set, kCategoryGroup), v);
  while (t.ValueCount() < kAttributeSetBits) t.AppendValue(kCategoryGroup);
  // A set has one bit per value, so a value beyond kAttributeSetBits could not be represented;
  // appending must fail instead.
  EXPECT_THROW(t.AppendValue(kCategoryGroup), Error);
}

void WriteSource(const testing::TempDir& dir, const std::string& text) {
  // The stream is a temporary and closes with the statement, so the compiler finds the complete
  // file.
  std::ofstream(dir.path() / "attributes.tsv") << text;
}

TEST(CompileAttributes, RefusesDataThatContradictsTheFixedNumbers) {
  // Has the required values except 770, which each case leaves out, gets wrong or supplies before
  // adding another mistake.
  const std::string fixed =
      "group\t1\tcategory\ngroup\t214\tlettercase\n"
      "value\t303\tnum\tcategory\nvalue\t531\tunk\tcategory\nvalue\t768\tcomp\tcategory\n"
      "value\t769\tcap\tlettercase\n";
  // In the second case 770 exists but sits in the wrong group. 1023 is refused although it is
  // under 1024 itself, and "defined twice" concerns the name cap, which 769 already carries, not
  // the number 7.
  const std::pair<std::string, std::string> cases[] = {
      {fixed, "value 770"},  // 770 missing
      {fixed + "value\t770\tall\tcategory\n", "value 770"},
      {fixed + "value\t770\tall\tlettercase\ngroup\t5\tx\nvalue\t2\tadj\tx\n", "part of speech"},
      {fixed + "value\t770\tall\tlettercase\nvalue\t1023\tlast\tcategory\n", "below 1024"},
      {fixed + "value\t770\tall\tlettercase\nvalue\t7\tcap\tcategory\n", "defined twice"},
      {fixed + "value\t770\tall\tlettercase\nvalue\tseven\tx\tcategory\n", "not an integer"},
      {fixed + "value\t770\tall\tlettercase\ndefault\t1\tnoun\tcap\n", "unknown attribute value \"noun\""},
  };
  for (const auto& [source, expected] : cases) {
    testing::TempDir dir;
    WriteSource(dir, source);
    datac::DataSet set;
    try {
      datac::CompileDataSet(dir.dir(), set);
      ADD_FAILURE() << "accepted:\n" << source;
    } catch (const datac::SourceError& e) {
      EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
      // The file name and colon show that the error carries a source position.
      EXPECT_NE(std::string(e.what()).find("attributes.tsv:"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace lexmira
