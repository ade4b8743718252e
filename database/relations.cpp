// SPDX-License-Identifier: GPL-3.0-or-later

#include "relations.h"

#include "database/context_data.h"
#include "database/data_file.h"
#include "database/load_warnings.h"
#include "database/record_layout.h"
#include "database/slot_probe.h"
#include "database/store_generation.h"
#include "base/error.h"

namespace lexmira {

namespace {

// Stores relation records in a vector and finds them through slot tables that hold record
// positions, with -1 for a free slot. A lookup hashes its key to a home slot and probes from
// there, so a table works only with the slot count it was built for. The main store inserts its
// records into four tables, while the extended store adopts a ready-made pair table and can answer
// pair lookups only. Failures in loading either store become warnings; the separate table of
// relation kinds lets its errors through.
std::vector<RelationKind> relationKinds;

// The first free slot from any slot of an index, found through a forest in which every occupied
// slot points further along its run (never past a free slot) and every free slot is a root. Paths
// are halved as they are followed, so a long run is crossed once, not at every insertion.
class FreeSlots {
 public:
  // An occupied last slot links back to 0. For an index of {7, -1, 3} the links are {1, 1, 0}:
  // Find(2) goes through 0 and returns slot 1, the only free one.
  explicit FreeSlots(const std::vector<std::int32_t>& index) : next_(index.size()) {
    const std::size_t n = index.size();
    for (std::size_t s = 0; s < n; ++s) {
      next_[s] = index[s] == -1 ? static_cast<std::int32_t>(s)
                                : static_cast<std::int32_t>(s + 1 == n ? 0 : s + 1);
      if (index[s] == -1) ++free_;
    }
  }
  std::int64_t Find(std::int64_t home) {
    // With no free slot left there is no root, the links form a ring, and the loop below would
    // never end.
    if (free_ == 0) return -1;
    auto s = static_cast<std::size_t>(home);
    while (next_[s] != static_cast<std::int32_t>(s)) {
      // Skipping to the next link's target cannot jump over a free slot, since a free slot points
      // to itself.
      next_[s] = next_[static_cast<std::size_t>(next_[s])];
      s = static_cast<std::size_t>(next_[s]);
    }
    return static_cast<std::int64_t>(s);
  }
  // Expects a free slot, normally one just returned by Find, and must run once for it, because the
  // free count drops on each call.
  void Take(std::int64_t slot) {
    const auto s = static_cast<std::size_t>(slot);
    next_[s] = static_cast<std::int32_t>(s + 1 == next_.size() ? 0 : s + 1);
    --free_;
  }

