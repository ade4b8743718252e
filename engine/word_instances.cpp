// SPDX-License-Identifier: GPL-3.0-or-later

#include "word_instances.h"

#include "database/sem_objects.h"

namespace lexmira {

// Hands out slots of one growing array by index and takes them back through a free list. Growth
// can move the elements, so an index stays good where a reference may not. A new instance goes
// through TakeIndex, is filled, and is finished by Place, which must come last because it
// overwrites fields the record brought along. Shift then renumbers or releases it as the window
// moves.
void WordInstancePool::Reset() {
  items_.assign(1, Collocation{});
  inUse_.assign(1, 0);
  used_ = 0;
  free_.clear();
}

std::int32_t WordInstancePool::TakeIndex() {
  std::int32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = used_++;
    // A reset pool has one element: index 0 fits, index 1 grows both arrays to 10001.
    if (static_cast<std::size_t>(index) >= items_.size()) {
      items_.resize(items_.size() + kGrowth);
      inUse_.resize(items_.size(), 0);
    }
  }
  return index;
}

std::int32_t WordInstancePool::NewContextInstance(const Collocation& record, std::int32_t position) {
  const std::int32_t index = TakeIndex();
  Collocation& slot = items_[static_cast<std::size_t>(index)];
  slot.glid = record.glid;
  slot.contextId = record.contextId;
  Place(index, position);
  return index;
}

std::int32_t WordInstancePool::NewWordInstance(const Collocation& record, std::int32_t position) {
  const std::int32_t index = TakeIndex();
  items_[static_cast<std::size_t>(index)] = record;
  Place(index, position);
  return index;
}

void WordInstancePool::Place(std::int32_t index, std::int32_t position) {
  Collocation& slot = items_[static_cast<std::size_t>(index)];
  slot.poolTag = position;
  // A copied record or reused slot may carry another instance's object, so it is cleared first.
  slot.semObject = -1;
  AttachSemObject(slot);
  inUse_[static_cast<std::size_t>(index)] = 1;
  if (log_ != nullptr) log_->push_back(index);
}

void WordInstancePool::ReleaseWordInstance(std::int32_t index) {
  // A second release must do nothing: an index twice in free_ would give two instances one slot.
  if (index < 0 || index >= used_ || !inUse_[static_cast<std::size_t>(index)]) return;
  // The slot keeps its buffers: the next instance made in it copies its record into them instead
  // of allocating anew.
  Collocation& slot = items_[static_cast<std::size_t>(index)];
  slot.poolTag = -1;
  inUse_[static_cast<std::size_t>(index)] = 0;
  free_.push_back(index);
}

void WordInstancePool::Shift(std::int32_t r) {
  if (r <= 0) return;
  for (std::int32_t i = 0; i < used_; ++i) {
    if (!inUse_[static_cast<std::size_t>(i)]) continue;
    Collocation& slot = items_[static_cast<std::size_t>(i)];
    if (slot.poolTag < 0) continue;  // made at load time, not in the window
    // With r = 2, tags 0 and 1 are released and tag 5 becomes 3.
    if (slot.poolTag < r) {
      ReleaseWordInstance(i);
    } else {
      slot.poolTag -= r;
    }
  }
}

}  // namespace lexmira
