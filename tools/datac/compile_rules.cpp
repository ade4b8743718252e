// SPDX-License-Identifier: GPL-3.0-or-later

#include "compile_rules.h"

#include <cctype>
#include <map>
#include <set>

#include "database/attribute_ids.h"
#include "database/phrase_rules.h"
#include "database/record_layout.h"
#include "base/encoding.h"

namespace lexmira::datac {

namespace {

// Turns the hand-written records of rules.tsv into eleven phrase rule tables. Slot and relation
// declarations are taken in first; then a rule record opens a rule, and the records after it
// attach to the latest rule or to its latest build. The finished rules are checked as a whole,
// serialised in source order and handed to the output data set. Parsed rules point back into the
// source records for error messages, so those records must stay in place until writing is done.
constexpr std::int32_t kAnyLanguage = 0;
constexpr std::int32_t kEnglishCode = 1;
constexpr std::int32_t kBulgarianCode = 2;

// Strips spaces only; tabs and other white space stay. Text of nothing but spaces comes back
// empty. For "  ab " first is 2 and the last kept position is 3, so 3 - 2 + 1 = 2 characters are
// copied.
std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Accepts an optional minus and at least one digit. The sign is skipped only when something
// follows it, so a lone "-" fails the digit test, and empty text fails the length test. Several
// callers use the answer to tell a number from a name.
bool IsNumber(std::string_view text) {
  std::size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// The text must already be trimmed, as a space makes it no number. The length limit keeps
// std::stoll within its range, so an overlong string of digits is reported here instead of
// throwing. Ten digits can still exceed 32 bits: "4000000000" passes the first test and fails the
// second.
std::int32_t Number(const SourceRecord& at, const std::string& text, std::string_view what) {
  if (!IsNumber(text) || text.size() > 10)
    at.Fail(std::string(what) + ": not a number: \"" + text + "\"");
  const long long v = std::stoll(text);
  if (v < INT32_MIN || v > INT32_MAX)
    at.Fail(std::string(what) + ": out of range: \"" + text + "\"");
  return static_cast<std::int32_t>(v);
}

// Names the grammar declares for itself: role slots and relation kinds.
struct Declarations {
  // Slots are kept in both directions: the lookup by name serves references, the lookup by number
  // catches a second name for the same slot. Relations have the lookup by name alone, so two
  // relation names may share a kind number.
  std::map<std::string, std::int32_t, std::less<>> slots;
  std::map<std::int32_t, std::string> slotNames;
  std::map<std::string, std::int32_t, std::less<>> relations;
};

// A number works without a declaration but must lie within the slot range. A declared name needs
// no range test here, since Declare passed its number through this same function.
std::int32_t Slot(const SourceRecord& at, const Declarations& d, const std::string& text) {
  const std::string name = Trimmed(text);
  if (IsNumber(name)) {
    const std::int32_t slot = Number(at, name, "role slot");
    if (slot < 0 || slot >= kRuleRoleSlots) {
      at.Fail("role slot " + name + " is outside 0.." + std::to_string(kRuleRoleSlots - 1));
    }
    return slot;
  }
  auto it = d.slots.find(name);
  if (it == d.slots.end())
    at.Fail("unknown role slot \"" + name + "\" (declare it with a slot record)");
  return it->second;
}

// Matching is case-sensitive after trimming. With anyAllowed false, "any" and "0" fall through to
// the failure, so a rule must name one language while a build may leave it open. The function
// relies on Fail not returning, as it has no value for that path.
std::int32_t Language(const SourceRecord& at, const std::string& text, bool anyAllowed) {
  const std::string name = Trimmed(text);
  if (name == "en" || name == "english" || name == "1") return kEnglishCode;
  if (name == "bg" || name == "bulgarian" || name == "2") return kBulgarianCode;
  if (anyAllowed && (name == "any" || name == "0")) return kAnyLanguage;
  at.Fail("language \"" + name +
          (anyAllowed ? "\": expected en, bg or any" : "\": expected en or bg"));
}

// A list of value names, each plain (the source side has it / set it), with ">" in front for
// the target side and "!" for lacks / clear: "noun !plural >def !>def".
WordCondsArray Conditions(const CompileContext& context, const SourceRecord& at,
                          const std::string& text) {
  WordCondsArray conds;
  for (const std::string& token : SplitNames(text)) {
    bool negated = false;
    bool target = false;
    std::size_t i = 0;
    // The marks may come in either order, so "!>def" and ">!def" both give kTargetLacks. A mark
    // given twice is refused, so "!!def" cannot pass for a double negation. After the loop i is
    // where the value name starts.
    for (; i < token.size() && (token[i] == '!' || token[i] == '>'); ++i) {
      bool& mark = token[i] == '!' ? negated : target;
      if (mark) at.Fail("\"" + token + "\" repeats \"" + token[i] + "\"");
      mark = true;
    }
    const std::int32_t value = context.attributes.Value(at, std::string_view(token).substr(i));
    const WordCondKind kind =
        target ? (negated ? kTargetLacks : kTargetHas) : (negated ? kSourceLacks : kSourceHas);
    conds.push_back({value, kind});
  }
  return conds;
}

// The exact inverse of the loader's byte widening: bytes below 0xC0 stand for themselves, bytes
// 0xC0..0xFF for А..я. Anything else would come back as another character.
std::string TemplateBytes(const SourceRecord& at, const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text) {
    // One character makes one byte: б (U+0431) gives 0xC0 + 0x21 = 0xE1 and я (U+044F) gives 0xFF.
    // À (U+00C0) is refused although it would fit a byte, because 0xC0 is read back as А; ё
    // (U+0451) lies just past the range and is refused too.
    if (c < 0xC0) {
      bytes.push_back(static_cast<char>(c));
    } else if (c >= 0x410 && c <= 0x44F) {
      bytes.push_back(static_cast<char>(0xC0 + (c - 0x410)));
    } else {
      at.Fail("the template holds " + WideToUtf8(std::u16string(1, c)) +
              ", which a rule template cannot store (it takes ASCII, U+0080..U+00BF and А..я)");
    }
  }
  // Measured on the finished bytes, so a slot name counts at the length of the number that
  // replaced it, which may be shorter or longer than the name.
  if (bytes.size() > kTemplateCapacity) {
    at.Fail("the template takes " + std::to_string(bytes.size()) + " characters; at most " +
            std::to_string(kTemplateCapacity) + " fit");
  }
  return bytes;
}

// The word must be given in upper case, as only the text is folded. The position may equal the
// length of the text, which leaves nothing to compare, but must not exceed it, or the unsigned
// subtraction would wrap.
bool StartsWithNoCase(std::u16string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char16_t c = text[at + i];
    // The test against 0x7F has to come first: cast to a byte, U+0450 would become 0x50 and match
    // the letter P.
    if (c > 0x7F || std::toupper(static_cast<unsigned char>(c)) != word[i]) return false;
  }
  return true;
}

// Counts ASCII digits only. A result of 0, also given at the end of the text, makes
// CompileTemplate try the keywords instead.
std::size_t Digits(std::u16string_view text, std::size_t at) {
  std::size_t n = 0;
  while (at + n < text.size() && text[at + n] >= u'0' && text[at + n] <= u'9') ++n;
  return n;
}

// Checks every "#!" reference of a template against the rule and writes role names inside
// SP(…) as their slot numbers, which is what generation reads.
std::string CompileTemplate(const SourceRecord& at, const Declarations& d, const std::string& utf8,
                            std::size_t components) {
  bool valid = true;
  const std::u16string text = Utf8ToWide(utf8, &valid);
  if (!valid) at.Fail("the template is not valid UTF-8");
  // Constituents count from 1. The upper bound is the number of comp records in the rule, which is
  // why templates are compiled in Write, once the components are complete. The limit of two
  // characters also refuses a padded "002".
  auto constituent = [&](std::u16string_view digits) {
    const std::string n = WideToUtf8(digits);
    if (n.empty() || n.size() > 2 || std::stoi(n) < 1 ||
        static_cast<std::size_t>(std::stoi(n)) > components) {
      at.Fail("the template refers to constituent \"" + n + "\"; the rule has " +
              std::to_string(components));
    }
  };
  // With two components and slot 3 named subj, "to #!2 #!sp(subj)" becomes "to #!2 #!sp(3)". Plain
  // text, the marks and the letter case of the keywords are copied as written; only the argument
  // of SP is rewritten.
  std::u16string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t mark = text.find(u"#!", i);
    if (mark == std::u16string::npos) {
      out += text.substr(i);
      break;
    }
    out += text.substr(i, mark + 2 - i);
    i = mark + 2;
    // The whole run of digits is one reference: "#!12" means constituent 12 and fails in a rule of
    // two components, rather than being read as constituent 1 followed by a 2.
    if (const std::size_t n = Digits(text, i); n > 0) {
      constituent(std::u16string_view(text).substr(i, n));
      out += text.substr(i, n);
      i += n;
    } else if (StartsWithNoCase(text, i, "PREV")) {
      out += text.substr(i, 4);
      i += 4;
    } else if (StartsWithNoCase(text, i, "PREP(") || StartsWithNoCase(text, i, "SP(")) {
      const bool prep = StartsWithNoCase(text, i, "PREP(");
      const std::size_t open = i + (prep ? 5 : 3);
      // The argument ends at the first closing bracket. The failure must come before the slice
      // below, because with npos the computed length would take in the rest of the text.
      const std::size_t close = text.find(u')', open);
      if (close == std::u16string::npos) at.Fail("the template has \"(\" without \")\" after #!");
      const std::u16string_view inside = std::u16string_view(text).substr(open, close - open);
      out += text.substr(i, open - i);
      if (prep) {
        constituent(inside);
        out += inside;
      } else {
        // Slot trims the argument and takes a name or a number, so "SP( 03 )" is stored as
        // "SP(3)".
        out += Utf8ToWide(std::to_string(Slot(at, d, WideToUtf8(inside))));
      }
      out += u')';
      i = close + 1;
    } else {
      at.Fail(
          "the template has \"#!\" followed by neither a constituent number nor PREV, PREP( or "
          "SP(");
    }
  }
  return TemplateBytes(at, out);
}

