// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The grammar of both languages as phrase rules. A rule names its components with attribute
// conditions, how they agree, what the phrase inherits and receives, the roles and relations it
// records, and the target-language build strings that generate it. The rules are stored in
// eleven plain record files: "\DATA\PHRS.DAT" creates the rules, and each record of the ten
// companion files adds one entry to a list of a rule or of one of its build strings.
//
// The loader knows nothing of the engine: a rule that stands for a fixed expression names a
// collocation, and the caller says how such a collocation becomes a word instance.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lexmira {

// Kinds of a condition or assignment: which side of an item it concerns and whether the value
// must be (or is made) present or absent.
enum WordCondKind : std::int16_t {
  kSourceHas = 0,    // LeftSet contains the value / set it in LeftSet
  kSourceLacks = 1,  // LeftSet lacks the value / clear it in LeftSet
  kTargetHas = 2,    // RightSet contains the value / set it in RightSet
  kTargetLacks = 3,  // RightSet lacks the value / clear it in RightSet
};

struct WordCond {
  std::int32_t value = 0;  // attribute value
  std::int16_t kind = 0;   // WordCondKind; the files hold a signed byte
  bool operator==(const WordCond&) const = default;
};
using WordCondsArray = std::vector<WordCond>;

// Constituents are numbered from 1, role slots from 0; the engine gives a fragment 21 of each.
inline constexpr int kRuleRoleSlots = 21;
inline constexpr int kMaxRuleComponents = 21;
// A build string's per-constituent lists are indexed by constituent number (assignments) or by
// role slot (conditions), so they need indexes 0..21.
inline constexpr int kMaxBuildListIndex = 21;
inline constexpr std::size_t kTemplateCapacity = 100;

struct Agreement {
  std::int32_t constituent = 0;
  std::int32_t group = 0;     // negative: the fixed-expression test on collocation texts
  std::int32_t roleSlot = 0;  // the filler the constituent agrees with
  std::uint8_t skip = 0;      // set: not tested when the rule applies; generation passes the
                              // target-side value down instead of the source-side one
  bool operator==(const Agreement&) const = default;
};

struct Inheritance {
  std::int32_t constituent = 0;
  std::int32_t group = 0;  // -1: the whole set
  std::uint8_t side = 0;   // 0 source (LeftSet), 1 target (RightSet)
  bool operator==(const Inheritance&) const = default;
};

struct RoleAssignment {
  std::uint16_t roleSlot = 0;  // 0..20
  std::uint16_t constituent = 0;
  std::uint8_t copy = 0;  // set: the constituent's own filler of that slot passes up
  bool operator==(const RoleAssignment&) const = default;
};

struct RuleRelation {
  std::int32_t type = 0;
  std::int32_t roleA = 0;  // role references, resolved against the built fragment's Roles
  std::int32_t roleB = 0;
  std::uint8_t flag = 0;
  bool operator==(const RuleRelation&) const = default;
};

// One generation template of a rule with the conditions under which it is chosen.
struct BuildString {
  std::int32_t number = 0;        // not used by the engine
  std::int32_t language = 0;      // 0 any, otherwise the target language it serves
  WordCondsArray OwnConds;        // tested on the fragment being generated
  std::uint8_t continueFlag = 0;  // set: the next matching build string follows in a chain
  std::vector<WordCondsArray> ConstituentConds;  // by role slot of the resolved roles
  std::u16string templateText;
  std::vector<WordCondsArray> ConstituentAssignments;  // by constituent number
};

struct PhraseEntry {
  std::string firstName;  // no file fills these two
  std::string RuleName;
  std::vector<WordCondsArray> ComponentConds;  // the number of components is its length
  std::vector<std::int32_t> ComponentWordIds;  // collocation id per component; 0 or less: any
  std::vector<Agreement> Agreements;
  std::vector<Inheritance> Inheritances;
  std::vector<RoleAssignment> RoleAssignments;
  std::vector<BuildString> BuildStrings;
  std::vector<RuleRelation> RuleRelations;
  WordCondsArray AttributeAssignments;
  std::int32_t number = 0;  // not used by the engine
  std::int32_t Language = 0;
  std::uint8_t MakesComplete = 0;
  double firstWeight = 0;  // not used by the engine
  double ScoreBonus = 0;
  std::int32_t PhraseWord = -1;  // word instance of the fixed expression, or -1
  std::u16string DefaultTemplate;
  std::int32_t lastNumber = 0;  // not used by the engine
};

