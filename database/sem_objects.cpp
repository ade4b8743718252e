// SPDX-License-Identifier: GPL-3.0-or-later

#include "sem_objects.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "database/relations.h"
#include "database/store_generation.h"
#include "base/error.h"

namespace lexmira {

namespace {

// Gives each semantic id in use an entry in one fixed table, so that its ancestor chain is worked
// out once and then found by probing. AttachSemObject and FindOrMakeSemObject both ask
// FindSemObject for a slot and fill a free one when the id is absent. AttachSemObject copies the
// chain from KnownAncestors or, failing that, has GetAncestors walk the relation store. The table,
// the remembered chains and the debug sink are function statics without locking of their own, so
// callers must take turns.
std::array<SemObject, kSemObjectSlots>& Cache() {
  static std::array<SemObject, kSemObjectSlots> cache;
  return cache;
}

std::function<void(const std::string&)>& DebugSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}

void Debug(const std::string& line) {
  if (DebugSink()) DebugSink()(line);
}

// The remainder in C++ keeps the sign of id, so a negative one is shifted back into the table: -1
// gives slot 16,383.
std::int32_t Home(std::int32_t id) {
  const std::int32_t r = id % kSemObjectSlots;
  return r < 0 ? r + kSemObjectSlots : r;
}

void MakeFree(SemObject& e) {
  e.ancestors.assign(1, 0);
  e.windowPosition = -1;
  e.free = true;
}

// The ancestor chains of the meaning groups met so far: the window drops a group's entry when it
// moves past its words, and the text brings the group back again and again. A chain depends on
// the relation store alone, and goes when the stores change.
const AncestorsArray* KnownAncestors(std::int32_t glid, const AncestorsArray* made = nullptr) {
  constexpr std::size_t kChainLimit = 1 << 16;
  struct Chains {
    std::unordered_map<std::int32_t, AncestorsArray> byGlid;
    std::uint64_t generation = 0;
  };
  static Chains chains;
  // Tested on look-ups and on stores alike, so a chain from an earlier generation is not returned.
  // The whole map goes at once, and with it any pointer handed out before: callers copy the chain
  // straight away.
  if (chains.generation != StoreGeneration() || chains.byGlid.size() >= kChainLimit) {
    chains.byGlid.clear();
    chains.generation = StoreGeneration();
  }
  if (made != nullptr) return &chains.byGlid.insert_or_assign(glid, *made).first->second;
  const auto it = chains.byGlid.find(glid);
  return it == chains.byGlid.end() ? nullptr : &it->second;
}

std::string CacheFullLine(const char* who, std::int32_t id) {
  return std::string(who) + ": the semantic object cache is full (" +
         std::to_string(kSemObjectSlots) + " entries in use); semantic id " + std::to_string(id) +
         " gets no semantic object";
}

}  // namespace

void InitSemObjectCache() {
  for (SemObject& e : Cache()) MakeFree(e);
}

SemObject& SemObjectAt(std::int32_t slot) { return Cache()[static_cast<std::size_t>(slot)]; }

// The sign of the result tells found from absent. Id 16,389 has home slot 5: if that slot is free
// the result is -6, and the caller gets the place back as -(-6) - 1 = 5. Slot 0 becomes -1, so it
// is not mistaken for a hit.
std::int32_t FindSemObject(std::int32_t id) {
  auto& cache = Cache();
  std::int32_t s = Home(id);
  std::int32_t candidate = -1;
  // One round of the table at most: with every entry in use and the id absent the probe would
  // otherwise never stop.
  for (std::int32_t step = 0; step < kSemObjectSlots; ++step) {
    const SemObject& e = cache[static_cast<std::size_t>(s)];
    if (candidate < 0 && e.free) candidate = s;
    if (e.ancestors.empty() || e.free) return -(candidate >= 0 ? candidate : s) - 1;
    if (e.ancestors.front() == id) return s;
    s = s + 1 == kSemObjectSlots ? 0 : s + 1;
  }
  return kSemObjectCacheFull;
}

