// SPDX-License-Identifier: GPL-3.0-or-later

#include "relation_cache.h"

#include <cstdlib>

namespace lexmira {

// Keeps relation results in a fixed open-addressed table. Put and Get both start at HomeSlot and
// walk forward one slot at a time, wrapping at the end. Entries are not removed one by one, so an
// empty slot proves that a key is absent, and a walk that grows too long empties the whole table.
void RelationCache::Clear() { entries_.fill(Entry{}); }

std::int32_t RelationCache::HomeSlot(std::int32_t a, std::int32_t b, std::int32_t type) {
  // 32-bit arithmetic, wrapping as the stored tables were built.
  const auto mixed = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * 65535u +
                                               static_cast<std::uint32_t>(b) * 63u +
                                               static_cast<std::uint32_t>(type));
  // Widened first, because the magnitude of the lowest 32-bit value does not fit in 32 bits. For
  // a=1, b=2, type=3 the sum is 65664, giving slot 130.
  const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(mixed));
  return static_cast<std::int32_t>(magnitude % kEntries);
}

std::optional<CachedRelation> RelationCache::Get(std::int32_t a, std::int32_t b, std::int32_t type) {
  std::int32_t slot = HomeSlot(a, b, type);
  for (std::int32_t probe = 0; probe < kMaxProbes; ++probe) {
    const Entry& e = entries_[static_cast<std::size_t>(slot)];
    if (e.Empty()) return std::nullopt;
    if (e.a == a && e.b == b && e.type == type) return CachedRelation{e.score, e.object};
    slot = slot + 1 == kEntries ? 0 : slot + 1;
  }
  Clear();
  return std::nullopt;
}

void RelationCache::Put(std::int32_t a, std::int32_t b, std::int32_t type, CachedRelation value) {
  std::int32_t slot = HomeSlot(a, b, type);
  for (std::int32_t probe = 0; !entries_[static_cast<std::size_t>(slot)].Empty(); ++probe) {
    if (probe > kMaxProbes) {
      // After the wipe the home slot is surely free.
      Clear();
      slot = HomeSlot(a, b, type);
      break;
    }
    slot = slot + 1 == kEntries ? 0 : slot + 1;
  }
  entries_[static_cast<std::size_t>(slot)] = {a, b, type, value.score, value.object};
}

}  // namespace lexmira