// A number is passed through without a lookup once it is at least 1. A name must be present in the
// compiled collocations, so these have to be ready before the rules are read.
std::int32_t CollocationId(const SourceRecord& at, const CollocationNames& collocations,
                           const std::string& text) {
  const std::string ref = Trimmed(text);
  if (IsNumber(ref)) {
    const std::int32_t id = Number(at, ref, "collocation id");
    if (id < 1) at.Fail("a collocation id is at least 1");
    return id;
  }
  // The collocation compiler gives every entry its id as its context id.
  auto it = collocations.contextIds.find(ref);
  if (it == collocations.contextIds.end()) at.Fail("unknown collocation \"" + ref + "\"");
  return it->second;
}

// One comp record. Its position in the rule is its number, counted from 0 in the component table
// and from 1 in source references. A wordId of 0 means that the record names no collocation;
// CollocationId does not return 0, so the two cases stay apart.
struct ComponentSource {
  const SourceRecord* at = nullptr;
  WordCondsArray conds;
  std::int32_t wordId = 0;
};

struct BuildSource {
  const SourceRecord* at = nullptr;
  std::int32_t language = 0;
  std::uint8_t continueFlag = 0;
  std::string templateSource;
  WordCondsArray own;
  // In these ordered maps, several records for one slot or constituent merge into one list, and
  // the output runs in ascending key order whatever the source order.
  std::map<std::int32_t, WordCondsArray> bySlot;         // conditions on role fillers
  std::map<std::int32_t, WordCondsArray> byConstituent;  // assignments passed down
  std::vector<std::pair<const SourceRecord*, std::int32_t>> constituentsNamed;
};