// The files in the order they are loaded (and their dependence: a companion record names a rule,
// a build record a build string that an earlier file created).
inline constexpr const char* kPhraseRuleFile = "\\DATA\\PHRS.DAT";
inline constexpr const char* kComponentCondFile = "DATA\\PHRCNDS.DAT";
inline constexpr const char* kAgreementFile = "DATA\\PHRSNCS.DAT";
inline constexpr const char* kInheritanceFile = "DATA\\PHRINHS.DAT";
inline constexpr const char* kAttributeAssignmentFile = "DATA\\PHRATTS.DAT";
inline constexpr const char* kRoleAssignmentFile = "DATA\\PHRINHSP.DAT";
inline constexpr const char* kRuleRelationFile = "DATA\\PHRRELS.DAT";
inline constexpr const char* kBuildStringFile = "DATA\\PHRBS.DAT";
inline constexpr const char* kBuildCondFile = "DATA\\PHRBSCND.DAT";
inline constexpr const char* kBuildAssignmentFile = "DATA\\PHRBSASN.DAT";
inline constexpr const char* kBuildConstituentCondFile = "DATA\\PHRBSSPCN.DAT";

// Conditions and assignments are stored as a signed byte and widened on loading.
inline std::int16_t WidenKind(std::uint8_t stored) {
  return static_cast<std::int16_t>(static_cast<std::int8_t>(stored));
}
inline std::uint8_t NarrowKind(std::int16_t kind) { return static_cast<std::uint8_t>(kind); }

// "\DATA\PHRS.DAT", 134 bytes a record; a record's position is its rule index.
//   0 int32 number          4 int32 language       8 uint8 makes-complete
//   9 double first weight  17 double score bonus  25 int32 collocation id (0 or less: none)
//  29 short string of capacity 100: the default template (8-bit)
// 130 int32 last number
struct PhraseRecord {
  static constexpr std::size_t kSize = 134;
  std::int32_t number = 0;
  std::int32_t language = 0;
  std::uint8_t makesComplete = 0;
  double firstWeight = 0;
  double scoreBonus = 0;
  std::int32_t collocationId = 0;
  std::string defaultTemplate;
  std::int32_t lastNumber = 0;

  template <typename F>
  void Layout(F& f) {
    f.I32(number);
    f.I32(language);
    f.U8(makesComplete);
    f.F64(firstWeight);
    f.F64(scoreBonus);
    f.I32(collocationId);
    f.ShortString(defaultTemplate, kTemplateCapacity);
    f.I32(lastNumber);
  }
};

// "DATA\PHRCNDS.DAT", 17 bytes: a condition of component c.
//   0 int32 rule   4 int32 component c   8 int32 value   12 int8 kind   13 int32 collocation id
struct ComponentCondRecord {
  static constexpr std::size_t kSize = 17;
  std::int32_t rule = 0;
  std::int32_t component = 0;
  std::int32_t value = 0;
  std::uint8_t kind = 0;
  std::int32_t collocationId = 0;

  template <typename F>
  void Layout(F& f) {
    f.I32(rule);
    f.I32(component);
    f.I32(value);
    f.U8(kind);
    f.I32(collocationId);
  }
};

// "DATA\PHRSNCS.DAT", 17 bytes. The file order differs from the in-memory order.
//   0 int32 rule   4 int32 constituent   8 int32 role slot   12 uint8 skip flag   13 int32 group
struct AgreementRecord {
  static constexpr std::size_t kSize = 17;
  std::int32_t rule = 0;
  std::int32_t constituent = 0;
  std::int32_t roleSlot = 0;
  std::uint8_t skip = 0;
  std::int32_t group = 0;

  template <typename F>
  void Layout(F& f) {
    f.I32(rule);
    f.I32(constituent);
    f.I32(roleSlot);
    f.U8(skip);
    f.I32(group);
  }
};

// "DATA\PHRINHS.DAT", 13 bytes.
//   0 int32 rule   4 int32 constituent   8 int32 group (-1: whole set)   12 uint8 side
struct InheritanceRecord {
  static constexpr std::size_t kSize = 13;
  std::int32_t rule = 0;
  std::int32_t constituent = 0;
  std::int32_t group = 0;
  std::uint8_t side = 0;

  template <typename F>
  void Layout(F& f) {
    f.I32(rule);
    f.I32(constituent);
    f.I32(group);
    f.U8(side);
  }
};

