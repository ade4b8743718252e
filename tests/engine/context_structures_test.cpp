// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "engine/context_hash.h"
#include "engine/relation_cache.h"

namespace lexmira {
namespace {

TEST(ContextHash, AddsUpValuesAndProbesPastCollisions) {
  ContextHash hash;
  hash.ContextAdd(7, 5);
  hash.ContextAdd(7, 3);
  hash.ContextAdd(7 + ContextHash::kSlots, 11);  // same home slot
  hash.ContextAdd(-1 - ContextHash::kSlots, 2);  // negative keys take a non-negative slot
  EXPECT_EQ(hash.Value(7, 1), 8);
  EXPECT_EQ(hash.Value(7 + ContextHash::kSlots, 1), 11);
  EXPECT_EQ(hash.Value(-1 - ContextHash::kSlots, 1), 2);
  EXPECT_EQ(hash.Value(8, 1), 1);
  hash.Clear();
  EXPECT_FALSE(hash.Contains(7));
}

TEST(ContextHash, AFullNeighbourhoodDropsTheKeyInsteadOfLoopingForever) {
  ContextHash hash;
  for (std::int32_t i = 0; i < ContextHash::kMaxProbes; ++i) hash.ContextAdd(i * ContextHash::kSlots, 1);
  hash.ContextAdd(-ContextHash::kSlots, 1);  // home slot 0 too
  EXPECT_FALSE(hash.Contains(-ContextHash::kSlots));
  EXPECT_TRUE(hash.Contains(0));
}

TEST(RelationCache, HitsMissesAndTheWipe) {
  RelationCache cache;
  EXPECT_FALSE(cache.Get(1, 2, 3));
  cache.Put(1, 2, 3, {0.5f, 9});
  auto hit = cache.Get(1, 2, 3);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->score, 0.5f);
  EXPECT_EQ(hit->object, 9);
  EXPECT_FALSE(cache.Get(2, 1, 3));
  EXPECT_EQ(RelationCache::HomeSlot(1, 2, 3), (65535 + 126 + 3) % 32767);
  EXPECT_EQ(RelationCache::HomeSlot(-1, 0, 0), 65535 % 32767);

}

TEST(RelationCache, LongProbesWipeTheCache) {
  // (0, 0, k) has home slot k: a run of occupied slots from 1 to 103.
  RelationCache cache;
  for (std::int32_t k = 1; k <= 103; ++k) cache.Put(0, 0, k, {1.0f, k});
  ASSERT_TRUE(cache.Get(0, 0, 50));
  // Home slot 1 again, absent: 101 probes find neither it nor an empty slot.
  EXPECT_FALSE(cache.Get(0, 0, 1 + RelationCache::kEntries));
  EXPECT_FALSE(cache.Get(0, 0, 50));

  for (std::int32_t k = 1; k <= 103; ++k) cache.Put(0, 0, k, {1.0f, k});
  cache.Put(0, 0, 1 + RelationCache::kEntries, {2.0f, 7});  // wipes, then takes its home slot
  EXPECT_FALSE(cache.Get(0, 0, 50));
  auto hit = cache.Get(0, 0, 1 + RelationCache::kEntries);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, 7);
}

}  // namespace
}  // namespace lexmira
