#include "context_hash.h"

#include <algorithm>

namespace lexmira {

ContextHash::ContextHash() : keys_(kSlots, -1), values_(kSlots, -1) {}

void ContextHash::Clear() {
  std::fill(keys_.begin(), keys_.end(), -1);
  std::fill(values_.begin(), values_.end(), -1);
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
  if (keys_[i] == key) {
    values_[i] += value;
  } else {
    keys_[i] = key;
    values_[i] = value;
  }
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
