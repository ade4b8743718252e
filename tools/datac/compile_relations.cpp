// SPDX-License-Identifier: GPL-3.0-or-later

#include "compile_relations.h"

#include <cmath>
#include <set>
#include <tuple>

#include "database/context_data.h"
#include "database/record_layout.h"
#include "database/relations.h"

namespace lexmira::datac {

namespace {

constexpr std::int32_t kMaxRelationKind = 255;  // the type is one byte
// Chosen so that kRelationInstanceBase + id still fits in 32 bits: the highest id allowed lands
// exactly on INT32_MAX.
constexpr std::int32_t kMaxRelationId = INT32_MAX - kRelationInstanceBase;
constexpr std::string_view kInstancePrefix = "rel:";

// A semantic id named in the source: a concept, or "rel:N", the relation instance with id N.
std::int32_t SemanticId(ConceptTable& concepts, const SourceRecord& r, std::size_t field,
                        std::string_view what) {
  const std::string& name = r.Field(field, what);
  if (name.rfind(kInstancePrefix, 0) == 0) {
    // The text after the prefix is wrapped in a one-field record with the same file and line, so
    // an error in the number still points at the source record. "rel:12" gives id 12.
    const std::int32_t id =
        SourceRecord{r.file, r.line, {name.substr(kInstancePrefix.size())}}.Int(0, what);
    if (id < 0 || id > kMaxRelationId)
      r.Fail("relation id " + std::to_string(id) + " is outside 0.." +
             std::to_string(kMaxRelationId));
    return kRelationInstanceBase + id;
  }
  // A name without a number gets one here, so a misspelled concept raises no error, and the order
  // in which names are resolved decides the numbers they get.
  return concepts.Id(r, name);
}

// Unlike concepts, collocations are never created here: the reference must already be in the map
// the collocation compiler filled.
std::int32_t ContextIdOf(const CollocationNames& names, const SourceRecord& r, std::size_t field) {
  const std::string& ref = r.Field(field, "collocation");
  auto it = names.contextIds.find(ref);
  if (it == names.contextIds.end()) r.Fail("unknown collocation \"" + ref + "\"");
  return it->second;
}

std::int32_t StoredWeight(const SourceRecord& r, std::size_t field) {
  const double scaled = std::nearbyint(r.Real(field, "weight") * kRelationWeightScale);
  // Written as a negated range test so that NaN, for which every comparison is false, is refused
  // too. It has to come before the cast, because converting a double outside the int32 range is
  // undefined.
  if (!(scaled >= INT32_MIN && scaled <= INT32_MAX))
    r.Fail("weight " + r.fields[field] + " is out of range");
  return static_cast<std::int32_t>(scaled);
}

// The optional "id=N" after the fixed fields; -1 when absent.
std::int32_t ExplicitId(const SourceRecord& r, std::size_t from) {
  std::int32_t id = -1;
  for (std::size_t i = from; i < r.fields.size(); ++i) {
    const std::string& option = r.fields[i];
    if (option.empty()) continue;
    // The id >= 0 half rejects a second "id=" on the same record; empty fields were skipped above.
    if (option.rfind("id=", 0) != 0 || id >= 0)
      r.Fail("unknown option \"" + option + "\" (expected id=)");
    id = SourceRecord{r.file, r.line, {option.substr(3)}}.Int(0, "id=");
    if (id < 0 || id > kMaxRelationId)
      r.Fail("relation id " + std::to_string(id) + " is outside 0.." +
             std::to_string(kMaxRelationId));
  }
  return id;
}

// Relations with their ids given or numbered in file order, skipping the given ones.
struct RelationSource {
  // Points into the record vector read by CompileRelations, which must stay alive and unchanged
  // for as long as this list is used.
  const SourceRecord* record;
  RelationRecord relation;
};

// Works in two passes: all given ids are collected first, so that an automatic id cannot take one
// given further down. Ids -1, 1, -1 become 2, 1, 3. The ids are stored back into the list, and the
// records are written in list order, so a relation's position in the list is also its record
// number in the bytes.
std::string NumberAndWrite(std::vector<RelationSource>& relations) {
  std::set<std::int32_t> used;
  for (RelationSource& s : relations) {
    if (s.relation.relationId >= 0 && !used.insert(s.relation.relationId).second) {
      s.record->Fail("relation id " + std::to_string(s.relation.relationId) + " is used twice");
    }
  }
  std::int32_t next = 1;
  std::string bytes;
  for (RelationSource& s : relations) {
    if (s.relation.relationId < 0) {
      while (used.count(next) != 0) ++next;
      if (next > kMaxRelationId) s.record->Fail("out of relation ids");
      s.relation.relationId = next++;
    }
    WriteRecord(bytes, s.relation);
  }
  return bytes;
}

// A context data set: heads in the order their keys first appear, each key's pairs in file order.
struct ContextSource {
  // Keeps first-appearance order, which the map below loses by sorting on the key. Each key is
  // listed here once and has one entry in pairs.
  std::vector<std::int32_t> keys;
  std::map<std::int32_t, std::vector<ContextPair>> pairs;