struct RuleSource {
  const SourceRecord* at = nullptr;
  std::int32_t language = 0;
  std::uint8_t makesComplete = 0;
  double scoreBonus = 0;
  std::int32_t phraseWord = 0;
  std::string defaultSource;
  // Null means that the rule has no default record. The text alone could not show this, since a
  // default record may carry an empty template.
  const SourceRecord* defaultAt = nullptr;
  std::vector<ComponentSource> components;
  std::vector<Agreement> agreements;
  std::vector<Inheritance> inheritances;
  std::vector<RoleAssignment> roles;
  std::vector<RuleRelation> relations;
  WordCondsArray assignments;
  std::vector<BuildSource> builds;
  // Constituent numbers as written, checked once the components are known.
  std::vector<std::pair<const SourceRecord*, std::int32_t>> constituentsNamed;
};

// The counts include the keyword. A short record is reported by asking Field for the last required
// field. Callers then index the required fields directly and test the size only for optional ones.
void Expect(const SourceRecord& r, std::size_t least, std::size_t most) {
  if (r.fields.size() < least) r.Field(least - 1, "a further field");
  if (r.fields.size() > most)
    r.Fail("unexpected field " + std::to_string(most + 1) + " \"" + r.fields[most] + "\"");
}

// The number is noted with its source record but not judged here, because comp records may still
// follow; Check compares it with the final count.
std::int32_t Constituent(const SourceRecord& r, std::size_t field,
                         std::vector<std::pair<const SourceRecord*, std::int32_t>>& named) {
  const std::int32_t n = Number(r, Trimmed(r.Field(field, "constituent")), "constituent");
  named.emplace_back(&r, n);
  return n;
}

