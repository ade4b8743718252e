// SPDX-License-Identifier: GPL-3.0-or-later

#include "attributes.h"

#include "database/data_file.h"
#include "database/record_layout.h"
#include "database/store_generation.h"
#include "base/error.h"

namespace lexmira {

// Holds the attribute tables and the operations on lists and bit sets of attribute values. A value
// is its position in the value table, which gives the group it belongs to; each group carries a
// mask and a range of 32-bit words covering its values. Loading or appending fills these tables,
// and SetAttribute and FindGroupValue look groups up in them through Attributes(). Each method
// that changes the tables calls NoteStoreChange first.
void AttributeTables::LoadAttributeTables(const std::string& programDir) {
  NoteStoreChange();
  std::vector<AttributeGroup> groups = ReadRecords<AttributeGroup>(ReadPlainFile(programDir, "DATA\\ATTRS.DAT"));
  for (AttributeGroup& g : groups) {
    // A damaged record must not send SetInSet outside the set.
    if (g.firstWord < 0) g.firstWord = 0;
    if (g.lastWord > 31) g.lastWord = 31;
  }
  std::vector<std::int32_t> values;
  const std::string bytes = ReadPlainFile(programDir, "DATA/ATTRVALS.DAT");
  FieldReader reader(bytes.data(), bytes.size());
  // The n-th number in the file is the group of value n, so the order must be kept. One to three
  // stray bytes at the end are ignored.
  for (std::size_t i = 0; i < bytes.size() / 4; ++i) {
    std::int32_t group;
    reader.I32(group);
    values.push_back(group);
  }
  // Checked before Assign, so an oversized file leaves the earlier groups and values in place.
  if (values.size() > static_cast<std::size_t>(kAttributeSetBits)) {
    throw Error("DATA/ATTRVALS.DAT holds " + std::to_string(values.size()) +
                " attribute values; an attribute set holds " + std::to_string(kAttributeSetBits));
  }
  Assign(std::move(groups), std::move(values));
}

void AttributeTables::LoadCategoryDefaults(const std::string& programDir) {
  NoteStoreChange();
  defaults_ = ReadRecords<CategoryDefault>(ReadPlainFile(programDir, "DATA/POSDEFS.DAT"));
}

void AttributeTables::LoadSpTable(const std::string& programDir) {
  NoteStoreChange();
  const std::string bytes = ReadPlainFile(programDir, "DATA/SP.DAT");
  FieldReader reader(bytes.data(), bytes.size());
  sp_.assign(bytes.size() / 4, 0);
  for (std::int32_t& v : sp_) reader.I32(v);
}

void AttributeTables::Assign(std::vector<AttributeGroup> groups, std::vector<std::int32_t> valueGroups) {
  NoteStoreChange();
  groups_ = std::move(groups);
  valueGroups_ = std::move(valueGroups);
}

// Gives the matches in file order, repeats included, and an empty list when there is none.
WordArray AttributeTables::CategoryDefaults(std::uint32_t wordClass, std::uint32_t category) const {
  WordArray out;
  for (const CategoryDefault& d : defaults_) {
    if (d.wordClass == wordClass && d.category == category) out.push_back(static_cast<std::int32_t>(d.value));
  }
  return out;
}

std::int32_t AttributeTables::AppendValue(std::int32_t group) {
  // Refused before anything changes, so a full table stays as it was.
  if (ValueCount() >= kAttributeSetBits) {
    throw Error("the attribute value table is full: an attribute set holds " +
                std::to_string(kAttributeSetBits) + " values");
  }
  NoteStoreChange();
  valueGroups_.push_back(group);
  // A negative group still takes up a value number but has no mask to update.
  if (group >= 0) {
    if (group >= GroupCount()) groups_.resize(static_cast<std::size_t>(group) + 1);
    groups_[static_cast<std::size_t>(group)] = ComputeGroupMask(group, valueGroups_);
  }
  return ValueCount() - 1;
}

// Builds the mask with a 0 bit for each value of the group. Values 5 and 40 give words 0 to 1,
// with bit 5 cleared in word 0 and bit 8 in word 1. A group without values keeps lastWord at -1,
// below firstWord, so its range is empty.
AttributeGroup ComputeGroupMask(std::int32_t group, const std::vector<std::int32_t>& valueGroups) {
  AttributeGroup g;
  g.clearMask.fill(0xFFFFFFFFu);
  g.firstWord = 0;
  g.lastWord = -1;
  bool any = false;
  for (std::size_t v = 0; v < valueGroups.size() && v < static_cast<std::size_t>(kAttributeSetBits); ++v) {
    if (valueGroups[v] != group) continue;
    const auto word = static_cast<std::int32_t>(v / 32);
    if (!any || word < g.firstWord) g.firstWord = word;
    if (!any || word > g.lastWord) g.lastWord = word;
    any = true;
    g.clearMask[v / 32] &= ~(1u << (v % 32));
  }
  return g;
}

// Replaces the first value of the same group where it stands, so the list keeps its order; a value
// the tables do not know is dropped silently.
void SetAttribute(WordArray& list, std::int32_t v) {
  const AttributeTables& t = Attributes();
  if (!t.IsKnownValue(v)) return;
  const std::int32_t group = t.GroupOf(v);
  for (std::int32_t& existing : list) {
    if (t.GroupOf(existing) == group) {
      existing = v;
      return;
    }
  }
  list.push_back(v);
}

// On a clash of groups the value from other wins.
void MergeAttributes(WordArray& list, const WordArray& other) {
  for (std::int32_t v : other) SetAttribute(list, v);
}

void SortAttributes(WordArray& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (std::size_t j = i + 1; j < list.size(); ++j) {
      if (list[j] < list[i]) std::swap(list[i], list[j]);
    }
  }
}

// Compares values, not groups, so unlike SetAttribute it can leave two values of one group in the
// list.
void AddUnique(WordArray& list, std::int32_t v) {
  for (std::int32_t existing : list) {
    if (existing == v) return;
  }
  list.push_back(v);
}

std::int32_t FindGroupValue(const WordArray& list, std::int32_t group) {
  for (std::int32_t v : list) {
    if (Attributes().GroupOf(v) == group) return v;
  }
  return -1;
}

// Passes each set bit to SetInSet instead of copying words, and does not empty dest first.
// Clearing the lowest bit each round visits only the set ones: bit 8 of word 1 is value 40.
void CopySet(AttributeSet& dest, const AttributeSet& src) {
  for (std::int32_t w = 0; w < kAttributeSetBits / 32; ++w) {
    for (std::uint32_t bits = src.words[static_cast<std::size_t>(w)]; bits != 0; bits &= bits - 1) {
      SetInSet(dest, w * 32 + __builtin_ctz(bits));
    }
  }
}

void SetListInSet(AttributeSet& set, const WordArray& list) {
  for (std::int32_t v : list) SetInSet(set, v);
}

void ClearSet(AttributeSet& set) { set.words.fill(0); }

}  // namespace lexmira
