// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The accumulated context of a text: 2^19 slots of {key, value}, -1 when empty, open addressing
// with linear probing. Created once and cleared for every text. A text writes a small part of
// the table, so clearing puts back only the slots written since the last clear, and fills the
// whole table only when that list has grown long.

#include <cstdint>
#include <vector>

namespace lexmira {

class ContextHash {
 public:
  static constexpr std::int32_t kSlots = 1 << 19;
  // Probing gives up after this many slots: a table this full drops further keys rather than
  // searching forever (texts come nowhere near it).
  static constexpr std::int32_t kMaxProbes = 4096;

  ContextHash();
  void Clear();
  // Adds value to the key's value, or stores the key with value; dropped when no slot is found.
  void ContextAdd(std::int32_t key, std::int32_t value);
  // The key's value, or fallback when absent.
  std::int32_t Value(std::int32_t key, std::int32_t fallback) const;
  bool Contains(std::int32_t key) const;

 private:
  // The slot holding the key or the first empty one; -1 when the probe gives up.
  std::int32_t Find(std::int32_t key) const;
  void Write(std::size_t slot, std::int32_t key, std::int32_t value);

  std::vector<std::int32_t> keys_;
  std::vector<std::int32_t> values_;
  std::vector<std::int32_t> written_;  // slots that left the empty state since the last clear
};

}  // namespace lexmira
