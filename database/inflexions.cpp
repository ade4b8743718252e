// SPDX-License-Identifier: GPL-3.0-or-later

#include "inflexions.h"

#include "database/data_file.h"
#include "database/record_layout.h"
#include "database/store_generation.h"
#include "database/word_store.h"
#include "base/error.h"

namespace lexmira {

namespace {
// Holds the table of inflexion details and uses it in both directions: from an inflexion to its
// attribute values, and from requested values to the best inflexion. An inflexion is identified by
// its index in the table, so the record order must agree with the numbers stored in the group
// endings. MakeInflectedForm then applies the chosen number to a word.
std::vector<InflexionDetail>& Table() {
  static std::vector<InflexionDetail> table;
  return table;
}
}  // namespace

void LoadInflexionDetails(const std::string& programDir) {
  SetInflexionDetails(
      ReadRecords<InflexionDetail>(ReadPlainFile(programDir, "DATA\\INFLDETS.DAT")));
}

const std::vector<InflexionDetail>& InflexionDetails() { return Table(); }

void SetInflexionDetails(std::vector<InflexionDetail> details) {
  NoteStoreChange();
  Table() = std::move(details);
}

WordArray InflexionAttributes(std::int32_t inflexion) {
  // -1 is what ChooseInflexion returns when nothing fits, so it means no values rather than an
  // error.
  if (inflexion == -1) return {};
  const std::vector<InflexionDetail>& table = Table();
  if (inflexion < 0 || static_cast<std::size_t>(inflexion) >= table.size()) {
    throw Error("inflexion " + std::to_string(inflexion) + " is not in the inflexion details (" +
                std::to_string(table.size()) + " records)");
  }
  WordArray values;
  for (std::uint16_t v : table[static_cast<std::size_t>(inflexion)].values) {
    if (v == 0) break;
    values.push_back(v);
  }
  return values;
}

// Picks the record of the class with the most values, all of which must be requested. For
// requested values 5, 9 and 12, a record with 5 and 9 beats one with 5 alone, and one with 5 and
// 20 is refused.
std::int32_t ChooseInflexion(std::int32_t inflexionClass, const WordArray& values) {
  const std::vector<InflexionDetail>& table = Table();
  std::int32_t best = -1;
  std::size_t bestCount = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const InflexionDetail& d = table[i];
    if (d.inflexionClass != inflexionClass) continue;
    std::size_t count = 0;
    bool fits = true;
    for (std::uint16_t v : d.values) {
      if (v == 0) continue;
      bool requested = false;
      for (std::int32_t r : values) {
        if (r == v) {
          requested = true;
          break;
        }
      }
      if (!requested) {
        fits = false;
        break;
      }
      ++count;
    }
    // The strict comparison keeps the earlier record on a tie and never picks a record without
    // values.
    if (fits && count > bestCount) {
      best = static_cast<std::int32_t>(i);
      bestCount = count;
    }
  }
  return best;
}

std::u16string MakeInflectedForm(const std::u16string& form, std::int32_t group,
                                 std::int32_t inflexion) {
  const InflexionGroup* g = FindGroup(group);
  if (g == nullptr) return form;
  for (const GroupEnding& e : g->endings) {
    if (e.inflexion != inflexion) continue;
    // The base ending is removed by length, without comparing its letters: "city" with base ending
    // "y" and new ending "ies" gives "cities". A form no longer than the base ending is replaced
    // whole.
    const std::size_t cut =
        g->baseEnding.size() < form.size() ? form.size() - g->baseEnding.size() : 0;
    return form.substr(0, cut) + e.ending;
  }
  // A group with no ending for this inflexion leaves the word in its dictionary form.
  return form;
}

}  // namespace lexmira
