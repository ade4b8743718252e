// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The inflexion details: what each inflexion id means grammatically. Analysis yields inflexion
// ids; the meaning lookup turns them into attribute values here. Synthesis goes the other way:
// from the values a target word must express, choose the inflexion id, then build the form from
// the word's group. The record layout is shared by the loader and the data compiler; the table is
// loaded once at start-up and read-only afterwards.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "database/attributes.h"

namespace lexmira {

inline constexpr std::size_t kInflexionValueSlots = 8;

// "DATA\INFLDETS.DAT", a plain file of 24-byte records; a record's position is its inflexion id.
//   0 int32      inflexion class: the wordClass of the words that have this inflexion
//   4 8×uint16   attribute values the form expresses; 0 marks an empty slot, used slots first
//  20 4 bytes    not read
struct InflexionDetail {
  static constexpr std::size_t kSize = 24;
  std::int32_t inflexionClass = 0;
  std::array<std::uint16_t, kInflexionValueSlots> values{};

  template <typename F>
  void Layout(F& f) {
    f.I32(inflexionClass);
    for (std::uint16_t& v : values) f.U16(v);
    f.Ignored(4);
  }
};

// "DATA\INFLDETS.DAT"; a missing file raises "File not found: …".
void LoadInflexionDetails(const std::string& programDir);
const std::vector<InflexionDetail>& InflexionDetails();
// Replaces the table (the loader and tests).
void SetInflexionDetails(std::vector<InflexionDetail> details);

// The record's values in slot order up to the first empty slot, unsorted (the meaning lookup
// merges them and sorts the result). -1, the base form, has none; any other id outside the
// table raises an error.
WordArray InflexionAttributes(std::int32_t inflexion);

// The most specific inflexion of the class whose every value is among values; the lowest id among
// equally specific ones; -1 when none fits. A record without values is never chosen. The table is
// small (one record per inflexion of every part of speech) and is scanned whole.
std::int32_t ChooseInflexion(std::int32_t inflexionClass, const WordArray& values);

// The form with its group's base ending replaced by the group's first ending for the inflexion.
// The form is returned unchanged when the group or the ending does not exist (so -1 gives the
// dictionary form). Whether the form really ends with the base ending is not tested: a base
// ending longer than the form removes the whole form.
std::u16string MakeInflectedForm(const std::u16string& form, std::int32_t group,
                                 std::int32_t inflexion);

}  // namespace lexmira
