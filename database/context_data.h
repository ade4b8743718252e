// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Context data: for a key, a run of (id, weight) pairs that the context pass feeds into its
// context tables. Two sets: "CD", keyed by a translation's contextId, and "RCD", keyed by a
// semantic id. Each is three masked gzip files, "Data\" + set name + suffix:
//   "Hash.dat"  slot table of 524,288 slots, each a head index or -1; home slot key mod
//               524,288, linear probing
//   "Head.dat"  sized payload of 12-byte heads
//   "Data.dat"  sized payload of 8-byte pairs

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/file_set.h"

namespace lexmira {

//   0 int32 key   4 int32 index of the first pair   8 int32 pair count
struct ContextHead {
  static constexpr std::size_t kSize = 12;
  std::int32_t key = 0;
  std::int32_t first = 0;
  std::int32_t count = 0;

  template <typename F>
  void Layout(F& f) {
    f.I32(key);
    f.I32(first);
    f.I32(count);
  }
};

//   0 int32 id   4 int32 weight
struct ContextPair {
  static constexpr std::size_t kSize = 8;
  std::int32_t id = 0;
  std::int32_t weight = 0;

  template <typename F>
  void Layout(F& f) {
    f.I32(id);
    f.I32(weight);
  }
};

// The home slot of a key (keys are never negative), shared with the data compiler.
constexpr std::size_t ContextDataHome(std::int32_t key) {
  return static_cast<std::size_t>(key) % kContextDataSlots;
}

// A multimap from key to a run of pairs, with the state of one iteration: one iteration at a
// time per set.
class ContextDataHash {
 public:
  // Reads the three files of the set. Never raises: a set whose files fail is empty.
  void Create(const std::string& programDir, std::string_view setName);

  // Positions the iteration on the key's run; an absent key gives an empty run.
  void Find(std::int32_t key);
  // The next pair of the run, or false at its end.
  bool Next(std::int32_t& id, std::int32_t& weight);

  std::size_t HeadCount() const { return heads_.size(); }
  std::size_t PairCount() const { return pairs_.size(); }

 private:
  void Clear();

  std::vector<std::int32_t> slots_ = std::vector<std::int32_t>(kContextDataSlots, -1);
  std::vector<ContextHead> heads_;
  std::vector<ContextPair> pairs_;
  std::int32_t found_ = -1;  // the head found by the last Find
  std::size_t next_ = 0;     // the next pair to deliver
  std::size_t end_ = 0;      // one past the run's last pair
};

// The two sets of the process.
ContextDataHash& ContextDataCD();
ContextDataHash& ContextDataRCD();

// Creates both sets ("CD" and "RCD"); LoadExtRelations calls it as its last step.
void LoadContextData(const std::string& programDir);

}  // namespace lexmira