// One category value, plain, per component: the chart finds a rule's components by it.
void CheckCategory(const CompileContext& context, const ComponentSource& c, std::size_t number) {
  int plain = 0;
  // Conditions from other groups are passed over. With noun and verb as categories and plural in
  // another group, "noun !plural" counts one and is accepted, "noun verb" counts two and fails,
  // and "!noun" fails at once.
  for (const WordCond& cond : c.conds) {
    if (context.attributes.GroupOfValue(cond.value) != kCategoryGroup) continue;
    if (cond.kind != kSourceHas) {
      c.at->Fail("component " + std::to_string(number) +
                 ": a category may only be required, on the source side (the rule is found by it)");
    }
    ++plain;
  }
  if (plain != 1) {
    c.at->Fail("component " + std::to_string(number) + " names " + std::to_string(plain) +
               " categories; it must name exactly one");
  }
}

// The calls must come in order: Declare for the declarations, Add for the other records, then
// Write. References to the context and the collocation names and pointers to the records are kept,
// so all of these must outlive the compiler.
class RuleCompiler {
 public:
  RuleCompiler(CompileContext& context, const CollocationNames& collocations)
      : context_(context), collocations_(collocations) {}

  void Declare(const SourceRecord& r) {
    const std::string& kind = r.fields[0];
    Expect(r, 3, 3);
    const std::string name = Trimmed(r.fields[2]);
    if (name.empty() || IsNumber(name)) r.Fail("a " + kind + " needs a name that is not a number");
    if (kind == "slot") {
      // Slot would also accept a name declared earlier in this place; this test makes the number
      // mandatory in a declaration.
      if (!IsNumber(Trimmed(r.fields[1])))
        r.Fail("slot \"" + r.fields[1] + "\": expected a number 0..20");
      const std::int32_t slot = Slot(r, declarations_, r.fields[1]);
      if (!declarations_.slots.emplace(name, slot).second)
        r.Fail("slot \"" + name + "\" is declared twice");
      if (!declarations_.slotNames.emplace(slot, name).second) {
        r.Fail("slot " + std::to_string(slot) + " is already named \"" +
               declarations_.slotNames[slot] + "\"");
      }
    } else {
      const std::int32_t type = Number(r, Trimmed(r.fields[1]), "relation kind");
      // The range is that of the 16 bits a relation kind gets in the rule relation table.
      if (type < 0 || type > 0xFFFF)
        r.Fail("relation kind " + std::to_string(type) + " is outside 0..65535");
      if (!declarations_.relations.emplace(name, type).second)
        r.Fail("relation \"" + name + "\" is declared twice");
    }
  }

