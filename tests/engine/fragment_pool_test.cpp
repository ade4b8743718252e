// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/fragment_pool.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace lexmira {
namespace {

// Exercises a pool that hands out fragments by integer handle from fixed-size blocks. Allocate
// adds a block when no slot is free, Get turns a handle into its fragment, and Free puts the slot
// back for the next Allocate.
static_assert(std::is_trivially_copyable_v<Fragment>, "fragments are copied as records");

TEST(FEManager, HandlesNameBlockAndSlotAndAreReusedLastFreedFirst) {
  FEManager pool;
  const FragmentRef first = pool.Allocate();
  EXPECT_EQ(first, FEManager::kBlockSize - 1);  // the last slot pushed comes out first
  EXPECT_EQ(pool.Blocks(), 1);
  for (int i = 1; i < FEManager::kBlockSize; ++i) pool.Allocate();
  const FragmentRef next = pool.Allocate();  // a second block
  EXPECT_EQ(pool.Blocks(), 2);
  // The block index sits above the low kSlotBits bits, so this is the top slot of block 1.
  EXPECT_EQ(next, (1 << FEManager::kSlotBits) + FEManager::kBlockSize - 1);

  pool.Get(first).Score = 3.5;
  pool.Get(first).Roles[4] = next;
  pool.Free(next);
  // Freed last, so it comes back first; `next` follows at the final Allocate.
  pool.Free(first);
  const FragmentRef again = pool.Allocate();
  EXPECT_EQ(again, first);
  // Handed out cleared: no score, no references.
  EXPECT_EQ(pool.Get(again).Score, 0.0);
  EXPECT_EQ(pool.Get(again).Roles[4], kNoFragment);
  EXPECT_EQ(pool.Get(again).SourceWord, -1);
  EXPECT_EQ(pool.Allocate(), next);
}

TEST(FEManager, FreeAllKeepsTheBlocks) {
  FEManager pool;
  for (int i = 0; i < FEManager::kBlockSize + 5; ++i) pool.Allocate();
  pool.FreeAll();
  EXPECT_EQ(pool.Blocks(), 2);
  EXPECT_EQ(pool.FreeCount(), 2 * FEManager::kBlockSize);
}

}  // namespace
}  // namespace lexmira
