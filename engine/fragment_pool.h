// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The fragment pool: blocks of 4096 fragments, at most 256 blocks, and a free list of handles.
// A handle never moves, so a reference stays valid while its fragment is in use.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/fragment.h"

namespace lexmira {

class FEManager {
 public:
  static constexpr int kBlockSize = 4096;
  static constexpr int kMaxBlocks = 256;
  static constexpr int kSlotBits = 24;

  // A cleared fragment's handle; throws when 256 blocks are in use.
  FragmentRef Allocate();
  // The same handle Allocate would give, its fragment left as it was: for a caller that
  // overwrites the whole fragment at once (clearing a fragment costs as much as copying one).
  FragmentRef AllocateForCopy();
  void Free(FragmentRef handle);
  // Every fragment back on the free list; blocks are kept.
  void FreeAll();

  // Inline: the chart reaches its fragments through this on every step.
  Fragment& Get(FragmentRef handle) { return SlotOf(handle).fragment; }
  const Fragment& Get(FragmentRef handle) const {
    return blocks_[static_cast<std::size_t>(handle >> kSlotBits)]
                  [static_cast<std::size_t>(handle & ((1 << kSlotBits) - 1))]
                      .fragment;
  }

  int Blocks() const { return static_cast<int>(blocks_.size()); }
  int FreeCount() const { return static_cast<int>(free_.size()); }

 private:
  struct Slot {
    FragmentRef handle;
    Fragment fragment;
  };
  void AddBlock();
  Slot& SlotOf(FragmentRef handle) {
    return blocks_[static_cast<std::size_t>(handle >> kSlotBits)]
                  [static_cast<std::size_t>(handle & ((1 << kSlotBits) - 1))];
  }

  std::vector<std::unique_ptr<Slot[]>> blocks_;
  std::vector<FragmentRef> free_;
};

}  // namespace lexmira
