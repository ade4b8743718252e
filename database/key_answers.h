// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Remembered answers to questions asked by a short text key (an id list such as "12;345;"). An
// open-addressing table of the keys' hashes, with the keys' texts one after the other in one
// block: remembering an answer allocates nothing once the table has grown, and asking hashes the
// key's bytes once and compares them once. Bounded: past its limit it forgets everything.
// Not locked; its owner serialises the calls.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexmira {

class KeyAnswers {
 public:
  // At most limit answers; the table has twice as many slots, rounded up to a power of two.
  explicit KeyAnswers(std::size_t limit) : limit_(limit) {
    std::size_t size = 16;
    while (size < 2 * limit) size *= 2;
    mask_ = size - 1;
  }

  // The answer remembered for key, or nullptr.
  const std::int32_t* Find(std::string_view key) const {
    if (slots_.empty()) return nullptr;
    const std::uint64_t hash = Hash(key);
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.keyLength == kEmpty) return nullptr;
      if (slot.hash == hash && std::string_view(keys_).substr(slot.keyAt, slot.keyLength) == key) {
        return &slot.answer;
      }
    }
  }

  // Remembers answer for key, which Find has just not found.
  void Add(std::string_view key, std::int32_t answer) {
    if (slots_.empty()) slots_.assign(mask_ + 1, Slot{});
    if (count_ >= limit_ || keys_.size() + key.size() > kMaxKeyBytes) Clear();
    const std::uint64_t hash = Hash(key);
    std::size_t i = hash & mask_;
    while (slots_[i].keyLength != kEmpty) i = (i + 1) & mask_;
    slots_[i] = {hash, static_cast<std::uint32_t>(keys_.size()),
                 static_cast<std::uint32_t>(key.size()), answer};
    keys_.append(key);
    ++count_;
  }

  void Clear() {
    if (count_ == 0) return;
    std::fill(slots_.begin(), slots_.end(), Slot{});
    keys_.clear();
    count_ = 0;
  }

  std::size_t Size() const { return count_; }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  static constexpr std::size_t kMaxKeyBytes = 0xFFFFFFF0u;

  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t keyAt = 0;
    std::uint32_t keyLength = kEmpty;
    std::int32_t answer = -1;
  };

  // FNV-1a over the key's bytes, then mixed so that the low bits chosen by the mask vary.
  static std::uint64_t Hash(std::string_view key) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const char c : key) {
      h ^= static_cast<unsigned char>(c);
      h *= 0x100000001B3ull;
    }
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 32);
  }

  std::size_t limit_;
  std::size_t mask_ = 0;
  std::vector<Slot> slots_;  // allocated at the first answer
  std::string keys_;
  std::size_t count_ = 0;
};

}  // namespace lexmira
