// SPDX-License-Identifier: GPL-3.0-or-later

#include "fragment_pool.h"

#include "base/error.h"

namespace lexmira {

void FEManager::AddBlock() {
  if (Blocks() >= kMaxBlocks) throw Error("fragment pool exhausted");
  const int block = Blocks();
  blocks_.emplace_back(new Slot[kBlockSize]);
  // Pushed slot 0 first, so the last slot of the block is handed out first.
  free_.reserve(free_.size() + kBlockSize);
  for (int slot = 0; slot < kBlockSize; ++slot) {
    const FragmentRef handle = (block << kSlotBits) + slot;
    blocks_.back()[static_cast<std::size_t>(slot)].handle = handle;
    free_.push_back(handle);
  }
}

FragmentRef FEManager::Allocate() {
  const FragmentRef handle = AllocateForCopy();
  Get(handle) = Fragment{};
  return handle;
}

FragmentRef FEManager::AllocateForCopy() {
  if (free_.empty()) AddBlock();
  const FragmentRef handle = free_.back();
  free_.pop_back();
  return handle;
}

void FEManager::Free(FragmentRef handle) {
  // The handle stored in front of the fragment is the one pushed, as the pool always did.
  free_.push_back(SlotOf(handle).handle);
}

void FEManager::FreeAll() {
  free_.clear();
  for (int block = 0; block < Blocks(); ++block) {
    for (int slot = 0; slot < kBlockSize; ++slot) free_.push_back((block << kSlotBits) + slot);
  }
}

}  // namespace lexmira