  void Add(const SourceRecord& r) {
    const std::string& kind = r.fields[0];
    if (kind == "rule") {
      Expect(r, 3, 3);
      const std::string name = Trimmed(r.fields[1]);
      if (name.empty()) r.Fail("a rule needs a name");
      // Rule names serve only to refuse duplicates. They are not written out; the tables know a
      // rule by its position.
      if (!names_.insert(name).second) r.Fail("rule \"" + name + "\" is defined twice");
      RuleSource& rule = rules_.emplace_back();
      rule.at = &r;
      rule.language = Language(r, r.fields[2], false);
      return;
    }
    if (rules_.empty()) r.Fail("\"" + kind + "\" outside a rule (a rule record comes first)");
    // Fetched anew for each record, since opening another rule may move the elements of the
    // vector.
    RuleSource& rule = rules_.back();
    if (kind == "comp") {
      Expect(r, 2, 3);
      ComponentSource& c = rule.components.emplace_back();
      c.at = &r;
      c.conds = Conditions(context_, r, r.fields[1]);
      if (r.fields.size() > 2 && !Trimmed(r.fields[2]).empty())
        c.wordId = CollocationId(r, collocations_, r.fields[2]);
    } else if (kind == "role") {
      Expect(r, 3, 4);
      RoleAssignment a;
      a.roleSlot = static_cast<std::uint16_t>(Slot(r, declarations_, r.fields[1]));
      // The cast drops the high bits, but Constituent has noted the full number: 65537 would
      // become 1 here and is still refused by Check.
      a.constituent = static_cast<std::uint16_t>(Constituent(r, 2, rule.constituentsNamed));
      if (r.fields.size() > 3) {
        if (Trimmed(r.fields[3]) != "up") r.Fail("\"" + r.fields[3] + "\": expected up or nothing");
        a.copy = 1;
      }
      rule.roles.push_back(a);
    } else if (kind == "agree") {
      Expect(r, 4, 5);
      Agreement a;
      a.constituent = Constituent(r, 1, rule.constituentsNamed);
      a.group = context_.attributes.Group(r, Trimmed(r.fields[2]));
      a.roleSlot = Slot(r, declarations_, r.fields[3]);
      if (r.fields.size() > 4) {
        const std::string side = Trimmed(r.fields[4]);
        if (side != "source" && side != "target")
          r.Fail("\"" + side + "\": expected source or target");
        // The side ends up in skip: 1 for target, 0 for source.
        a.skip = side == "target" ? 1 : 0;
      }
      rule.agreements.push_back(a);
    } else if (kind == "fixed") {
      Expect(r, 3, 3);
      Agreement a;
      a.constituent = Constituent(r, 1, rule.constituentsNamed);
      // A fixed record goes into the same table as the agreements, with group -1 in place of a
      // named attribute group.
      a.group = -1;
      a.roleSlot = Slot(r, declarations_, r.fields[2]);
      rule.agreements.push_back(a);
    } else if (kind == "inherit") {
      Expect(r, 4, 4);
      Inheritance h;
      h.constituent = Constituent(r, 1, rule.constituentsNamed);
      const std::string group = Trimmed(r.fields[2]);
      // The word all is taken before the lookup, so an attribute group of that name could not be
      // reached here.
      h.group = group == "all" ? -1 : context_.attributes.Group(r, group);
      const std::string side = Trimmed(r.fields[3]);
      if (side != "source" && side != "target")
        r.Fail("\"" + side + "\": expected source or target");
      h.side = side == "target" ? 1 : 0;
      rule.inheritances.push_back(h);
    } else if (kind == "set") {
      Expect(r, 2, 2);
      // Repeated set records add up in source order, whereas a second bonus, word or default
      // record replaces the first.
      for (const WordCond& a : Conditions(context_, r, r.fields[1])) rule.assignments.push_back(a);
    } else if (kind == "relate") {
      Expect(r, 4, 5);
      RuleRelation rel;
      const std::string type = Trimmed(r.fields[1]);
      // A bare number needs no declaration but gets the same range test as a declared kind, so
      // either way the value fits the 16-bit cast in Write.
      if (IsNumber(type)) {
        rel.type = Number(r, type, "relation kind");
        if (rel.type < 0 || rel.type > 0xFFFF)
          r.Fail("relation kind " + type + " is outside 0..65535");
      } else {
        auto it = declarations_.relations.find(type);
        if (it == declarations_.relations.end())
          r.Fail("unknown relation \"" + type + "\" (declare it with a relation record)");
        rel.type = it->second;
      }
      rel.roleA = Slot(r, declarations_, r.fields[2]);
      rel.roleB = Slot(r, declarations_, r.fields[3]);
      // Relations are resolved through role slots 1..20 only.
      if (rel.roleA == 0 || rel.roleB == 0)
        r.Fail("a relation joins role slots 1..20; slot 0 is never resolved");
      if (r.fields.size() > 4) {
        if (Trimmed(r.fields[4]) != "collect")
          r.Fail("\"" + r.fields[4] + "\": expected collect or nothing");
        rel.flag = 1;
      }
      rule.relations.push_back(rel);
    } else if (kind == "complete") {
      Expect(r, 1, 1);
      rule.makesComplete = 1;
    } else if (kind == "bonus") {
      Expect(r, 2, 2);
      rule.scoreBonus = r.Real(1, "score bonus");
    } else if (kind == "word") {
      Expect(r, 2, 2);
      rule.phraseWord = CollocationId(r, collocations_, r.fields[1]);
    } else if (kind == "default") {
      Expect(r, 1, 2);
      rule.defaultSource = r.fields.size() > 1 ? r.fields[1] : "";
      rule.defaultAt = &r;
    } else if (kind == "build") {
      Expect(r, 2, 3);
      BuildSource& b = rule.builds.emplace_back();
      b.at = &r;
      b.language = Language(r, r.fields[1], true);
      // Kept as source text until Write, because its constituent numbers cannot be checked before
      // the components are complete.
      b.templateSource = r.fields.size() > 2 ? r.fields[2] : "";
    } else if (kind == "if" || kind == "if-role" || kind == "pass" || kind == "continue") {
      if (rule.builds.empty()) r.Fail("\"" + kind + "\" before the rule's first build record");
      AddToBuild(r, rule.builds.back());
    } else {
      r.Fail("unknown record kind \"" + kind +
             "\" (expected slot, relation, rule, comp, role, agree, fixed, inherit, set, relate, "
             "complete, "
             "bonus, word, default, build, if, if-role, pass or continue)");
    }
  }