 private:
  std::vector<std::int32_t> next_;
  std::size_t free_ = 0;
};

}  // namespace

// A negative count becomes 0. A store without slots refuses additions and finds nothing; without
// full indexing the three other tables stay empty, which their lookups report as not found.
void RelationHash::Create(std::int64_t slotCount, bool fullyIndexed) {
  NoteStoreChange();
  records_.clear();
  slotCount_ = slotCount < 0 ? 0 : slotCount;
  fullyIndexed_ = fullyIndexed;
  const auto n = static_cast<std::size_t>(slotCount_);
  pairIndex_.assign(n, -1);
  idIndex_.assign(fullyIndexed ? n : 0, -1);
  firstIndex_.assign(fullyIndexed ? n : 0, -1);
  secondIndex_.assign(fullyIndexed ? n : 0, -1);
}

void RelationHash::Add(const RelationRecord& r) {
  NoteStoreChange();
  if (slotCount_ == 0) throw Error("the relation store has no slots");
  // Find every slot first, so that a full index leaves the store as it was.
  const std::int64_t pair =
      FirstFreeSlot(pairIndex_, RelationPairHome(r.type, r.first, r.second, slotCount_));
  // The zeros stand when only the pair table is in use, so the test for a full store then depends
  // on the pair slot alone.
  std::int64_t id = 0, first = 0, second = 0;
  if (fullyIndexed_) {
    id = FirstFreeSlot(idIndex_, RelationIdHome(r.relationId, slotCount_));
    first = FirstFreeSlot(firstIndex_, RelationEndHome(r.type, r.first, slotCount_));
    second = FirstFreeSlot(secondIndex_, RelationEndHome(r.type, r.second, slotCount_));
  }
  if (pair < 0 || id < 0 || first < 0 || second < 0) {
    throw Error("the relation store is full at " + std::to_string(records_.size()) + " relations");
  }
  const auto i = static_cast<std::int32_t>(records_.size());
  // The record goes in before any table refers to it, so a failed allocation leaves no slot
  // pointing past the end.
  records_.push_back(r);
  pairIndex_[static_cast<std::size_t>(pair)] = i;
  if (fullyIndexed_) {
    idIndex_[static_cast<std::size_t>(id)] = i;
    firstIndex_[static_cast<std::size_t>(first)] = i;
    secondIndex_[static_cast<std::size_t>(second)] = i;
  }
}

// Builds the free-slot forests once for the whole batch instead of searching each run again per
// record. Unlike a single Add, a batch that fills the store throws with its earlier records
// already added and findable.
void RelationHash::AddAll(const std::vector<RelationRecord>& records) {
  NoteStoreChange();
  if (records.empty()) return;
  if (slotCount_ == 0) throw Error("the relation store has no slots");
  FreeSlots pair(pairIndex_);
  // Holds the forests for id, first and second in that order; the subscripts below rely on it.
  std::vector<FreeSlots> ends;
  if (fullyIndexed_) {
    ends.emplace_back(idIndex_);
    ends.emplace_back(firstIndex_);
    ends.emplace_back(secondIndex_);
  }
  for (const RelationRecord& r : records) {
    const std::int64_t p = pair.Find(RelationPairHome(r.type, r.first, r.second, slotCount_));
    std::int64_t id = 0, first = 0, second = 0;
    if (fullyIndexed_) {
      id = ends[0].Find(RelationIdHome(r.relationId, slotCount_));
      first = ends[1].Find(RelationEndHome(r.type, r.first, slotCount_));
      second = ends[2].Find(RelationEndHome(r.type, r.second, slotCount_));
    }
    // Tested before anything is written, so the record that does not fit leaves no trace.
    if (p < 0 || id < 0 || first < 0 || second < 0) {
      throw Error("the relation store is full at " + std::to_string(records_.size()) +
                  " relations");
    }
    const auto i = static_cast<std::int32_t>(records_.size());
    records_.push_back(r);
    pairIndex_[static_cast<std::size_t>(p)] = i;
    // Without this the next record probing the same run would get this slot again and overwrite
    // its entry.
    pair.Take(p);
    if (fullyIndexed_) {
      idIndex_[static_cast<std::size_t>(id)] = i;
      firstIndex_[static_cast<std::size_t>(first)] = i;
      secondIndex_[static_cast<std::size_t>(second)] = i;
      ends[0].Take(id);
      ends[1].Take(first);
      ends[2].Take(second);
    }
  }
}

// The table is taken as it is, so it must hold positions in these records, placed by the pair hash
// for exactly its own size.
void RelationHash::Assign(std::vector<RelationRecord> records,
                          std::vector<std::int32_t> pairIndex) {
  NoteStoreChange();
  records_ = std::move(records);
  pairIndex_ = std::move(pairIndex);
  slotCount_ = static_cast<std::int64_t>(pairIndex_.size());
  fullyIndexed_ = false;
  idIndex_.clear();
  firstIndex_.clear();
  secondIndex_.clear();
}

// Returns a record position, not a slot. The match must compare the full key, because a run also
// holds records with other keys. Callers rule out an empty table before computing a home slot.
template <typename Match>
std::int32_t RelationHash::Probe(const std::vector<std::int32_t>& index, std::int64_t home,
                                 Match match) const {
  const std::int64_t s =
      ProbeSlots(index, static_cast<std::size_t>(home), records_.size(),
                 [&](std::int32_t i) { return match(records_[static_cast<std::size_t>(i)]); });
  return s < 0 ? -1 : index[static_cast<std::size_t>(s)];
}

// Several records may share this type and first end; the result is the position of the one the
// probe meets first, or -1.
std::int32_t RelationHash::FindFirst(std::int32_t type, std::int32_t a) const {
  if (firstIndex_.empty()) return -1;
  return Probe(firstIndex_, RelationEndHome(type, a, slotCount_),
               [&](const RelationRecord& r) { return r.type == type && r.first == a; });
}

bool RelationHash::HasSecond(std::int32_t type, std::int32_t b) const {
  // In a store with only the pair table the answer is false even if such a record exists.
  if (secondIndex_.empty()) return false;
  return Probe(secondIndex_, RelationEndHome(type, b, slotCount_),
               [&](const RelationRecord& r) { return r.type == type && r.second == b; }) >= 0;
}

bool RelationHash::FindPair(std::int32_t type, std::int32_t a, std::int32_t b,
                            std::int32_t& relationId, double& weight) const {
  if (pairIndex_.empty()) return false;
  const std::int32_t i = Probe(
      pairIndex_, RelationPairHome(type, a, b, slotCount_),
      [&](const RelationRecord& r) { return r.type == type && r.first == a && r.second == b; });
  // The output arguments are written only on success, so the caller's values survive a miss.
  if (i < 0) return false;
  relationId = records_[static_cast<std::size_t>(i)].relationId;
  weight = records_[static_cast<std::size_t>(i)].weight / kRelationWeightScale;
  return true;
}

// The result is a position in the records, which need not equal the relation id.
std::int32_t RelationHash::FindById(std::int32_t id) const {
  if (idIndex_.empty()) return -1;
  return Probe(idIndex_, RelationIdHome(id, slotCount_),
               [&](const RelationRecord& r) { return r.relationId == id; });
}

RelationHash& RelationStore() {
  static RelationHash store;
  return store;
}

RelationHash& ExtRelationStore() {
  static RelationHash store;
  return store;
}

void LoadRelations(const std::string& programDir) {
  RelationHash& store = RelationStore();
  // Runs before the file is read, so a failed load leaves an empty store rather than the previous
  // relations.
  store.Create(kRelationStoreSlots, /*fullyIndexed=*/true);
  try {
    store.AddAll(ReadRecords<RelationRecord>(ReadSizedPayload(programDir, "DATA\\RELS.DAT")));
  } catch (...) {
    // The relations are an aid to ranking: start-up goes on with what was built.
    WarnDataFile(CurrentExceptionMessage() + " (translating without the relations)");
  }
}

void LoadExtRelations(const std::string& programDir) {
  RelationHash& store = ExtRelationStore();
  store.Create(0, /*fullyIndexed=*/false);
  try {
    std::string payload = ReadSizedPayload(programDir, "DATA\\EXTRELS.DAT");
    const std::int64_t slots = ExtRelationSlotCount(static_cast<std::int64_t>(payload.size()));
    std::vector<RelationRecord> records = ReadRecords<RelationRecord>(payload);
    // Starts with every slot free, so that if reading the table fails there is still a valid one
    // to hand over.
    std::vector<std::int32_t> pairIndex(static_cast<std::size_t>(slots), -1);
    try {
      pairIndex = ReadSlotTable(programDir, "DATA\\EXTRBYAB.DAT", static_cast<std::size_t>(slots));
    } catch (...) {
      // The records stay, found by nothing.
      store.Assign(std::move(records), std::move(pairIndex));
      // Passes the error to the outer handler, which issues the single warning.
      throw;
    }
    store.Assign(std::move(records), std::move(pairIndex));
  } catch (...) {
    // As for the relation store: whatever was built stays.
    WarnDataFile(CurrentExceptionMessage() + " (translating without the extended relations)");
  }
  // Outside the handler above, so it runs even when the extended relations failed, and its own
  // exceptions reach the caller.
  LoadContextData(programDir);
}

void LoadRelationKinds(const std::string& programDir) {
  NoteStoreChange();
  // The old table is replaced only after the file has been read; a failure throws and keeps it.
  relationKinds = ReadRecords<RelationKind>(ReadPlainFile(programDir, "DATA/RELDEF.DAT"));
}

const std::vector<RelationKind>& RelationKinds() { return relationKinds; }

bool RelationKindFlag(std::int32_t type) {
  // A type is a position in the kinds file: with 5 kinds, types 0 to 4 are looked up and any other
  // gives false.
  return type >= 0 && static_cast<std::size_t>(type) < relationKinds.size() &&
         relationKinds[static_cast<std::size_t>(type)].flag;
}

}  // namespace lexmira
