// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A count of the changes to the loaded stores and tables. A cache of what is computed from them
// keeps the count it was filled under and starts afresh when the count has moved, so a store
// loaded again (a test's fixture, another data set) never meets answers of the one before.

#include <atomic>
#include <cstdint>

namespace lexmira {

inline std::atomic<std::uint64_t> storeGeneration{0};

inline void NoteStoreChange() { storeGeneration.fetch_add(1, std::memory_order_relaxed); }
inline std::uint64_t StoreGeneration() { return storeGeneration.load(std::memory_order_relaxed); }

}  // namespace lexmira