  // All rules are checked before the first record is built, and the data set receives its contents
  // only after the last template has compiled, so a grammar that fails leaves these files unset.
  void Write() {
    std::int32_t chainValues = 0;
    for (const RuleSource& rule : rules_) Check(rule, chainValues);
    const std::int32_t tableSize = context_.attributes.ValueTableSize();
    // The sum must stay strictly below the limit. Rules of 2, 4 and 5 components ask for 0 + 2 + 3
    // = 5 values on top of the table. Without rules nothing is added and there is no record to
    // blame, so the test is skipped.
    if (!rules_.empty() && tableSize + chainValues >= kAttributeSetBits) {
      rules_.front().at->Fail(
          "the rules' " + std::to_string(chainValues) +
          " sub-phrase categories do not fit: with the " + std::to_string(tableSize) +
          " attribute values the table must stay below " + std::to_string(kAttributeSetBits));
    }
    context_.valuesAppendedByRules = chainValues;

    std::string phrs, conds, agreements, inheritances, attributes, roles, relations, builds,
        buildConds, buildAssignments, buildConstituentConds;
    for (std::size_t i = 0; i < rules_.size(); ++i) {
      const RuleSource& rule = rules_[i];
      const auto index = static_cast<std::int32_t>(i);
      PhraseRecord p;
      // The phrase record counts from 1, while the companion tables refer to the rule from 0: the
      // first rule has number 1 and its conditions carry 0.
      p.number = index + 1;
      p.language = rule.language;
      p.makesComplete = rule.makesComplete;
      p.scoreBonus = rule.scoreBonus;
      p.collocationId = rule.phraseWord;
      p.defaultTemplate = rule.defaultAt == nullptr
                              ? std::string()
                              : CompileTemplate(*rule.defaultAt, declarations_, rule.defaultSource,
                                                rule.components.size());
      WriteRecord(phrs, p);
      for (std::size_t c = 0; c < rule.components.size(); ++c) {
        // The collocation id is repeated on each condition of its component. A component without
        // conditions would be lost together with its id, but CheckCategory rules that out by
        // demanding a category. Components count from 0 here, while the constituent numbers in the
        // tables below stay as written, from 1.
        for (const WordCond& cond : rule.components[c].conds) {
          WriteRecord(conds, ComponentCondRecord{index, static_cast<std::int32_t>(c), cond.value,
                                                 NarrowKind(cond.kind), rule.components[c].wordId});
        }
      }
      for (const Agreement& a : rule.agreements) {
        WriteRecord(agreements, AgreementRecord{index, a.constituent, a.roleSlot, a.skip, a.group});
      }
      for (const Inheritance& h : rule.inheritances) {
        WriteRecord(inheritances, InheritanceRecord{index, h.constituent, h.group, h.side});
      }
      for (const WordCond& a : rule.assignments) {
        WriteRecord(attributes, AttributeAssignmentRecord{index, a.value, NarrowKind(a.kind)});
      }
      for (const RoleAssignment& a : rule.roles) {
        WriteRecord(roles, RoleAssignmentRecord{index, a.roleSlot, a.constituent, a.copy});
      }
      for (const RuleRelation& rel : rule.relations) {
        WriteRecord(relations, RuleRelationRecord{index, static_cast<std::uint16_t>(rel.type),
                                                  rel.roleA, rel.roleB, rel.flag});
      }
      for (std::size_t bi = 0; bi < rule.builds.size(); ++bi) {
        const BuildSource& b = rule.builds[bi];
        const auto build = static_cast<std::int32_t>(bi);
        // The build's own record counts from 1, but its conditions and assignments refer to it
        // from 0, the same shift as between a rule and its companions.
        WriteRecord(builds,
                    BuildStringRecord{index, build + 1, b.language, b.continueFlag,
                                      CompileTemplate(*b.at, declarations_, b.templateSource,
                                                      rule.components.size())});
        for (const WordCond& cond : b.own) {
          WriteRecord(buildConds, BuildCondRecord{index, build, cond.value, NarrowKind(cond.kind)});
        }
        // This table and the next share one record layout: the third field is a constituent number
        // here and a role slot in the loop that follows.
        for (const auto& [n, list] : b.byConstituent) {
          for (const WordCond& a : list) {
            WriteRecord(buildAssignments,
                        BuildListRecord{index, build, n, a.value, NarrowKind(a.kind)});
          }
        }
        for (const auto& [slot, list] : b.bySlot) {
          for (const WordCond& cond : list) {
            WriteRecord(buildConstituentConds,
                        BuildListRecord{index, build, slot, cond.value, NarrowKind(cond.kind)});
          }
        }
      }
    }
    // With no rules the strings are empty, and the eleven files are still set.
    DataSet& out = context_.out;
    out.SetContent(kPhraseRuleFile, std::move(phrs));
    out.SetContent(kComponentCondFile, std::move(conds));
    out.SetContent(kAgreementFile, std::move(agreements));
    out.SetContent(kInheritanceFile, std::move(inheritances));
    out.SetContent(kAttributeAssignmentFile, std::move(attributes));
    out.SetContent(kRoleAssignmentFile, std::move(roles));
    out.SetContent(kRuleRelationFile, std::move(relations));
    out.SetContent(kBuildStringFile, std::move(builds));
    out.SetContent(kBuildCondFile, std::move(buildConds));
    out.SetContent(kBuildAssignmentFile, std::move(buildAssignments));
    out.SetContent(kBuildConstituentCondFile, std::move(buildConstituentConds));
  }

