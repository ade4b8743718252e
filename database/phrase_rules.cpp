// SPDX-License-Identifier: GPL-3.0-or-later

#include "phrase_rules.h"

#include "database/data_file.h"
#include "database/load_warnings.h"
#include "database/record_layout.h"
#include "base/error.h"
#include "base/text_utils.h"

namespace lexmira {

// Builds one process-wide rule list whose vector positions serve as keys: the companion records
// find their rule by position, and later build records find a build string by its position within
// that rule. The rules must therefore be loaded first, and the build strings before their
// conditions and lists. Each file is read whole, then its records are appended in file order.
// Records with an unusable index are dropped, but a role number out of range in the relation file
// stops the load.
std::vector<PhraseEntry>& PhraseRules() {
  static std::vector<PhraseEntry> rules;
  return rules;
}

namespace {

// The data files are produced rule by rule, so a companion record never names a rule or build
// string that does not exist; one that does (a damaged file) is skipped rather than trusted.
PhraseEntry* RuleAt(std::vector<PhraseEntry>& rules, std::int32_t rule) {
  // The pointer returned stays valid only until a rule is added, so companion loaders must not
  // grow the list while holding one.
  if (rule < 0 || static_cast<std::size_t>(rule) >= rules.size()) return nullptr;
  return &rules[static_cast<std::size_t>(rule)];
}

BuildString* BuildAt(std::vector<PhraseEntry>& rules, std::int32_t rule, std::int32_t build) {
  PhraseEntry* entry = RuleAt(rules, rule);
  if (entry == nullptr || build < 0 ||
      static_cast<std::size_t>(build) >= entry->BuildStrings.size()) {
    return nullptr;
  }
  return &entry->BuildStrings[static_cast<std::size_t>(build)];
}

// Extends a per-index list to index + 1 lists and returns list index; nothing for an index the
// engine could never reach (which would otherwise have a damaged record allocate without bound).
template <typename T>
T* ListAt(std::vector<T>& lists, std::int32_t index, int maxIndex) {
  if (index < 0 || index > maxIndex) return nullptr;
  // Lists only grow here, and the ones passed over stay empty: index 3 on an empty vector creates
  // four lists, 0 to 2 without conditions. Growth may move the lists, so an earlier result must
  // not be kept across calls.
  if (lists.size() <= static_cast<std::size_t>(index))
    lists.resize(static_cast<std::size_t>(index) + 1);
  return &lists[static_cast<std::size_t>(index)];
}

template <typename Record>
std::vector<Record> ReadTable(const std::string& programDir, const char* name) {
  // The whole file is decoded before the caller's loop starts, so a read failure applies none of
  // its records. Trailing bytes too few for a record are dropped: 300 bytes of 134-byte rules give
  // 2 rules and ignore 32 bytes.
  return ReadRecords<Record>(ReadPlainFile(programDir, name));
}

void LoadRules(std::vector<PhraseEntry>& rules, const std::string& programDir,
               const PhraseWordMaker& makePhraseWord) {
  for (const PhraseRecord& r : ReadTable<PhraseRecord>(programDir, kPhraseRuleFile)) {
    // No record is skipped, because dropping one would shift the index of every later rule and
    // attach companion records to the wrong ones.
    PhraseEntry& entry = rules.emplace_back();
    entry.number = r.number;
    entry.Language = r.language;
    entry.MakesComplete = r.makesComplete;
    entry.firstWeight = r.firstWeight;
    entry.ScoreBonus = r.scoreBonus;
    entry.DefaultTemplate = Cp1251LettersToWide(r.defaultTemplate);
    entry.lastNumber = r.lastNumber;
    // The maker is tested too, since calling an empty std::function throws; without one the rule
    // keeps -1.
    entry.PhraseWord = r.collocationId > 0 && makePhraseWord ? makePhraseWord(r.collocationId) : -1;
  }
}

void LoadComponentConds(std::vector<PhraseEntry>& rules, const std::string& programDir) {
  for (const ComponentCondRecord& r :
       ReadTable<ComponentCondRecord>(programDir, kComponentCondFile)) {
    PhraseEntry* entry = RuleAt(rules, r.rule);
    if (entry == nullptr) continue;
    // Components count from 0 here, so the last index accepted is 20.
    WordCondsArray* conds = ListAt(entry->ComponentConds, r.component, kMaxRuleComponents - 1);
    if (conds == nullptr) continue;
    // Keeps the ids parallel to the condition lists; components not yet named get 0, which means
    // any word.
    entry->ComponentWordIds.resize(entry->ComponentConds.size(), 0);
    conds->push_back({r.value, WidenKind(r.kind)});
    // Conditions accumulate but the id is overwritten: two records for one component with ids 5
    // and then 0 leave 0.
    entry->ComponentWordIds[static_cast<std::size_t>(r.component)] = r.collocationId;
  }
}

void LoadCompanions(std::vector<PhraseEntry>& rules, const std::string& programDir) {
  for (const AgreementRecord& r : ReadTable<AgreementRecord>(programDir, kAgreementFile)) {
    if (PhraseEntry* entry = RuleAt(rules, r.rule)) {
      // Fields are matched by position and three share a type, so a wrong order would compile
      // unnoticed.
      entry->Agreements.push_back({r.constituent, r.group, r.roleSlot, r.skip});
    }
  }
  for (const InheritanceRecord& r : ReadTable<InheritanceRecord>(programDir, kInheritanceFile)) {
    if (PhraseEntry* entry = RuleAt(rules, r.rule)) {
      entry->Inheritances.push_back({r.constituent, r.group, r.side});
    }
  }
  for (const AttributeAssignmentRecord& r :
       ReadTable<AttributeAssignmentRecord>(programDir, kAttributeAssignmentFile)) {
    if (PhraseEntry* entry = RuleAt(rules, r.rule)) {
      entry->AttributeAssignments.push_back({r.value, WidenKind(r.kind)});
    }
  }
  for (const RoleAssignmentRecord& r :
       ReadTable<RoleAssignmentRecord>(programDir, kRoleAssignmentFile)) {
    if (PhraseEntry* entry = RuleAt(rules, r.rule)) {
      entry->RoleAssignments.push_back({r.roleSlot, r.constituent, r.copy});
    }
  }
  std::size_t at = 0;
  for (const RuleRelationRecord& r : ReadTable<RuleRelationRecord>(programDir, kRuleRelationFile)) {
    // A role number outside the slots would later be taken for something else; such a file is
    // damaged, not merely unusual.
    for (std::int32_t role : {r.roleA, r.roleB}) {
      // Checked before the rule lookup, so a bad role throws even if the record's rule does not
      // exist. Role 20 passes, 21 throws.
      if (role < 0 || role >= kRuleRoleSlots) {
        throw Error(std::string(kRuleRelationFile) + ": record " + std::to_string(at) +
                    " names role " + std::to_string(role) + ", outside 0.." +
                    std::to_string(kRuleRoleSlots - 1));
      }
    }
    ++at;
    if (PhraseEntry* entry = RuleAt(rules, r.rule)) {
      entry->RuleRelations.push_back({r.type, r.roleA, r.roleB, r.flag});
    }
  }
  for (const BuildStringRecord& r : ReadTable<BuildStringRecord>(programDir, kBuildStringFile)) {
    if (PhraseEntry* entry = RuleAt(rules, r.rule)) {
      // File order fixes the build index: for records naming rules 0, 1, 0, the third becomes
      // build 1 of rule 0.
      BuildString& build = entry->BuildStrings.emplace_back();
      build.number = r.number;
      build.language = r.language;
      build.continueFlag = r.continueFlag;
      build.templateText = Cp1251LettersToWide(r.templateText);
    }
  }
}

void LoadBuildConds(std::vector<PhraseEntry>& rules, const std::string& programDir) {
  for (const BuildCondRecord& r : ReadTable<BuildCondRecord>(programDir, kBuildCondFile)) {
    if (BuildString* build = BuildAt(rules, r.rule, r.build)) {
      build->OwnConds.push_back({r.value, WidenKind(r.kind)});
    }
  }
}

// The member pointer selects which of the two lists to fill, as both files share one record
// layout.
void LoadBuildLists(std::vector<PhraseEntry>& rules, const std::string& programDir,
                    const char* name, std::vector<WordCondsArray> BuildString::*lists) {
  for (const BuildListRecord& r : ReadTable<BuildListRecord>(programDir, name)) {
    BuildString* build = BuildAt(rules, r.rule, r.build);
    if (build == nullptr) continue;
    if (WordCondsArray* list = ListAt(build->*lists, r.index, kMaxBuildListIndex)) {
      list->push_back({r.value, WidenKind(r.kind)});
    }
  }
}

}  // namespace

void LoadPhraseRules(const std::string& programDir, const PhraseWordMaker& makePhraseWord) {
  std::vector<PhraseEntry>& rules = PhraseRules();
  // Invalidates pointers to earlier entries. If a later step throws, the partly loaded rules
  // remain.
  rules.clear();
  LoadRules(rules, programDir, makePhraseWord);
  // A data set may leave out the component and build-string conditions; its rules then apply
  // unconditionally.
  try {
    LoadComponentConds(rules, programDir);
  } catch (...) {
    WarnDataFile(CurrentExceptionMessage() + " (the rules apply without component conditions)");
  }
  // Creates the build strings that the steps below index. It has no handler, so a failure here
  // ends the load.
  LoadCompanions(rules, programDir);
  try {
    LoadBuildConds(rules, programDir);
  } catch (...) {
    WarnDataFile(CurrentExceptionMessage() + " (the rules build without build conditions)");
  }
  LoadBuildLists(rules, programDir, kBuildAssignmentFile, &BuildString::ConstituentAssignments);
  LoadBuildLists(rules, programDir, kBuildConstituentCondFile, &BuildString::ConstituentConds);
}

}  // namespace lexmira
