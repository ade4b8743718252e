// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A fragment is one analysis of a span of the window: what it covers, its translation, its
// source- and target-side attributes, the role fillers and children a phrase rule gave it, the
// relations still to score, and its score. Fragments are fixed-size records copied by value and
// handed out by the pool (FEManager), so the chart's hot path allocates nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "database/attributes.h"

namespace lexmira {

// A fragment reference: a pool handle, block × 2^24 + slot; kNoFragment when empty.
using FragmentRef = std::int32_t;
inline constexpr FragmentRef kNoFragment = -1;

inline constexpr int kFragmentRelations = 26;
inline constexpr int kFragmentRoles = 21;         // slots 0..20
inline constexpr int kFragmentConstituents = 21;  // numbered 1..21, stored 0..20
inline constexpr int kFragmentSemSlots = 11;

// A relation a rule asks for between two of its roles. Each side is a role number until a
// fragment holding the relation (the rule's own or a later parent) has that role filled; then
// the side is the filling fragment, kept in its own field: a role number and a fragment handle
// never share one value.
struct FragmentRelation {
  std::int32_t type = 0;
  std::int32_t roleA = 0;  // role references into the fragment's Roles
  std::int32_t roleB = 0;
  std::uint8_t flag = 0;
  FragmentRef fragmentA = kNoFragment;  // the fragment of side A once resolved
  FragmentRef fragmentB = kNoFragment;
};

// The order in which the chart compares relation sides: resolved sides first, by fragment, then
// the role numbers of unresolved ones.
constexpr std::int64_t RelationSideOrder(std::int32_t role, FragmentRef fragment) {
  return fragment != kNoFragment ? -2 - std::int64_t{fragment} : std::int64_t{role};
}

struct Fragment {
  std::uint8_t RelationCount = 0;
  std::int16_t Start = 0;
  std::int16_t Span = 0;  // last position minus first
  std::int16_t CellIndex = 0;
  std::array<FragmentRef, kFragmentRoles> Roles = EmptyRefs<kFragmentRoles>();
  std::array<FragmentRef, kFragmentConstituents> Constituents = EmptyRefs<kFragmentConstituents>();
  std::array<std::int32_t, kFragmentSemSlots> SemSlots = EmptyRefs<kFragmentSemSlots>();
  std::uint8_t SemSlotCount = 0;
  std::int32_t SourceWord = -1;   // word instance of the head source entry
  std::int32_t Translation = -1;  // word instance of the chosen translation
  std::int32_t Category = 0;
  AttributeSet LeftSet{};
  AttributeSet RightSet{};
  std::int32_t RuleIndex = -1;
  std::uint8_t Unified = 0;
  std::uint8_t Complete = 0;
  double PathBonus = 0;
  std::uint8_t Language = 0;
  double Score = 0;
  FragmentRef LeftChild = kNoFragment;
  FragmentRef RightChild = kNoFragment;
  // Last, so that ResetFragment can leave the entries past RelationCount alone.
  std::array<FragmentRelation, kFragmentRelations> Relations{};

 private:
  template <int N>
  static constexpr std::array<std::int32_t, N> EmptyRefs() {
    std::array<std::int32_t, N> a{};
    a.fill(-1);
    return a;
  }
};

static_assert(std::is_trivially_copyable_v<Fragment> && std::is_standard_layout_v<Fragment>);
static_assert(offsetof(Fragment, Relations) + sizeof(Fragment::Relations) == sizeof(Fragment),
              "the relations are the fragment's last field");

// As f = Fragment{}, but the relation entries past RelationCount keep whatever they held: nothing
// reads them, and the rule stage resets a fragment for every combination it tries.
inline void ResetFragment(Fragment& f) {
  static const Fragment empty{};
  std::memcpy(static_cast<void*>(&f), &empty, offsetof(Fragment, Relations));
}

}  // namespace lexmira
