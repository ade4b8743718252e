// SPDX-License-Identifier: GPL-3.0-or-later

#include "compile_attributes.h"

#include "database/attributes.h"
#include "database/record_layout.h"

namespace lexmira::datac {

// Turns the attribute source table into four binary tables, with named groups and values resolved
// to numbers on the way. AttributeNames keeps two maps for groups and two for values; the Add
// methods reject a repeated name or number before touching either map, so the pairs stay in step.
// CompileAttributes must register groups before values, and values before it resolves defaults,
// because each step looks up names from the one before. Numbers double as record positions in the
// mask and value tables, which is why gaps are filled rather than skipped.
void AttributeNames::AddGroup(const SourceRecord& at, const std::string& name, std::int32_t number) {
  if (number < 0) at.Fail("group number must not be negative");
  if (groups_.count(name) != 0) at.Fail("group \"" + name + "\" is defined twice");
  if (groupName_.count(number) != 0) at.Fail("group number " + std::to_string(number) + " is used twice");
  groups_.emplace(name, number);
  groupName_.emplace(number, name);
}

// The number must fit an attribute set, so it lies in 0..kAttributeSetBits - 1. The group is taken
// as given: the caller resolves it first, which is where an unknown group name fails.
void AttributeNames::AddValue(const SourceRecord& at, const std::string& name, std::int32_t number,
                              std::int32_t group) {
  if (number < 0 || number >= kAttributeSetBits) {
    at.Fail("value number " + std::to_string(number) + " is outside 0.." + std::to_string(kAttributeSetBits - 1));
  }
  if (values_.count(name) != 0) at.Fail("value \"" + name + "\" is defined twice");
  if (valueGroup_.count(number) != 0) at.Fail("value number " + std::to_string(number) + " is used twice");
  values_.emplace(name, number);
  valueGroup_.emplace(number, group);
}

// Relies on Fail not returning, since the next line dereferences the iterator. The same holds for
// Group.
std::int32_t AttributeNames::Value(const SourceRecord& at, std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end()) at.Fail("unknown attribute value \"" + std::string(name) + "\"");
  return it->second;
}

std::int32_t AttributeNames::Group(const SourceRecord& at, std::string_view name) const {
  auto it = groups_.find(name);
  if (it == groups_.end()) at.Fail("unknown attribute group \"" + std::string(name) + "\"");
  return it->second;
}

// Gives one number per name in the order written; repeated names are not merged, and the first
// unknown one fails.
std::vector<std::int32_t> AttributeNames::Values(const SourceRecord& at, std::string_view names) const {
  std::vector<std::int32_t> out;
  for (const std::string& name : SplitNames(names)) out.push_back(Value(at, name));
  return out;
}

// -1 means that the number is not defined. CheckFixedNumbers uses this to tell a missing value
// from one in the wrong group.
std::int32_t AttributeNames::GroupOfValue(std::int32_t value) const {
  auto it = valueGroup_.find(value);
  return it == valueGroup_.end() ? -1 : it->second;
}

// Takes the highest number plus one, not the count: values 0 and 5 alone need a table of 6. This
// needs the map to be ordered by number.
std::int32_t AttributeNames::ValueTableSize() const {
  return valueGroup_.empty() ? 0 : valueGroup_.rbegin()->first + 1;
}

namespace {

// The program uses these numbers as constants, so a source table that leaves them out or moves
// them to another group is refused here.
void CheckFixedNumbers(const AttributeNames& names, const SourceRecord& where) {
  struct Fixed {
    std::int32_t value;
    std::int32_t group;
    const char* meaning;
  };
  const Fixed required[] = {
      {kCapitalFirst, kLetterCaseGroup, "first letter upper case"},
      {kAllCapitals, kLetterCaseGroup, "all letters upper case"},
      {kNumberCategory, kCategoryGroup, "category of a number"},
      {kUnknownWordCategory, kCategoryGroup, "category of an unknown word"},
      {kCompoundPartCategory, kCategoryGroup, "category of a compound part"},
  };
  if (names.GroupNames().count(kCategoryGroup) == 0) where.Fail("group 1 (category) must be defined");
  if (names.GroupNames().count(kLetterCaseGroup) == 0) where.Fail("group 214 (letter case) must be defined");
  for (const Fixed& f : required) {
    const std::int32_t group = names.GroupOfValue(f.value);
    if (group != f.group) {
      where.Fail("value " + std::to_string(f.value) + " (" + f.meaning + ") must be defined in group " +
                 std::to_string(f.group));
    }
  }
  // These categories are optional: an undefined one passes, and only one placed in a different
  // group fails.
  for (std::int32_t category : kFixedCategories) {
    const std::int32_t group = names.GroupOfValue(category);
    if (group != -1 && group != kCategoryGroup) {
      where.Fail("value " + std::to_string(category) + " is a part of speech and belongs to group 1");
    }
  }
}

}  // namespace

