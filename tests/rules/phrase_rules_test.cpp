// SPDX-License-Identifier: GPL-3.0-or-later

#include "database/phrase_rules.h"

#include <gtest/gtest.h>

#include "database/data_dir.h"
#include "database/data_file.h"
#include "database/record_layout.h"
#include "base/error.h"
#include "tests/rules/grammar_fixture.h"

namespace lexmira {
namespace {

using testing::FixturePath;
using testing::GrammarSource;
using testing::ReadText;
using testing::TempDir;

// Values and groups of data/attributes.tsv.
constexpr std::int32_t kNoun = 1, kAdj = 2, kDet = 6, kNp = 7, kFem = 9, kSg = 11, kPl = 12;
constexpr std::int32_t kIndef = 20, kDef = 21;
// Group numbers are counted apart from the value numbers above: kGender and kAdj are both 2, so
// the two kinds must not be mixed up in an expected list.
constexpr std::int32_t kGender = 2, kNumber = 3, kDefiniteness = 4;

template <typename Record>
std::size_t Width() {
  return LayoutWidth<Record>();
}

// Checks the width worked out from each record's field layout against its kSize constant, so a
// field added to one without the other shows up here.
TEST(PhraseRuleFiles, EveryLayoutHasItsRecordSize) {
  EXPECT_EQ(Width<PhraseRecord>(), PhraseRecord::kSize);
  EXPECT_EQ(Width<ComponentCondRecord>(), ComponentCondRecord::kSize);
  EXPECT_EQ(Width<AgreementRecord>(), AgreementRecord::kSize);
  EXPECT_EQ(Width<InheritanceRecord>(), InheritanceRecord::kSize);
  EXPECT_EQ(Width<AttributeAssignmentRecord>(), AttributeAssignmentRecord::kSize);
  EXPECT_EQ(Width<RoleAssignmentRecord>(), RoleAssignmentRecord::kSize);
  EXPECT_EQ(Width<RuleRelationRecord>(), RuleRelationRecord::kSize);
  EXPECT_EQ(Width<BuildStringRecord>(), BuildStringRecord::kSize);
  EXPECT_EQ(Width<BuildCondRecord>(), BuildCondRecord::kSize);
  EXPECT_EQ(Width<BuildListRecord>(), BuildListRecord::kSize);
}

// The fixture grammar compiled into a program directory, and the collocation ids the loader
// handed to the phrase-word maker.
class LoadedGrammar : public ::testing::Test {
 protected:
  // Compiles and writes the program directory but stops short of loading the phrase rules. A test
  // can thus read or remove files before it calls Load itself.
  void SetUp() override {
    GrammarSource source(ReadText(FixturePath("rules.tsv")));
    datac::DataSet set;
    datac::CompileDataSet(source.dir(), set);
    set.Write(program_.dir());
    Attributes().LoadAttributeTables(program_.dir());
  }
  // Clears the list first, so madeFor_ describes the latest load alone.
  void Load() {
    madeFor_.clear();
    LoadPhraseRules(program_.dir(), [this](std::int32_t id) {
      madeFor_.push_back(id);
      // The id is already in the list when its size is taken, so the first phrase word made is
      // 501, the number expected for rule 0.
      return 500 + static_cast<std::int32_t>(madeFor_.size());
    });
  }
  // Dereferences the result unchecked, so call it while the file is still in place.
  std::filesystem::path File(const char* name) const {
    return *ResolveDataPath(program_.dir(), name);
  }
  // The framework builds a new fixture object for each test, so files changed in one test do not
  // reach the next.
  TempDir program_;
  std::vector<std::int32_t> madeFor_;
};

TEST_F(LoadedGrammar, EveryRecordLandsInItsList) {
  Load();
  const std::vector<PhraseEntry>& rules = PhraseRules();
  // An assertion rather than an expectation, because the lines below index both rules.
  ASSERT_EQ(rules.size(), 2u);
  const PhraseEntry& r = rules[0];
  EXPECT_EQ(r.Language, 1);
  EXPECT_EQ(r.MakesComplete, 1);
  EXPECT_EQ(r.ScoreBonus, 0.75);
  EXPECT_EQ(madeFor_, (std::vector<std::int32_t>{41}));  // take_en, once, for rule 0 only
  EXPECT_EQ(r.PhraseWord, 501);
  EXPECT_EQ(r.DefaultTemplate, u"#!1 #!SP(0) голям");

  using Conds = WordCondsArray;
  EXPECT_EQ(r.ComponentConds, (std::vector<Conds>{{{kDet, kSourceHas}},
                                                  {{kAdj, kSourceHas}, {kPl, kSourceLacks}},
                                                  {{kNoun, kSourceHas}, {kFem, kTargetHas}}}));
  // Runs parallel to ComponentConds, one entry per component; 0 marks a component without a word
  // id.
  EXPECT_EQ(r.ComponentWordIds, (std::vector<std::int32_t>{0, 0, 42}));
  // The group is the second member in memory but the last field on file, as the byte offsets in
  // AgreementsKeepTheirFileOrder show.
  EXPECT_EQ(r.Agreements,
            (std::vector<Agreement>{{2, kGender, 0, 1}, {2, kNumber, 0, 0}, {1, -1, 0, 0}}));
  EXPECT_EQ(r.Inheritances, (std::vector<Inheritance>{{3, -1, 0}, {1, kDefiniteness, 1}}));
  EXPECT_EQ(r.RoleAssignments, (std::vector<RoleAssignment>{{0, 3, 0}, {2, 3, 1}}));
  EXPECT_EQ(r.RuleRelations, (std::vector<RuleRelation>{{5, 1, 2, 1}}));
  EXPECT_EQ(
      r.AttributeAssignments,
      (Conds{{kNp, kSourceHas}, {kSg, kSourceLacks}, {kDef, kTargetHas}, {kIndef, kTargetLacks}}));

  ASSERT_EQ(r.BuildStrings.size(), 2u);
  const BuildString& b0 = r.BuildStrings[0];
  EXPECT_EQ(b0.language, 2);
  EXPECT_EQ(b0.continueFlag, 1);
  EXPECT_EQ(b0.templateText, u"#!2 #!3");
  EXPECT_EQ(b0.OwnConds, (Conds{{kDef, kSourceHas}, {kPl, kTargetLacks}}));
  EXPECT_EQ(b0.ConstituentConds, (std::vector<Conds>{{{kNoun, kSourceHas}, {kFem, kTargetHas}}}));
  // Indexed by constituent number, so the assignments for constituents 2 and 3 come after two
  // empty lists for 0 and 1.
  EXPECT_EQ(b0.ConstituentAssignments,
            (std::vector<Conds>{{}, {}, {{kDef, kTargetHas}}, {{kDef, kTargetLacks}}}));
  const BuildString& b1 = r.BuildStrings[1];
  EXPECT_EQ(b1.language, 0);
  EXPECT_EQ(b1.continueFlag, 0);
  EXPECT_EQ(b1.templateText, u"#!PREV и #!PREP(3)");
  EXPECT_TRUE(b1.OwnConds.empty());
  EXPECT_TRUE(b1.ConstituentAssignments.empty());

  const PhraseEntry& n = rules[1];
  EXPECT_EQ(n.Language, 2);
  // A rule without a phrase collocation gets -1, and the maker is not called for it: madeFor_
  // holds just the id from rule 0.
  EXPECT_EQ(n.PhraseWord, -1);
  EXPECT_EQ(n.ComponentConds, (std::vector<Conds>{{{kNoun, kSourceHas}}}));
  EXPECT_EQ(n.ComponentWordIds, (std::vector<std::int32_t>{42}));
  EXPECT_TRUE(n.BuildStrings.empty());

  // Loading again replaces the rules.
  Load();
  EXPECT_EQ(PhraseRules().size(), 2u);
}

TEST_F(LoadedGrammar, AgreementsKeepTheirFileOrder) {
  // On file: constituent at 4, role slot at 8, skip flag at 12, group at 13.
  const std::string bytes = ReadText(File(kAgreementFile).string());
  ASSERT_EQ(bytes.size(), 3 * AgreementRecord::kSize);
  // Reads four bytes at a given offset through FieldReader, as the fields are packed: the one-byte
  // flag at 12 leaves the group at the unaligned offset 13.
  auto i32 = [&bytes](std::size_t at) {
    std::int32_t v;
    FieldReader(bytes.data() + at, 4).I32(v);
    return v;
  };
  EXPECT_EQ(i32(0), 0);
  EXPECT_EQ(i32(4), 2);
  EXPECT_EQ(i32(8), 0);
  EXPECT_EQ(bytes[12], 1);
  EXPECT_EQ(i32(13), kGender);
}

TEST_F(LoadedGrammar, OnlyTheConditionFilesMayBeMissing) {
  struct Case {
    const char* file;
    // True when loading must carry on without the file's records, false when it must throw.
    bool swallowed;
  };
  const Case cases[] = {
      {kPhraseRuleFile, false},
      {kComponentCondFile, true},
      {kAgreementFile, false},
      {kInheritanceFile, false},
      {kAttributeAssignmentFile, false},
      {kRoleAssignmentFile, false},
      {kRuleRelationFile, false},
      {kBuildStringFile, false},
      {kBuildCondFile, true},
      {kBuildAssignmentFile, false},
      {kBuildConstituentCondFile, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::filesystem::path path = File(c.file);
    // Both the path and the contents are taken before the removal, since they are needed to put
    // the file back.
    const std::string kept = ReadText(path.string());
    std::filesystem::remove(path);
    if (c.swallowed) {
      ASSERT_NO_THROW(Load());
      const PhraseEntry& r = PhraseRules()[0];
      EXPECT_EQ(r.BuildStrings.size(), 2u);
      EXPECT_EQ(r.Agreements.size(), 3u);
      // Wrapping the name in a string_view compares the text, not the pointers.
      if (std::string_view(c.file) == kComponentCondFile) {
        // Losing one condition file empties its own lists only; the conditions from the other file
        // must still be there.
        EXPECT_TRUE(r.ComponentConds.empty());
        EXPECT_EQ(r.BuildStrings[0].OwnConds.size(), 2u);
      } else {
        EXPECT_EQ(r.ComponentConds.size(), 3u);
        EXPECT_TRUE(r.BuildStrings[0].OwnConds.empty());
      }
    } else {
      try {
        Load();
        // Reached only if Load returned without throwing.
        ADD_FAILURE() << "no error";
      } catch (const Error& e) {
        // rfind with position 0 can match only at the very start, so this is a prefix test and the
        // rest of the message is free.
        EXPECT_EQ(std::string(e.what()).rfind("File not found", 0), 0u) << e.what();
      }
    }
    // Restores the file so that the next case runs with exactly one file missing.
    testing::WriteText(path, kept);
  }
}

// Records written by hand, as a damaged or unusual data set could hold them.
TEST(PhraseRuleLoader, ExtendsListsAndSkipsRecordsNamingNothing) {
  // Filled by hand instead of by the compiler, which would refuse such records. A rule's position
  // in phrs, counted from 0, is the number the other files use to refer to it.
  datac::DataSet set;
  std::string phrs;
  WriteRecord(phrs, PhraseRecord{1, 1, 0, 0, 0, 0, "", 0});
  WriteRecord(phrs, PhraseRecord{2, 2, 1, 0, 2.5, 7, "\xE0\xE1 #!1", 0});
  phrs += std::string(50, '\x01');  // a trailing partial record
  set.SetContent(kPhraseRuleFile, phrs);

  std::string conds;
  WriteRecord(conds, ComponentCondRecord{0, 3, 1, 0, 9});
  // The kind is one signed byte: 0xFE is 254, read back as 254 - 256 = -2. The loader must keep
  // such a value as it stands.
  WriteRecord(conds, ComponentCondRecord{0, 1, 11, 0xFE, 0});  // kind -2 as stored
  WriteRecord(conds, ComponentCondRecord{7, 0, 1, 0, 0});      // no rule 7
  WriteRecord(conds, ComponentCondRecord{0, -1, 1, 0, 0});
  // If this index were accepted, the list would grow to 1,000,001 components; the four expected
  // below show that the record is dropped.
  WriteRecord(conds, ComponentCondRecord{0, 1'000'000, 1, 0, 0});
  set.SetContent(kComponentCondFile, conds);

  std::string builds;
  WriteRecord(builds, BuildStringRecord{1, 1, 0, 0, "#!1"});
  WriteRecord(builds, BuildStringRecord{5, 1, 0, 0, "#!1"});  // no rule 5
  set.SetContent(kBuildStringFile, builds);
  std::string assignments;
  // Fields are rule 1, its build string 0, constituent 5, value 21 and kind 2, which comes back as
  // kTargetHas.
  WriteRecord(assignments, BuildListRecord{1, 0, 5, 21, 2});
  WriteRecord(assignments, BuildListRecord{1, 3, 0, 21, 2});  // no build 3
  set.SetContent(kBuildAssignmentFile, assignments);
  std::string roles;
  // A negative rule number must be skipped like one past the end; both rules are checked for stray
  // role assignments.
  WriteRecord(roles, RoleAssignmentRecord{-4, 0, 1, 0});
  set.SetContent(kRoleAssignmentFile, roles);

  TempDir program;
  set.Write(program.dir());
  std::vector<std::int32_t> madeFor;
  LoadPhraseRules(program.dir(), [&madeFor](std::int32_t id) {
    madeFor.push_back(id);
    return 3;
  });
  const std::vector<PhraseEntry>& rules = PhraseRules();
  ASSERT_EQ(rules.size(), 2u);
  // The first record's collocation id is 0, so the maker is passed over and the word stays -1; the
  // second record's id 7 gets the maker's 3.
  EXPECT_EQ(rules[0].PhraseWord, -1);
  EXPECT_EQ(rules[1].PhraseWord, 3);
  EXPECT_EQ(madeFor, (std::vector<std::int32_t>{7}));
  // Template bytes widen one by one: 0xE0 and 0xE1 become the Cyrillic а and б, while the ASCII
  // part is unchanged.
  EXPECT_EQ(rules[1].DefaultTemplate, u"аб #!1");
  EXPECT_EQ(rules[1].ScoreBonus, 2.5);

  // Component 3 of a rule without conditions gives it four components.
  EXPECT_EQ(rules[0].ComponentConds,
            (std::vector<WordCondsArray>{{}, {{11, -2}}, {}, {{1, kSourceHas}}}));
  // Grows together with ComponentConds, with 0 filling the components whose records name no word.
  EXPECT_EQ(rules[0].ComponentWordIds, (std::vector<std::int32_t>{0, 0, 0, 9}));
  EXPECT_TRUE(rules[1].ComponentConds.empty());
  EXPECT_TRUE(rules[0].RoleAssignments.empty());
  EXPECT_TRUE(rules[1].RoleAssignments.empty());

  // Constituent 5 of a build string without assignments gives it six lists.
  ASSERT_EQ(rules[1].BuildStrings.size(), 1u);
  EXPECT_EQ(rules[1].BuildStrings[0].ConstituentAssignments,
            (std::vector<WordCondsArray>{{}, {}, {}, {}, {}, {{21, kTargetHas}}}));
}

}  // namespace
}  // namespace lexmira
