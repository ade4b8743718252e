// SPDX-License-Identifier: GPL-3.0-or-later

#include "context_hash.h"

#include <algorithm>

namespace lexmira {

ContextHash::ContextHash() : keys_(kSlots, -1), values_(kSlots, -1) {}

namespace {
// Beyond this many written slots a full fill is the cheaper clear.
constexpr std::size_t kWrittenLimit = ContextHash::kSlots / 8;
}  // namespace

void ContextHash::Clear() {
  if (written_.size() > kWrittenLimit) {
    std::fill(keys_.begin(), keys_.end(), -1);
    std::fill(values_.begin(), values_.end(), -1);
  } else {
    for (std::int32_t slot : written_) {
      keys_[static_cast<std::size_t>(slot)] = -1;
      values_[static_cast<std::size_t>(slot)] = -1;
    }
  }
  written_.clear();
}

void ContextHash::Write(std::size_t slot, std::int32_t key, std::int32_t value) {
  // A slot still holding {-1, -1} has not been listed since the clear. (Adding under key -1
  // changes the value of an empty slot, so the value counts as well as the key.)
  if (keys_[slot] == -1 && values_[slot] == -1 && written_.size() <= kWrittenLimit) {
    written_.push_back(static_cast<std::int32_t>(slot));
  }
  keys_[slot] = key;
  values_[slot] = value;
}

std::int32_t ContextHash::Find(std::int32_t key) const {
  std::int32_t slot = key % kSlots;
  if (slot < 0) slot += kSlots;
  for (std::int32_t probe = 0; probe < kMaxProbes; ++probe) {
    const std::int32_t k = keys_[static_cast<std::size_t>(slot)];
    if (k == key || k == -1) return slot;
    slot = (slot + 1) % kSlots;
  }
  return -1;
}

void ContextHash::ContextAdd(std::int32_t key, std::int32_t value) {
  const std::int32_t slot = Find(key);
  if (slot < 0) return;
  const auto i = static_cast<std::size_t>(slot);
  Write(i, key, keys_[i] == key ? values_[i] + value : value);
}

std::int32_t ContextHash::Value(std::int32_t key, std::int32_t fallback) const {
  const std::int32_t slot = Find(key);
  if (slot < 0 || keys_[static_cast<std::size_t>(slot)] != key) return fallback;
  return values_[static_cast<std::size_t>(slot)];
}

bool ContextHash::Contains(std::int32_t key) const {
  const std::int32_t slot = Find(key);
  return slot >= 0 && keys_[static_cast<std::size_t>(slot)] == key;
}

}  // namespace lexmira
