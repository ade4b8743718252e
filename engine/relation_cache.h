// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Scores of relation searches between two semantic objects, per relation type. The same pairs
// recur across the many fragments of a chart; the cache is bounded and wiped, never rehashed.

#include <array>
#include <cstdint>
#include <optional>

namespace lexmira {

struct CachedRelation {
  float score = 0;
  std::int32_t object = -1;  // semantic object of the relation found, -1 for none
};

class RelationCache {
 public:
  static constexpr std::int32_t kEntries = 32767;
  static constexpr std::int32_t kMaxProbes = 101;

  void Clear();
  // A hit, or nothing; after 101 slots without a hit or an empty slot the cache is wiped.
  std::optional<CachedRelation> Get(std::int32_t a, std::int32_t b, std::int32_t type);
  void Put(std::int32_t a, std::int32_t b, std::int32_t type, CachedRelation value);

  static std::int32_t HomeSlot(std::int32_t a, std::int32_t b, std::int32_t type);

 private:
  struct Entry {
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t type = 0;
    float score = 0;
    std::int32_t object = 0;
    bool Empty() const { return a == 0 && b == 0 && type == 0; }
  };
  std::array<Entry, kEntries> entries_{};
};

}  // namespace lexmira