  // Pairs of one key may be scattered over the source; they are gathered into a single run. A
  // repeated pair is kept, not merged.
  void Add(std::int32_t key, ContextPair pair) {
    auto [it, inserted] = pairs.try_emplace(key);
    if (inserted) keys.push_back(key);
    it->second.push_back(pair);
  }

  void Write(DataSet& out, const std::string& setName, const std::string& path) const {
    // Equality is refused as well, so at least one slot stays -1 and a wrapping probe for an
    // absent key has a place to end.
    if (keys.size() >= kContextDataSlots) {
      throw SourceError(path, 0,
                        setName + ": " + std::to_string(keys.size()) +
                            " keys; the table holds fewer than " +
                            std::to_string(kContextDataSlots));
    }
    std::vector<std::int32_t> slots(kContextDataSlots, -1);
    std::string heads, data;
    // Index in the data file of the current key's first pair. Runs of 3 and 2 pairs give heads
    // with start 0, count 3 and start 3, count 2.
    std::int32_t first = 0;
    for (std::size_t h = 0; h < keys.size(); ++h) {
      const std::vector<ContextPair>& run = pairs.at(keys[h]);
      WriteRecord(heads, ContextHead{keys[h], first, static_cast<std::int32_t>(run.size())});
      for (const ContextPair& p : run) WriteRecord(data, p);
      first += static_cast<std::int32_t>(run.size());
      // The slot holds the head's index, not the key. When two keys share a home slot, the one
      // that appeared earlier in the source sits nearer to it.
      PlaceInSlots(slots, ContextDataHome(keys[h]), static_cast<std::int32_t>(h));
    }
    const std::string prefix = "Data\\" + setName;
    out.SetSlots(prefix + "Hash.dat", std::move(slots));
    out.SetContent(prefix + "Head.dat", std::move(heads));
    out.SetContent(prefix + "Data.dat", std::move(data));
  }
};

}  // namespace

// Needs the names filled by CompileCollocations, and may add concepts to them. The records are
// walked twice, first for definitions and then for relations and context pairs, and the stores are
// written only after every record has been accepted. Without any records the stores are still
// written, with no relations or pairs.
void CompileRelations(CompileContext& context, CollocationNames& names) {
  const std::string path = context.SourcePath("relations.tsv");
  const std::vector<SourceRecord> records = ReadSourceTable(path, /*optional=*/true);

  // Kinds and concept numbers first, so that relations may name ones defined further down.
  std::map<std::string, std::int32_t, std::less<>> kinds;
  std::vector<RelationKind> kindTable;
  std::set<std::int32_t> kindNumbers;
  for (const SourceRecord& r : records) {
    const std::string& kind = r.Field(0, "kind");
    if (kind == "concept") {
      // If this waited for the second pass, a relation above the declaration would already have
      // given the concept an automatic number.
      names.concepts.Declare(r, r.Field(1, "concept name"), r.Int(2, "concept number"));
    } else if (kind == "kind") {
      const std::int32_t number = r.Int(1, "kind number");
      const std::string& name = r.Field(2, "kind name");
      const std::string& end = r.Field(3, "ancestor end (first or second)");
      if (number < 0 || number > kMaxRelationKind)
        r.Fail("kind number " + std::to_string(number) + " is outside 0..255");
      if (end != "first" && end != "second")
        r.Fail("ancestor end \"" + end + "\": expected first or second");
      if (!kindNumbers.insert(number).second)
        r.Fail("kind number " + std::to_string(number) + " is used twice");
      if (!kinds.emplace(name, number).second) r.Fail("kind \"" + name + "\" is defined twice");
      // The table is indexed by kind number. Kinds 0 and 3 alone make four entries, with 1 and 2
      // left at their defaults; a lower number further down never shrinks it.
      if (kindTable.size() <= static_cast<std::size_t>(number))
        kindTable.resize(static_cast<std::size_t>(number) + 1);
      kindTable[static_cast<std::size_t>(number)].flag = end == "first";
    }
  }
  auto kindOf = [&kinds](const SourceRecord& r) {
    const std::string& name = r.Field(1, "relation kind");
    auto it = kinds.find(name);
    if (it == kinds.end()) r.Fail("unknown relation kind \"" + name + "\"");
    // The cast loses nothing, since the first pass admits only numbers 0..255.
    return static_cast<std::uint8_t>(it->second);
  };

  std::vector<RelationSource> relations, extended;
  // Duplicates are judged by resolved ids, separately for each store, and direction counts: a to b
  // and b to a are different relations.
  std::set<std::tuple<int, std::int32_t, std::int32_t>> pairs, extendedPairs;
  std::set<std::int32_t> withAncestor;
  ContextSource cd, rcd;
  for (const SourceRecord& r : records) {
    const std::string& kind = r.fields[0];
    if (kind == "concept" || kind == "kind") continue;
    if (kind == "rel" || kind == "extrel") {
      const bool ext = kind == "extrel";
      RelationRecord rel;
      rel.type = kindOf(r);
      // The two ends are resolved in separate statements, so a new concept at the first end is
      // always numbered before one at the second.
      rel.first = ext ? ContextIdOf(names, r, 2) : SemanticId(names.concepts, r, 2, "first end");
      rel.second = ext ? ContextIdOf(names, r, 3) : SemanticId(names.concepts, r, 3, "second end");
      rel.weight = StoredWeight(r, 4);
      rel.relationId = ExplicitId(r, 5);
      if (!(ext ? extendedPairs : pairs).emplace(rel.type, rel.first, rel.second).second) {
        r.Fail("the relation " + r.fields[1] + " " + r.fields[2] + " " + r.fields[3] +
               " is given twice");
      }
      // The ancestor walk follows the first ancestor link it finds; a second one would be lost.
      if (!ext && rel.type == kAncestorRelation && !withAncestor.insert(rel.first).second) {
        r.Fail("\"" + r.fields[2] + "\" has an ancestor already");
      }
      (ext ? extended : relations).push_back({&r, rel});
    } else if (kind == "cd") {
      cd.Add(ContextIdOf(names, r, 1), ContextPair{ContextIdOf(names, r, 2), r.Int(3, "weight")});
    } else if (kind == "rcd") {
      // Resolved before the call to Add because C++ leaves the evaluation order of arguments open;
      // this way the key's concept is numbered before the other one.
      const std::int32_t key = SemanticId(names.concepts, r, 1, "key");
      rcd.Add(key, ContextPair{SemanticId(names.concepts, r, 2, "concept"), r.Int(3, "weight")});
    } else {
      r.Fail("unknown record kind \"" + kind +
             "\" (expected concept, kind, rel, extrel, cd or rcd)");
    }
  }
  if (static_cast<std::int64_t>(relations.size()) >= kRelationStoreSlots) {
    throw SourceError(path, 0,
                      std::to_string(relations.size()) + " relations; the store holds fewer than " +
                          std::to_string(kRelationStoreSlots));
  }

  std::string kindBytes;
  for (const RelationKind& k : kindTable) WriteRecord(kindBytes, k);
  context.out.SetContent("DATA/RELDEF.DAT", std::move(kindBytes));
  context.out.SetContent("DATA\\RELS.DAT", NumberAndWrite(relations));

  // The extended store's pair index is loaded as it is, sized from the payload length.
  const std::string extBytes = NumberAndWrite(extended);
  const std::int64_t slotCount = ExtRelationSlotCount(static_cast<std::int64_t>(extBytes.size()));
  std::vector<std::int32_t> pairIndex(static_cast<std::size_t>(slotCount), -1);
  for (std::size_t i = 0; i < extended.size(); ++i) {
    const RelationRecord& rel = extended[i].relation;
    // Stores the record's position, not its relationId. The home slot must be computed with the
    // same slotCount that sized the table.
    PlaceInSlots(
        pairIndex,
        static_cast<std::size_t>(RelationPairHome(rel.type, rel.first, rel.second, slotCount)),
        static_cast<std::int32_t>(i));
  }
  context.out.SetContent("DATA\\EXTRELS.DAT", extBytes);
  context.out.SetSlots("DATA\\EXTRBYAB.DAT", std::move(pairIndex));

  // The two sets share a layout but not a key space: CD holds collocation context ids, RCD
  // semantic ids. A set without pairs gets empty head and data files and a slot table full of -1.
  cd.Write(context.out, "CD", path);
  rcd.Write(context.out, "RCD", path);
}

}  // namespace lexmira::datac