 private:
  // Add lets four kinds through to this method, and the last branch takes the one that remains,
  // continue. Another kind let through there needs a branch of its own here, or it would set the
  // continue flag.
  void AddToBuild(const SourceRecord& r, BuildSource& b) {
    const std::string& kind = r.fields[0];
    if (kind == "if") {
      Expect(r, 2, 2);
      for (const WordCond& c : Conditions(context_, r, r.fields[1])) b.own.push_back(c);
    } else if (kind == "if-role") {
      Expect(r, 3, 3);
      WordCondsArray& list = b.bySlot[Slot(r, declarations_, r.fields[1])];
      for (const WordCond& c : Conditions(context_, r, r.fields[2])) list.push_back(c);
    } else if (kind == "pass") {
      Expect(r, 3, 3);
      WordCondsArray& list = b.byConstituent[Constituent(r, 1, b.constituentsNamed)];
      for (const WordCond& a : Conditions(context_, r, r.fields[2])) list.push_back(a);
    } else {
      Expect(r, 1, 1);
      b.continueFlag = 1;
    }
  }

  // Runs once the records are all in, because a role or agree record may stand before the comp
  // record it refers to. The count in chainValues accumulates over the rules, so the caller must
  // start it at 0.
  void Check(const RuleSource& rule, std::int32_t& chainValues) const {
    const std::size_t k = rule.components.size();
    if (k == 0) rule.at->Fail("the rule has no components");
    if (k > static_cast<std::size_t>(kMaxRuleComponents)) {
      rule.at->Fail("the rule has " + std::to_string(k) + " components; a phrase holds at most " +
                    std::to_string(kMaxRuleComponents));
    }
    for (std::size_t c = 0; c < k; ++c) CheckCategory(context_, rule.components[c], c + 1);
    auto checkNamed = [k](const std::vector<std::pair<const SourceRecord*, std::int32_t>>& named) {
      for (const auto& [at, n] : named) {
        if (n < 1 || static_cast<std::size_t>(n) > k) {
          at->Fail("constituent " + std::to_string(n) + " does not exist; the rule has " +
                   std::to_string(k) + (k == 1 ? " component" : " components"));
        }
      }
    };
    checkNamed(rule.constituentsNamed);
    for (const BuildSource& b : rule.builds) checkNamed(b.constituentsNamed);
    // A rule of five components adds 5 - 2 = 3 sub-phrase categories; one or two components add
    // none. The guard is needed because k is unsigned, and 1 - 2 would wrap.
    if (k > 2) chainValues += static_cast<std::int32_t>(k - 2);
  }

