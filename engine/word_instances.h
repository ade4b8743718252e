// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Word instances: the dictionary entries in use in the window, each a Collocation record copied
// into a pool and tagged with its window position, so semantic objects and generation can refer
// to an entry by index. Instances follow the window: a shift releases those it passes and moves
// the rest. Instances made at load time for the phrase rules carry position -1 and stay.

#include <cstdint>
#include <vector>

#include "database/collocation_store.h"

namespace lexmira {

class WordInstancePool {
 public:
  static constexpr std::int32_t kGrowth = 10000;

  // One element, none of it in use, no freed indices.
  void Reset();
  // Copies the record, tags it with the position, attaches its semantic object and returns its
  // index: the last freed index, else the next one.
  std::int32_t NewWordInstance(const Collocation& record, std::int32_t position);
  // For the context pass, whose instances live only while their associations are read and are
  // released before anything else reads the pool: the index NewWordInstance would give, with the
  // record's meaning group, context id and window position and its semantic object attached as
  // NewWordInstance would; the rest of the slot keeps what it held.
  std::int32_t NewContextInstance(const Collocation& record, std::int32_t position);
  void ReleaseWordInstance(std::int32_t index);
  // Releases window instances before position r and moves the others back by r.
  void Shift(std::int32_t r);

  // While set, the index of every instance made is appended to log (the lexical stage's cache
  // learns which instances a stage made, in their order); nullptr stops it.
  void LogNewInstances(std::vector<std::int32_t>* log) { log_ = log; }

  Collocation& operator[](std::int32_t index) { return items_[static_cast<std::size_t>(index)]; }
  std::int32_t Used() const { return used_; }
  std::int32_t InUse() const { return used_ - static_cast<std::int32_t>(free_.size()); }

 private:
  std::vector<Collocation> items_ = std::vector<Collocation>(1);
  std::vector<std::uint8_t> inUse_ = std::vector<std::uint8_t>(1, 0);
  std::int32_t used_ = 0;
  std::vector<std::int32_t> free_;
  std::vector<std::int32_t>* log_ = nullptr;

  std::int32_t TakeIndex();
  // The bookkeeping of a slot just filled: its position, its semantic object, the log.
  void Place(std::int32_t index, std::int32_t position);
};

// Inline: the lexical stage and the rules reach the pool for every instance they read.
inline WordInstancePool& WordInstances() {
  static WordInstancePool pool;
  return pool;
}

inline std::int32_t NewWordInstance(const Collocation& record, std::int32_t position) {
  return WordInstances().NewWordInstance(record, position);
}
inline void ReleaseWordInstance(std::int32_t index) { WordInstances().ReleaseWordInstance(index); }
inline Collocation& WordInstance(std::int32_t index) { return WordInstances()[index]; }

}  // namespace lexmira
