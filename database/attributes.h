// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Grammatical and semantic properties are attribute values: small integers below 1024, each in
// exactly one attribute group. Collections of values come in two forms: the sorted WordArray list
// and the 1024-bit attribute set, where a group's precomputed word range and clear mask let
// SetInSet drop the group's old value in a few word operations.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "database/attribute_ids.h"

namespace lexmira {

using WordArray = std::vector<std::int32_t>;

struct AttributeSet {
  std::array<std::uint32_t, kAttributeSetBits / 32> words{};
  bool operator==(const AttributeSet&) const = default;
};

// "DATA\ATTRS.DAT", 144 bytes a record; a record's position is its group number.
//   0  uint32     not used
//   4  int32      first mask word (0..31)
//   8  int32      last mask word
//  12  32×uint32  clear mask: 0 bits for this group's values, 1 elsewhere
// 140  4 bytes    a text reference saved with the record; carries nothing
struct AttributeGroup {
  static constexpr std::size_t kSize = 144;
  std::uint32_t unused = 0;
  std::int32_t firstWord = 0;
  std::int32_t lastWord = -1;
  std::array<std::uint32_t, 32> clearMask{};
  std::string name;  // kept empty; the file holds no text for it

  template <typename F>
  void Layout(F& f) {
    f.U32(unused);
    f.I32(firstWord);
    f.I32(lastWord);
    for (std::uint32_t& w : clearMask) f.U32(w);
    f.Ignored(4);
  }
};

// "DATA/POSDEFS.DAT", 12 bytes a record.
//   0 uint32 word class   4 uint32 category   8 uint32 default value
struct CategoryDefault {
  static constexpr std::size_t kSize = 12;
  std::uint32_t wordClass = 0;
  std::uint32_t category = 0;
  std::uint32_t value = 0;

  template <typename F>
  void Layout(F& f) {
    f.U32(wordClass);
    f.U32(category);
    f.U32(value);
  }
};

// The loaded tables. One instance for the process, built at start-up; CompileRules appends
// values of the category group before the engine is ready, and nothing changes afterwards.
class AttributeTables {
 public:
  // "DATA\ATTRS.DAT" and "DATA/ATTRVALS.DAT".
  void LoadAttributeTables(const std::string& programDir);
  void LoadCategoryDefaults(const std::string& programDir);  // "DATA/POSDEFS.DAT"
  void LoadSpTable(const std::string& programDir);           // "DATA/SP.DAT"

  std::int32_t ValueCount() const { return static_cast<std::int32_t>(valueGroups_.size()); }
  bool IsKnownValue(std::int32_t v) const { return v >= 0 && v < ValueCount(); }
  // The value's group; -1 for an unknown value.
  std::int32_t GroupOf(std::int32_t v) const { return IsKnownValue(v) ? valueGroups_[static_cast<std::size_t>(v)] : -1; }
  const AttributeGroup* Group(std::int32_t g) const {
    return g >= 0 && g < GroupCount() ? &groups_[static_cast<std::size_t>(g)] : nullptr;
  }
  std::int32_t GroupCount() const { return static_cast<std::int32_t>(groups_.size()); }

  // The default values of every record for the pair, in file order.
  WordArray CategoryDefaults(std::uint32_t wordClass, std::uint32_t category) const;

  // Appends a value of the group and returns it; the group's mask grows to cover it. Throws when
  // the table would reach the 1024 values an attribute set can hold.
  std::int32_t AppendValue(std::int32_t group);

  const std::vector<std::int32_t>& SpTable() const { return sp_; }

  // Replaces the tables (tests and the loader).
  void Assign(std::vector<AttributeGroup> groups, std::vector<std::int32_t> valueGroups);

 private:
  std::vector<AttributeGroup> groups_;
  std::vector<std::int32_t> valueGroups_;
  std::vector<CategoryDefault> defaults_;
  std::vector<std::int32_t> sp_;
};

// Inline, as the set operations below: the chart and the lexical stage call them in their inner
// loops.
inline AttributeTables& Attributes() {
  static AttributeTables tables;
  return tables;
}

// List operations.
void SetAttribute(WordArray& list, std::int32_t v);
void MergeAttributes(WordArray& list, const WordArray& other);
void SortAttributes(WordArray& list);
void AddUnique(WordArray& list, std::int32_t v);
std::int32_t FindGroupValue(const WordArray& list, std::int32_t group);

// Set operations.
inline void SetInSet(AttributeSet& set, std::int32_t v) {
  const AttributeTables& t = Attributes();
  if (!t.IsKnownValue(v)) return;
  if (const AttributeGroup* g = t.Group(t.GroupOf(v))) {
    for (std::int32_t w = g->firstWord; w <= g->lastWord; ++w) {
      set.words[static_cast<std::size_t>(w)] &= g->clearMask[static_cast<std::size_t>(w)];
    }
  }
  set.words[static_cast<std::size_t>(v / 32)] |= 1u << (v % 32);
}

inline void ClearInSet(AttributeSet& set, std::int32_t v) {
  if (v < 0 || v >= kAttributeSetBits) return;
  set.words[static_cast<std::size_t>(v / 32)] &= ~(1u << (v % 32));
}

inline bool TestInSet(const AttributeSet& set, std::int32_t v) {
  if (v < 0 || v >= kAttributeSetBits) return false;
  return (set.words[static_cast<std::size_t>(v / 32)] >> (v % 32)) & 1u;
}

inline std::int32_t GroupValueInSet(const AttributeSet& set, std::int32_t group) {
  const AttributeGroup* g = Attributes().Group(group);
  if (g == nullptr) return -1;
  for (std::int32_t w = g->firstWord; w <= g->lastWord; ++w) {
    const std::uint32_t bits =
        set.words[static_cast<std::size_t>(w)] & ~g->clearMask[static_cast<std::size_t>(w)];
    if (bits != 0) return w * 32 + __builtin_ctz(bits);
  }
  return -1;
}
void CopySet(AttributeSet& dest, const AttributeSet& src);
void SetListInSet(AttributeSet& set, const WordArray& list);
void ClearSet(AttributeSet& set);

// The word range and clear mask of a group from the groups of every value; the compiler writes
// these, and AppendValue recomputes one.
AttributeGroup ComputeGroupMask(std::int32_t group, const std::vector<std::int32_t>& valueGroups);

}  // namespace lexmira