  CompileContext& context_;
  const CollocationNames& collocations_;
  Declarations declarations_;
  std::vector<RuleSource> rules_;
  std::set<std::string, std::less<>> names_;
};

}  // namespace

void CompileRules(CompileContext& context, const CollocationNames& collocations) {
  // RuleCompiler keeps pointers into this vector, so after the clean-up below it must neither
  // change nor go away before Write returns.
  std::vector<SourceRecord> records =
      ReadSourceTable(context.SourcePath("rules.tsv"), /*optional=*/true);
  // Leading tabs indent the records of a rule; the keyword is the first field that is not empty.
  for (SourceRecord& r : records) {
    std::size_t first = 0;
    while (first < r.fields.size() && Trimmed(r.fields[first]).empty()) ++first;
    // Dropping the leading empty fields puts the keyword at index 0, so the field numbers used in
    // Declare and Add hold at whatever depth a record is indented. Empty fields further along keep
    // their place.
    r.fields.erase(r.fields.begin(), r.fields.begin() + static_cast<std::ptrdiff_t>(first));
    if (!r.fields.empty()) r.fields[0] = Trimmed(r.fields[0]);
  }
  RuleCompiler compiler(context, collocations);
  // Declarations first, so that a rule may use a slot named further down.
  for (const SourceRecord& r : records) {
    if (r.fields[0] == "slot" || r.fields[0] == "relation") compiler.Declare(r);
  }
  for (const SourceRecord& r : records) {
    // The opposite of the test in the loop above, so a record reaches exactly one of the two
    // methods. Unknown keywords land in Add, which refuses them.
    if (r.fields[0] != "slot" && r.fields[0] != "relation") compiler.Add(r);
  }
  compiler.Write();
}

}  // namespace lexmira::datac
