// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Relations between semantic ids. A semantic id is a concept (the glid of a collocation) or,
// from 1,000,000,000 on, a relation instance (1,000,000,000 + its relation id). The relation
// store holds, among others, the ancestor links (type 0: a semantic id to its nearest ancestor);
// the extended store links collocations by their contextId. Both are RelationHash objects:
// the records plus int32 slot arrays probed linearly, with their home slots computed in 64-bit
// arithmetic. The extended store's pair index is loaded as the data compiler built it, so the
// slot count and the pair formula below bind both sides.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lexmira {

inline constexpr std::int32_t kRelationInstanceBase = 1'000'000'000;
inline constexpr std::int32_t kAncestorRelation = 0;  // links a semantic id to its nearest ancestor
inline constexpr std::int64_t kRelationStoreSlots = 1'048'576;
inline constexpr double kRelationWeightScale = 1000.0;  // weights are stored times 1000

// A record of "DATA\RELS.DAT" and "DATA\EXTRELS.DAT" (sized payloads of 17-byte records); its
// position is its relation index.
//   0  uint8  relation type, an index into the relation kinds
//   1  int32  first end (a semantic id; in the extended store a contextId)
//   5  int32  second end
//   9  int32  weight × 1000
//  13  int32  relation id
struct RelationRecord {
  static constexpr std::size_t kSize = 17;
  std::uint8_t type = 0;
  std::int32_t first = 0;
  std::int32_t second = 0;
  std::int32_t weight = 0;
  std::int32_t relationId = 0;

  template <typename F>
  void Layout(F& f) {
    f.U8(type);
    f.I32(first);
    f.I32(second);
    f.I32(weight);
    f.I32(relationId);
  }
};

// One byte per relation type in "DATA/RELDEF.DAT". For a relation instance used as a semantic
// id, the flag names the end that is its ancestor: set, the first end; clear, the second.
struct RelationKind {
  static constexpr std::size_t kSize = 1;
  std::string name;  // the file holds no names
  bool flag = false;

  template <typename F>
  void Layout(F& f) {
    f.Flag(flag);
  }
};

// --- Home slots, shared with the data compiler ---

// The non-negative remainder: ends and ids are never negative in a sound file, and a damaged
// one must still land inside the table.
constexpr std::int64_t RelationSlot(std::int64_t value, std::int64_t slotCount) {
  const std::int64_t r = value % slotCount;
  return r < 0 ? r + slotCount : r;
}
// id index: (id × 7) mod slot count.
constexpr std::int64_t RelationIdHome(std::int32_t id, std::int64_t slotCount) {
  return RelationSlot(std::int64_t{id} * 7, slotCount);
}
// first and second index: ((type + 1) × end) mod slot count.
constexpr std::int64_t RelationEndHome(std::int32_t type, std::int32_t end,
                                       std::int64_t slotCount) {
  return RelationSlot((std::int64_t{type} + 1) * end, slotCount);
}
// pair index: |(type + 1) × first + second| mod slot count.
constexpr std::int64_t RelationPairHome(std::int32_t type, std::int32_t first, std::int32_t second,
                                        std::int64_t slotCount) {
  const std::int64_t v = (std::int64_t{type} + 1) * first + second;
  return RelationSlot(v < 0 ? -v : v, slotCount);
}

// The extended store's slot count from its payload length L: L × 1.5 / 17 to the nearest
// integer, halves to even (17,000 bytes give 1,500 slots). Exact integer arithmetic.
constexpr std::int64_t ExtRelationSlotCount(std::int64_t payloadLength) {
  if (payloadLength <= 0) return 0;
  const std::int64_t numerator = payloadLength * 3;  // L × 1.5 / 17 = 3L / 34
  std::int64_t q = numerator / 34;
  const std::int64_t r2 = 2 * (numerator % 34);
  if (r2 > 34 || (r2 == 34 && q % 2 == 1)) ++q;
  return q;
}

class RelationHash {
 public:
  // An empty store with slotCount slots in each index (all -1). A store that is not fully
  // indexed has the pair index only.
  void Create(std::int64_t slotCount, bool fullyIndexed);
  // Appends the record and enters it into every index it has. Throws when an index has no free
  // slot left; the record is then not added.
  void Add(const RelationRecord& record);
  // Add for each record in order, with the same slots as a result, but without walking along
  // the runs of occupied slots, which grow long when many records share an end (the ancestor
  // of many concepts). Throws like Add; the records before the one that did not fit stay.
  void AddAll(const std::vector<RelationRecord>& records);
  // The extended store: records as read and the pair index as the compiler built it.
  void Assign(std::vector<RelationRecord> records, std::vector<std::int32_t> pairIndex);

  bool HasFirst(std::int32_t type, std::int32_t a) const { return FindFirst(type, a) >= 0; }
  // The index of the first record with that type and first end met in the probe, or -1.
  std::int32_t FindFirst(std::int32_t type, std::int32_t a) const;
  bool HasSecond(std::int32_t type, std::int32_t b) const;
  // Whether (type, a, b) is stored; if so its relation id and its weight / 1000.
  bool FindPair(std::int32_t type, std::int32_t a, std::int32_t b, std::int32_t& relationId,
                double& weight) const;
  // The index of the record with that relation id, or -1.
  std::int32_t FindById(std::int32_t id) const;

  std::int32_t Count() const { return static_cast<std::int32_t>(records_.size()); }
  const RelationRecord& Record(std::int32_t i) const {
    return records_[static_cast<std::size_t>(i)];
  }
  std::int64_t SlotCount() const { return slotCount_; }
  bool FullyIndexed() const { return fullyIndexed_; }

 private:
  template <typename Match>
  std::int32_t Probe(const std::vector<std::int32_t>& index, std::int64_t home, Match match) const;

  std::vector<RelationRecord> records_;
  std::vector<std::int32_t> idIndex_, firstIndex_, secondIndex_, pairIndex_;
  std::int64_t slotCount_ = 0;
  bool fullyIndexed_ = false;
};

// The two stores of the process.
RelationHash& RelationStore();
RelationHash& ExtRelationStore();

// "DATA\RELS.DAT" into RelationStore (fully indexed, 1,048,576 slots). Never raises: the store
// keeps what was built before an error, an empty store when the file cannot be read.
void LoadRelations(const std::string& programDir);
// "DATA\EXTRELS.DAT" and its pair index "DATA\EXTRBYAB.DAT" into ExtRelationStore, then the
// context data sets "CD" and "RCD". Never raises, as LoadRelations.
void LoadExtRelations(const std::string& programDir);

// "DATA/RELDEF.DAT"; a missing file raises "File not found".
void LoadRelationKinds(const std::string& programDir);
const std::vector<RelationKind>& RelationKinds();
// The flag of a type; a type the table does not list has it clear.
bool RelationKindFlag(std::int32_t type);

}  // namespace lexmira