// "DATA\PHRATTS.DAT", 9 bytes.
//   0 int32 rule   4 int32 value   8 int8 kind
struct AttributeAssignmentRecord {
  static constexpr std::size_t kSize = 9;
  std::int32_t rule = 0;
  std::int32_t value = 0;
  std::uint8_t kind = 0;

  template <typename F>
  void Layout(F& f) {
    f.I32(rule);
    f.I32(value);
    f.U8(kind);
  }
};

// "DATA\PHRINHSP.DAT", 9 bytes.
//   0 int32 rule   4 uint16 role slot   6 uint16 constituent   8 uint8 copy flag
struct RoleAssignmentRecord {
  static constexpr std::size_t kSize = 9;
  std::int32_t rule = 0;
  std::uint16_t roleSlot = 0;
  std::uint16_t constituent = 0;
  std::uint8_t copy = 0;

  template <typename F>
  void Layout(F& f) {
    f.I32(rule);
    f.U16(roleSlot);
    f.U16(constituent);
    f.U8(copy);
  }
};

// "DATA\PHRRELS.DAT", 15 bytes.
//   0 int32 rule   4 uint16 relation type   6 int32 role reference A   10 int32 role reference B
//  14 uint8 flag
struct RuleRelationRecord {
  static constexpr std::size_t kSize = 15;
  std::int32_t rule = 0;
  std::uint16_t type = 0;
  std::int32_t roleA = 0;
  std::int32_t roleB = 0;
  std::uint8_t flag = 0;

  template <typename F>
  void Layout(F& f) {
    f.I32(rule);
    f.U16(type);
    f.I32(roleA);
    f.I32(roleB);
    f.U8(flag);
  }
};

// "DATA\PHRBS.DAT", 114 bytes: a build string appended to a rule.
//   0 int32 rule   4 int32 number   8 int32 language (0 any)   12 uint8 continue flag
//  13 short string of capacity 100: the template (8-bit)
struct BuildStringRecord {
  static constexpr std::size_t kSize = 114;
  std::int32_t rule = 0;
  std::int32_t number = 0;
  std::int32_t language = 0;
  std::uint8_t continueFlag = 0;
  std::string templateText;

  template <typename F>
  void Layout(F& f) {
    f.I32(rule);
    f.I32(number);
    f.I32(language);
    f.U8(continueFlag);
    f.ShortString(templateText, kTemplateCapacity);
  }
};

// "DATA\PHRBSCND.DAT", 13 bytes: a condition of a build string on the fragment itself.
//   0 int32 rule   4 int32 build   8 int32 value   12 int8 kind
struct BuildCondRecord {
  static constexpr std::size_t kSize = 13;
  std::int32_t rule = 0;
  std::int32_t build = 0;
  std::int32_t value = 0;
  std::uint8_t kind = 0;

  template <typename F>
  void Layout(F& f) {
    f.I32(rule);
    f.I32(build);
    f.I32(value);
    f.U8(kind);
  }
};

// "DATA\PHRBSASN.DAT" (assignments passed down to constituent n) and "DATA\PHRBSSPCN.DAT"
// (conditions on the filler of role position n) share one layout, 17 bytes:
//   0 int32 rule   4 int32 build   8 int32 n   12 int32 value   16 int8 kind
struct BuildListRecord {
  static constexpr std::size_t kSize = 17;
  std::int32_t rule = 0;
  std::int32_t build = 0;
  std::int32_t index = 0;
  std::int32_t value = 0;
  std::uint8_t kind = 0;

  template <typename F>
  void Layout(F& f) {
    f.I32(rule);
    f.I32(build);
    f.I32(index);
    f.I32(value);
    f.U8(kind);
  }
};

// Turns the collocation id a rule names into the word instance kept in PhraseWord.
using PhraseWordMaker = std::function<std::int32_t(std::int32_t collocationId)>;

// The rules by index. Built at start-up; CompileRules sorts the conditions of one-component
// rules in place, and nothing changes afterwards.
std::vector<PhraseEntry>& PhraseRules();

// Discards all rules and reads the eleven files in their order. A missing or unreadable file
// raises "File not found: …", except "DATA\PHRCNDS.DAT" and "DATA\PHRBSCND.DAT", whose errors
// are swallowed (the rules keep the conditions read so far). makePhraseWord is called, in rule
// order, for every rule whose collocation id is above 0.
void LoadPhraseRules(const std::string& programDir, const PhraseWordMaker& makePhraseWord);

}  // namespace lexmira
