// SPDX-License-Identifier: GPL-3.0-or-later

#include "context_data.h"

#include <algorithm>

#include "database/data_file.h"
#include "database/load_warnings.h"
#include "database/record_layout.h"
#include "database/slot_probe.h"
#include "base/error.h"

namespace lexmira {

// Loads a keyed multimap from three files (slot table, heads, pairs) and walks one key's pairs at
// a time. Find probes the slots for a head and turns that head into a range of pairs, which Next
// then delivers one by one. The range is kept in the object, so a second Find on the same set ends
// the walk in progress.
void ContextDataHash::Clear() {
  slots_.assign(kContextDataSlots, -1);
  heads_.clear();
  pairs_.clear();
  found_ = -1;
  next_ = end_ = 0;
}

void ContextDataHash::Create(const std::string& programDir, std::string_view setName) {
  Clear();
  const std::string prefix = "Data\\" + std::string(setName);
  try {
    slots_ = ReadSlotTable(programDir, prefix + "Hash.dat", kContextDataSlots);
    heads_ = ReadRecords<ContextHead>(ReadSizedPayload(programDir, prefix + "Head.dat"));
    pairs_ = ReadRecords<ContextPair>(ReadSizedPayload(programDir, prefix + "Data.dat"));
  } catch (...) {
    // Context data only refines the ranking: without it the set is empty.
    Clear();
    // A failure at the second or third file leaves earlier tables already filled, so all are
    // cleared together before the warning; lookups then find only empty slots.
    WarnDataFile(CurrentExceptionMessage() + " (translating without the context data " +
                 std::string(setName) + ")");
  }
}

void ContextDataHash::Find(std::int32_t key) {
  found_ = -1;
  next_ = end_ = 0;
  if (key < 0) return;
  // Different keys can share a home slot, so the key in the head decides the match: 2 and 524,290
  // both start at slot 2.
  const std::int64_t s =
      ProbeSlots(slots_, ContextDataHome(key), heads_.size(),
                 [&](std::int32_t h) { return heads_[static_cast<std::size_t>(h)].key == key; });
  if (s < 0) return;
  found_ = slots_[static_cast<std::size_t>(s)];
  const ContextHead& head = heads_[static_cast<std::size_t>(found_)];
  // A damaged head cannot reach outside the pairs.
  const std::int64_t first =
      std::clamp<std::int64_t>(head.first, 0, static_cast<std::int64_t>(pairs_.size()));
  // The sum is taken in 64 bits so that it cannot overflow, and a negative count gives an empty
  // run. With 12 pairs, first 10 and count 5 give the range 10 to 12.
  const std::int64_t last = std::clamp<std::int64_t>(std::int64_t{head.first} + head.count, first,
                                                     static_cast<std::int64_t>(pairs_.size()));
  next_ = static_cast<std::size_t>(first);
  end_ = static_cast<std::size_t>(last);
}

bool ContextDataHash::Next(std::int32_t& id, std::int32_t& weight) {
  if (next_ >= end_) return false;
  id = pairs_[next_].id;
  weight = pairs_[next_].weight;
  ++next_;
  return true;
}

ContextDataHash& ContextDataCD() {
  static ContextDataHash set;
  return set;
}

ContextDataHash& ContextDataRCD() {
  static ContextDataHash set;
  return set;
}

void LoadContextData(const std::string& programDir) {
  ContextDataCD().Create(programDir, "CD");
  ContextDataRCD().Create(programDir, "RCD");
}

}  // namespace lexmira
