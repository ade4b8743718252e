// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The semantic object cache: the ancestor chain of every semantic id the engine has met in the
// translation window, computed once from the relation store and kept while the window uses it.
// 16,384 entries, keyed by element 0 of their ancestors, home slot id mod 16,384 with linear
// probing. Entries made at load time (window position -1) live for the whole run; the others
// are released as the window moves past them. Changed only under the service lock, or by the
// loader thread before the engine is ready.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "database/collocation_store.h"

namespace lexmira {

inline constexpr std::int32_t kSemObjectSlots = 16'384;
// What FindSemObject returns when the id is absent and no entry is free: the complement of one
// past the last slot, so that it can never be taken for a place to insert.
inline constexpr std::int32_t kSemObjectCacheFull = -kSemObjectSlots - 1;
// An ancestor list is made, and grows, this many elements at a time.
inline constexpr std::size_t kAncestorsChunk = 20;

using AncestorsArray = std::vector<std::int32_t>;

struct SemObject {
  AncestorsArray ancestors{0};  // element 0 is the semantic id, then its ancestors, nearest first
  std::int32_t windowPosition = -1;  // the highest window position using it; -1 never released
  bool free = true;
};

// Every entry free with a one-element ancestor list.
void InitSemObjectCache();
SemObject& SemObjectAt(std::int32_t slot);

// The entry's slot if present; otherwise the complement (-slot - 1) of the slot where it should
// be inserted; kSemObjectCacheFull when it is absent and every entry is in use.
std::int32_t FindSemObject(std::int32_t id);

// Sets c.semObject for a collocation becoming a word instance: -1 when its glid is below 1,
// otherwise the entry of its glid, made (with its ancestors) if absent. The entry's window
// position is raised to c.poolTag. When the cache is full, c.semObject is -1 and the debug
// sink hears of it; an error of GetAncestors leaves c.semObject unchanged.
void AttachSemObject(Collocation& c);

// The entry of ancestors[0], or a free entry given these ancestors and window position. -1 (and
// a line to the debug sink) when the cache is full or the list is empty.
std::int32_t FindOrMakeSemObject(const AncestorsArray& ancestors, std::int32_t windowPosition);

// Fills the entry's ancestor chain from element 0 through the relation store: a concept's
// ancestor is the second end of its type-0 relation; a relation instance's is the end its
// relation kind names. The chain stops at 0 or at an id already in it, so a cycle ends at the
// repeat. Errors are raised again with "GetAncestors:" in front.
void GetAncestors(SemObject& entry);

// The window moved on by shift positions: entries in use below it are freed, the other entries
// in use with a window position have it moved down by shift. Load-time entries stay.
void ReleaseSemObjects(std::int32_t shift);

// Where the cache tells of trouble (the debug log of the desktop program); none by default.
void SetSemObjectDebugSink(std::function<void(const std::string&)> sink);

}  // namespace lexmira