void CompileAttributes(CompileContext& context) {
  const std::string path = context.SourcePath("attributes.tsv");
  const std::vector<SourceRecord> records = ReadSourceTable(path);
  AttributeNames& names = context.attributes;
  // Defaults wait until all values are known, since they may name values further down. The
  // pointers stay valid because records is not changed after reading.
  std::vector<const SourceRecord*> defaults;
  std::string sp;

  // Groups first, so values may name a group defined further down.
  for (const SourceRecord& r : records) {
    if (r.Field(0, "kind") == "group") names.AddGroup(r, r.Field(2, "group name"), r.Int(1, "group number"));
  }
  for (const SourceRecord& r : records) {
    const std::string& kind = r.fields[0];
    if (kind == "group") continue;
    if (kind == "value") {
      names.AddValue(r, r.Field(2, "value name"), r.Int(1, "value number"), names.Group(r, r.Field(3, "group name")));
    } else if (kind == "default") {
      defaults.push_back(&r);
    } else if (kind == "sp") {
      WriteRecord(sp, Int32Record{r.Int(1, "SP value")});
    } else {
      r.Fail("unknown record kind \"" + kind + "\" (expected group, value, default or sp)");
    }
  }
  const SourceRecord fileStart{path, 1, {}};
  CheckFixedNumbers(names, fileStart);
  const std::int32_t tableSize = names.ValueTableSize();
  // The phrase rules add their values behind the table, so both counts together must fit. A sum
  // equal to kAttributeSetBits already fails.
  if (tableSize + context.valuesAppendedByRules >= kAttributeSetBits) {
    fileStart.Fail("the value table (" + std::to_string(tableSize) + " values, " +
                   std::to_string(context.valuesAppendedByRules) +
                   " more appended by the phrase rules) must stay below " + std::to_string(kAttributeSetBits));
  }

  // Unused numbers keep -1. Values 0 and 2 in group 1 give {1, -1, 1}.
  std::vector<std::int32_t> valueGroups(static_cast<std::size_t>(tableSize), -1);
  for (const auto& [value, group] : names.ValueGroups()) valueGroups[static_cast<std::size_t>(value)] = group;
  const std::int32_t groupCount = names.GroupNames().empty() ? 0 : names.GroupNames().rbegin()->first + 1;

  std::string attrs;
  // A mask is written for each number up to the highest group, defined or not, so that the record
  // position is the group number. A highest group of 214 gives 215 records.
  for (std::int32_t g = 0; g < groupCount; ++g) WriteRecord(attrs, ComputeGroupMask(g, valueGroups));
  std::string vals;
  for (std::int32_t group : valueGroups) WriteRecord(vals, Int32Record{group});
  std::string posdefs;
  for (const SourceRecord* r : defaults) {
    const std::int32_t category = names.Value(*r, r->Field(2, "category"));
    if (names.GroupOfValue(category) != kCategoryGroup) r->Fail("\"" + r->fields[2] + "\" is not a category");
    // The casts of category and default value lose nothing, since AddValue admits no negative
    // number.
    WriteRecord(posdefs, CategoryDefault{static_cast<std::uint32_t>(r->Int(1, "word class")),
                                         static_cast<std::uint32_t>(category),
                                         static_cast<std::uint32_t>(names.Value(*r, r->Field(3, "default value")))});
  }
  context.out.SetContent("DATA\\ATTRS.DAT", std::move(attrs));
  context.out.SetContent("DATA/ATTRVALS.DAT", std::move(vals));
  context.out.SetContent("DATA/POSDEFS.DAT", std::move(posdefs));
  context.out.SetContent("DATA/SP.DAT", std::move(sp));
}

}  // namespace lexmira::datac