void GetAncestors(SemObject& entry) {
  try {
    AncestorsArray& list = entry.ancestors;
    if (list.empty()) throw Error("the entry has no semantic id");
    const RelationHash& relations = RelationStore();
    std::size_t i = 1;
    std::int32_t a = list.front();
    for (;;) {
      // Growing comes before the iterator to element i is taken below, since a resize may move the
      // elements.
      if (i >= list.size()) list.resize(list.size() + kAncestorsChunk, 0);
      std::int32_t next = 0;
      if (a < kRelationInstanceBase) {
        const std::int32_t k = relations.FindFirst(kAncestorRelation, a);
        if (k >= 0) next = relations.Record(k).second;
      } else {
        // The instance base is taken off to get the relation id: 1,000,000,042 looks up relation
        // 42.
        const std::int32_t k = relations.FindById(a - kRelationInstanceBase);
        if (k >= 0) {
          const RelationRecord& r = relations.Record(k);
          next = RelationKindFlag(r.type) ? r.first : r.second;
        }
      }
      const auto known = list.begin() + static_cast<std::ptrdiff_t>(i);
      if (next == 0 || std::find(list.begin(), known, next) != known) break;
      list[i++] = next;
      a = next;
    }
    // Cuts off the unused zeros of the last chunk, so the length is the id plus its ancestors.
    list.resize(i);
  } catch (...) {
    RethrowWithPrefix("GetAncestors:");
  }
}

void AttachSemObject(Collocation& c) {
  if (c.glid < 1) {
    c.semObject = -1;
    return;
  }
  const std::int32_t found = FindSemObject(c.glid);
  if (found == kSemObjectCacheFull) {
    c.semObject = -1;
    Debug(CacheFullLine("AttachSemObject", c.glid));
    return;
  }
  std::int32_t slot = found;
  if (found < 0) {
    slot = -found - 1;
    SemObject& e = SemObjectAt(slot);
    e.free = false;
    e.windowPosition = c.poolTag;
    if (const AncestorsArray* known = KnownAncestors(c.glid)) {
      e.ancestors = *known;
    } else {
      // GetAncestors reads only element 0 and writes from element 1 on, so the glid must be in
      // place before the call.
      e.ancestors.assign(kAncestorsChunk, 0);
      e.ancestors.front() = c.glid;
      try {
        GetAncestors(e);
      } catch (...) {
        // The collocation goes on without a semantic object; the entry is not left half made.
        MakeFree(e);
        Debug("AttachSemObject: " + CurrentExceptionMessage());
        return;
      }
      KnownAncestors(c.glid, &e.ancestors);
    }
  }
  c.semObject = slot;
  SemObject& e = SemObjectAt(slot);
  // Only ever raised, so the entry lasts until its latest user has left the window. An entry at -1
  // is left alone, which keeps it permanent.
  if (e.windowPosition >= 0 && e.windowPosition < c.poolTag) e.windowPosition = c.poolTag;
}

std::int32_t FindOrMakeSemObject(const AncestorsArray& ancestors, std::int32_t windowPosition) {
  if (ancestors.empty()) return -1;
  const std::int32_t found = FindSemObject(ancestors.front());
  // An existing entry keeps its own ancestors and window position; the arguments are used only for
  // a new one.
  if (found >= 0) return found;
  if (found == kSemObjectCacheFull) {
    Debug(CacheFullLine("FindOrMakeSemObject", ancestors.front()));
    return -1;
  }
  const std::int32_t slot = -found - 1;
  SemObject& e = SemObjectAt(slot);
  e.ancestors = ancestors;
  e.windowPosition = windowPosition;
  e.free = false;
  return slot;
}

void ReleaseSemObjects(std::int32_t shift) {
  for (SemObject& e : Cache()) {
    if (e.free || e.windowPosition < 0) continue;
    // With shift 10, an entry at position 7 is freed and one at 12 moves to 2.
    if (e.windowPosition < shift) {
      e.free = true;
    } else {
      e.windowPosition -= shift;
    }
  }
}

void SetSemObjectDebugSink(std::function<void(const std::string&)> sink) {
  DebugSink() = std::move(sink);
}

}  // namespace lexmira
