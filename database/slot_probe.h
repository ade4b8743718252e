// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Linear probing over the int32 slot tables of the stores: every slot holds an entry index or
// -1 for an empty slot; a key's run starts at its home slot and ends at the first empty one, the
// slot after the last being slot 0. The readers and the data compiler walk the tables only
// through these two functions.
//
// The walk is bounded for damaged tables. A slot that could not be read from its file is -1
// (the slot-table reader sees to that), a slot naming no entry is occupied but matches nothing,
// and a sound table holds each entry at most once, so no run is longer than the entry count: a
// walk stops after that many occupied slots instead of going round a table that holds the same
// entry in every slot and delivering it a million times.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lexmira {

// Calls match(entry) for each occupied slot of the run from home whose entry lies in
// [0, entryCount), until match returns true; returns that slot, or -1 when the run ends first.
// A match that always returns false visits the whole run (the "deliver every entry" walks).
template <typename Match>
std::int64_t ProbeSlots(std::span<const std::int32_t> slots, std::size_t home,
                        std::size_t entryCount, Match&& match) {
  const std::size_t n = slots.size();
  if (n == 0 || entryCount == 0) return -1;
  std::size_t s = home % n;
  const std::size_t limit = entryCount < n ? entryCount : n;
  for (std::size_t step = 0; step < limit; ++step, s = s + 1 == n ? 0 : s + 1) {
    const std::int32_t entry = slots[s];
    if (entry < 0) return -1;
    if (static_cast<std::size_t>(entry) < entryCount && match(entry)) {
      return static_cast<std::int64_t>(s);
    }
  }
  return -1;
}

// The first empty slot of the run from home, or -1 when the table is full.
inline std::int64_t FirstFreeSlot(std::span<const std::int32_t> slots, std::size_t home) {
  const std::size_t n = slots.size();
  if (n == 0) return -1;
  std::size_t s = home % n;
  for (std::size_t step = 0; step < n; ++step, s = s + 1 == n ? 0 : s + 1) {
    if (slots[s] == -1) return static_cast<std::int64_t>(s);
  }
  return -1;
}

}  // namespace lexmira
