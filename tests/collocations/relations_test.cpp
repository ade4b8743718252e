// SPDX-License-Identifier: GPL-3.0-or-later

#include "database/relations.h"

#include <gtest/gtest.h>

#include <fstream>

#include "database/context_data.h"
#include "database/sem_objects.h"
#include "lexicon_fixture.h"

namespace lexmira {
namespace {

using testing::Lexicon;

// Checks the hash indexes over relation records, the context data sets and the cache of semantic
// objects, first through their slot arithmetic and then through stores loaded from compiled data.
// Building a Lexicon replaces the process-wide stores. The relation records feed the ancestor
// chains: GetAncestors climbs them, and AttachSemObject keeps the resulting list in a cache slot
// until ReleaseSemObjects frees it. Kinds have to be loaded along with the relations, because a
// kind's flag decides which end of a record the climb follows. The last test returns to the
// compiler and feeds it sources it must refuse.
TEST(RelationHomeSlots, SixtyFourBitArithmeticAndTheExtendedSlotCount) {
  // An id's home is id × 7 modulo the slot count, here 63. For 2,000,000,000 the product is
  // 14,000,000,000, which no 32-bit integer holds, so the expected values are worked out in
  // std::int64_t.
  EXPECT_EQ(RelationIdHome(9, 1'048'576), 63);
  EXPECT_EQ(RelationIdHome(2'000'000'000, 1'048'576),
            (std::int64_t{2'000'000'000} * 7) % 1'048'576);
  // An end's home is (kind + 1) × end: kind 2 multiplies by 3 and gives 4,500,000,000, too large
  // even for an unsigned 32-bit product. The added 1 keeps kind 0 from sending every end to slot
  // 0.
  EXPECT_EQ(RelationEndHome(2, 1'500'000'000, 1'048'576),
            (std::int64_t{3} * 1'500'000'000) % 1'048'576);
  EXPECT_EQ(RelationPairHome(1, 5, -30, 100), 20);  // the absolute value of 2 × 5 − 30
  EXPECT_EQ(RelationPairHome(254, 2'000'000'000, 2'000'000'000, 1'048'576),
            (std::int64_t{255} * 2'000'000'000 + 2'000'000'000) % 1'048'576);
  // L × 1.5 / 17, to the nearest integer with halves to even.
  const std::pair<std::int64_t, std::int64_t> counts[] = {
      {17'000, 1'500}, {17, 2}, {51, 4}, {34, 3}, {0, 0}, {5, 0}, {6, 1}};
  // 17 gives 1.5 and 51 gives 4.5, the two ties; they go to the even neighbours 2 and 4, where
  // rounding halves up would make the second one 5. 5 gives 0.44 and 6 gives 0.53, on either side
  // of the first half.
  for (const auto& [length, slots] : counts)
    EXPECT_EQ(ExtRelationSlotCount(length), slots) << length;
}

TEST(RelationStore, IndexesOfTheLoadedRelations) {
  Lexicon lexicon;
  const RelationHash& store = RelationStore();
  // Asserted before anything else because the lookups by first end, second end and id below need
  // all the indexes, which the extended store does without.
  ASSERT_TRUE(store.FullyIndexed());
  ASSERT_EQ(store.SlotCount(), 1'048'576);
  ASSERT_EQ(store.Count(), 11);
  const std::int32_t building = lexicon.Concept("building"), care = lexicon.Concept("care");

  EXPECT_TRUE(store.HasFirst(kAncestorRelation, building));
  // FindFirst answers the position of a record, which Record turns into the record itself, or -1
  // when there is none. Check for -1 before passing it on; here HasFirst has just done so.
  EXPECT_EQ(store.Record(store.FindFirst(kAncestorRelation, building)).second,
            lexicon.Concept("structure"));
  // The kind is part of the key and the two ends are indexed apart: under kind 1 building is the
  // second end of the relation from care, and the first end of none.
  EXPECT_FALSE(store.HasFirst(1, building));
  EXPECT_TRUE(store.HasSecond(1, building));
  EXPECT_FALSE(store.HasSecond(kAncestorRelation, care));
  // entity is the top of the chain, so no ancestor relation starts from it.
  EXPECT_EQ(store.FindFirst(kAncestorRelation, lexicon.Concept("entity")), -1);

  std::int32_t id = 0;
  double weight = 0;
  ASSERT_TRUE(store.FindPair(1, care, building, id, weight));
  EXPECT_EQ(id, 7);
  EXPECT_EQ(weight, 1.5);  // stored as 1500
  // A pair has a direction and a kind. Swapping the ends, or asking for kind 2 instead of 1, must
  // miss even though the record for care and building exists.
  EXPECT_FALSE(store.FindPair(1, building, care, id, weight));
  EXPECT_FALSE(store.FindPair(2, care, building, id, weight));
  EXPECT_EQ(store.Record(store.FindById(9)).first, lexicon.Concept("detention"));
  EXPECT_EQ(store.Record(store.FindById(8)).first,
            lexicon.Concept("party_event"));  // numbered around 7
  EXPECT_EQ(store.FindById(12), -1);
  EXPECT_EQ(store.FindById(-1), -1);

  // Two first ends that share a home slot are told apart by their keys.
  const std::int32_t low = lexicon.Concept("low_meaning"), high = lexicon.Concept("high_meaning");
  // For kind 1 the home is 2 × id modulo 1,048,576, so two ids collide when they lie a multiple of
  // 524,288 apart. The assertion guards the setup: should the fixture's ids change and stop
  // colliding, the lookups below would prove nothing about probing.
  ASSERT_EQ(RelationEndHome(1, low, store.SlotCount()),
            RelationEndHome(1, high, store.SlotCount()));
  EXPECT_EQ(store.Record(store.FindFirst(1, low)).second, lexicon.Concept("entity"));
  EXPECT_EQ(store.Record(store.FindFirst(1, high)).second, lexicon.Concept("artifact"));
  ASSERT_TRUE(store.FindPair(1, high, lexicon.Concept("artifact"), id, weight));
  EXPECT_EQ(weight, 3.0);

  // Three kinds take the numbers 0 to 2, so 3 is the first one past the end. It and -1 must answer
  // false rather than index outside the table.
  ASSERT_EQ(RelationKinds().size(), 3u);
  EXPECT_FALSE(RelationKindFlag(0));
  EXPECT_TRUE(RelationKindFlag(2));
  EXPECT_FALSE(RelationKindFlag(3));
  EXPECT_FALSE(RelationKindFlag(-1));
}

TEST(RelationStore, TheExtendedStoreLinksCollocationsThroughItsLoadedPairIndex) {
  Lexicon lexicon;
  const RelationHash& ext = ExtRelationStore();
  EXPECT_FALSE(ext.FullyIndexed());
  ASSERT_EQ(ext.Count(), 2);
  // The slot count is derived from the byte length of the records, here two of them. It has to
  // agree with the count the stored index was built for, since a home slot is a remainder by that
  // count.
  EXPECT_EQ(ext.SlotCount(), ExtRelationSlotCount(2 * RelationRecord::kSize));
  std::int32_t id = 0;
  double weight = 0;
  ASSERT_TRUE(ext.FindPair(1, lexicon.Id("look_after"), lexicon.Id("house_en"), id, weight));
  // An exact comparison of doubles: the weight, kept in thousandths like the 1500 above, must come
  // back as the very double that the literal 0.6 denotes.
  EXPECT_EQ(weight, 0.6);
  EXPECT_EQ(id, 1);
  ASSERT_TRUE(ext.FindPair(2, lexicon.Id("kashta"), lexicon.Id("red_house"), id, weight));
  EXPECT_EQ(weight, 0.125);
  EXPECT_FALSE(ext.FindPair(1, lexicon.Id("house_en"), lexicon.Id("look_after"), id, weight));
  // Only the pair index exists.
  EXPECT_FALSE(ext.HasFirst(1, lexicon.Id("look_after")));
  // FindPair returned id 1 for a record above, yet the search by id answers -1. Callers can't tell
  // a missing index from a missing record here unless they ask FullyIndexed.
  EXPECT_EQ(ext.FindById(1), -1);
}

// Fills two tables with the same records, one by one and through AddAll, and compares what lookups
// answer, so the bulk path may lay out its work differently but not change a result.
TEST(RelationHash, LoadingInBulkProbesAsAddingOneByOne) {
  // A small table crowded with shared ends, so that runs of occupied slots merge and wrap.
  std::vector<RelationRecord> records;
  // i % 3 and i % 5 repeat together every 15 steps, so the 40 records share 15 combinations of
  // kind and first end, two or three records to each. Whole pairs stay distinct, because kind and
  // both ends repeat together only after 165 steps.
  for (std::int32_t i = 0; i < 40; ++i) {
    records.push_back(
        {static_cast<std::uint8_t>(i % 3), 1 + i % 5, 7 + (i * 13) % 11, i * 10, 100 + i});
  }
  RelationHash one, bulk;
  // 40 records in 43 slots leave three slots empty, which makes probes long and lets them run over
  // the end of the table.
  one.Create(43, true);
  bulk.Create(43, true);
  for (const RelationRecord& r : records) one.Add(r);
  bulk.AddAll(records);
  ASSERT_EQ(bulk.Count(), 40);
  // The ranges reach beyond the data, which has kinds 0 to 2, first ends 1 to 5 and second ends 7
  // to 17, so misses are compared as well as hits.
  for (std::int32_t type = 0; type < 4; ++type) {
    for (std::int32_t end = -1; end < 20; ++end) {
      // Record positions are compared, not contents. AddAll must therefore keep the records in the
      // order given and pick the same one among those that share an end.
      EXPECT_EQ(bulk.FindFirst(type, end), one.FindFirst(type, end)) << type << " " << end;
      EXPECT_EQ(bulk.HasSecond(type, end), one.HasSecond(type, end)) << type << " " << end;
      for (std::int32_t b = 0; b < 20; ++b) {
        // Both ids start at -1, so they still agree after a miss in which neither call writes one.
        std::int32_t idA = -1, idB = -1;
        double wA = 0, wB = 0;
        EXPECT_EQ(bulk.FindPair(type, end, b, idA, wA), one.FindPair(type, end, b, idB, wB));
        EXPECT_EQ(idA, idB);
      }
    }
  }
  // Ids 100 to 139 exist; the five on either side must miss in both tables.
  for (std::int32_t id = 95; id < 145; ++id) EXPECT_EQ(bulk.FindById(id), one.FindById(id)) << id;
  // A fixed answer beside the comparisons, which two equally wrong tables would pass. Records 1,
  // 16 and 31 all have kind 1 and first end 2, and the one added first, with id 101, must win.
  EXPECT_EQ(bulk.Record(bulk.FindFirst(1, 2)).relationId, 101);

  // A full index refuses the next record and keeps the ones before it; lookups still end.
  RelationHash full;
  full.Create(4, true);
  EXPECT_THROW(full.AddAll(std::vector<RelationRecord>(records.begin(), records.begin() + 5)),
               Error);
  EXPECT_EQ(full.Count(), 4);
  // With no empty slot left, a probe for a missing key meets nothing that stops it, so it has to
  // end once it has gone round the table.
  EXPECT_EQ(full.FindFirst(0, 999), -1);
  EXPECT_EQ(full.FindById(999), -1);
}

// Collects the whole run of a key in stored order. Find places a position inside the set and Next
// moves it on, which is why the set is not const and why two runs of one set can't be read
// alternately.
std::vector<std::pair<std::int32_t, std::int32_t>> PairsOf(ContextDataHash& set, std::int32_t key) {
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  set.Find(key);
  std::int32_t id = 0, weight = 0;
  while (set.Next(id, weight)) pairs.emplace_back(id, weight);
  return pairs;
}

TEST(ContextData, RunsOfPairsByKey) {
  Lexicon lexicon;
  using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;
  // The CD set is keyed by contextIds and the RCD set by concept ids. A negative weight such as -3
  // is ordinary data and doesn't end the run.
  EXPECT_EQ(PairsOf(ContextDataCD(), lexicon.Id("house_en")),
            (Pairs{{lexicon.Id("look_after"), 7}, {lexicon.Id("house_party"), -3}}));
  // contextIds 5 and 1,048,581 share a home slot of the 524,288.
  ASSERT_EQ(ContextDataHome(lexicon.Id("low")), ContextDataHome(lexicon.Id("high")));
  // The two ids differ by 1,048,576, twice the slot count, hence the shared home. Each key must
  // still get its own run, not the one stored first.
  EXPECT_EQ(PairsOf(ContextDataCD(), lexicon.Id("low")), (Pairs{{lexicon.Id("house_en"), 11}}));
  EXPECT_EQ(PairsOf(ContextDataCD(), lexicon.Id("high")), (Pairs{{lexicon.Id("kashta"), 12}}));
  EXPECT_EQ(PairsOf(ContextDataRCD(), lexicon.Concept("building")),
            (Pairs{{lexicon.Concept("structure"), 40}, {lexicon.Concept("care"), 5}}));
  EXPECT_EQ(PairsOf(ContextDataRCD(), lexicon.Concept("entity")),
            (Pairs{{lexicon.Concept("artifact"), 1}}));

  // An absent key, a negative one, or a key of the other set: Next is false at once.
  for (std::int32_t key : {lexicon.Id("kashta"), -4, lexicon.Concept("building")}) {
    // building has a run in the RCD set, so a hit here would mean that the two sets are mixed up.
    // kashta occurs in the CD set only as a value, which must not make it a key.
    ContextDataCD().Find(key);
    std::int32_t id = 0, weight = 0;
    EXPECT_FALSE(ContextDataCD().Next(id, weight)) << key;
  }
}

TEST(RelationStore, MissingFilesLeaveEmptyStoresExceptTheKinds) {
  Lexicon lexicon;  // loaded stores that the empty directory must replace
  testing::TempDir empty;
  // LoadExtRelations also reloads both context data sets, which is why they are checked further
  // down without a load of their own.
  LoadRelations(empty.dir());
  LoadExtRelations(empty.dir());
  EXPECT_EQ(RelationStore().Count(), 0);
  // building had an ancestor before this load, so -1 shows that the old index went along with the
  // old records.
  EXPECT_EQ(RelationStore().FindFirst(kAncestorRelation, lexicon.Concept("building")), -1);
  EXPECT_EQ(ExtRelationStore().Count(), 0);
  std::int32_t id = 0;
  double weight = 0;
  EXPECT_FALSE(
      ExtRelationStore().FindPair(1, lexicon.Id("look_after"), lexicon.Id("house_en"), id, weight));
  EXPECT_EQ(ContextDataCD().HeadCount(), 0u);
  EXPECT_TRUE(PairsOf(ContextDataRCD(), lexicon.Concept("building")).empty());
  try {
    LoadRelationKinds(empty.dir());
    ADD_FAILURE() << "loaded relation kinds that are not there";
  } catch (const Error& e) {
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix and leaves the file name open.
    EXPECT_EQ(std::string(e.what()).rfind("File not found: ", 0), 0u) << e.what();
  }

  // The extended records without their pair index stay, found by nothing; one context data set
  // failing leaves the other.
  std::filesystem::create_directories(empty.path() / "DATA");
  // The RCD set gets all three of its files and the CD set none, so a single LoadExtRelations call
  // meets one complete set and one missing set.
  for (const char* name : {"EXTRELS.DAT", "RCDHash.dat", "RCDHead.dat", "RCDData.dat"}) {
    std::filesystem::copy_file(std::filesystem::path(lexicon.dir()) / "DATA" / name,
                               empty.path() / "DATA" / name);
  }
  LoadExtRelations(empty.dir());
  EXPECT_EQ(ExtRelationStore().Count(), 2);
  EXPECT_FALSE(
      ExtRelationStore().FindPair(1, lexicon.Id("look_after"), lexicon.Id("house_en"), id, weight));
  EXPECT_EQ(ContextDataCD().HeadCount(), 0u);
  EXPECT_EQ(PairsOf(ContextDataRCD(), lexicon.Concept("entity")).size(), 1u);
}

// GetAncestors works in place: the caller puts the starting id at the front, and the call leaves
// it there and adds the ids above it, nearest first.
AncestorsArray AncestorsOf(std::int32_t id) {
  SemObject e;
  e.ancestors = {id};
  GetAncestors(e);
  return e.ancestors;
}

TEST(SemObjects, AncestorChains) {
  Lexicon lexicon;
  auto c = [&](const char* name) { return lexicon.Concept(name); };
  EXPECT_EQ(AncestorsOf(c("building")),
            (AncestorsArray{c("building"), c("structure"), c("artifact"), c("entity")}));
  EXPECT_EQ(AncestorsOf(c("entity")), (AncestorsArray{c("entity")}));
  // A cycle stops at the repeated id; each id is held once.
  EXPECT_EQ(AncestorsOf(c("loop_b")), (AncestorsArray{c("loop_b"), c("loop_c"), c("loop_a")}));
  // Through a relation instance: its kind's flag is clear, so its ancestor is its second end.
  EXPECT_EQ(AncestorsOf(c("party_event")),
            (AncestorsArray{c("party_event"), kRelationInstanceBase + 7, c("building"),
                            c("structure"), c("artifact"), c("entity")}));
  // Kind "part" has the flag set: the first end.
  EXPECT_EQ(AncestorsOf(kRelationInstanceBase + 9),
            (AncestorsArray{kRelationInstanceBase + 9, c("detention")}));
  // No relation has the id 500, so there is no record to climb through. The chain ends at the
  // instance itself, without an error.
  EXPECT_EQ(AncestorsOf(kRelationInstanceBase + 500),
            (AncestorsArray{kRelationInstanceBase + 500}));

  SemObject none;
  // Without a first id there is nothing to climb from. Unlike an id that has no relations, this is
  // an error.
  none.ancestors.clear();
  try {
    GetAncestors(none);
    ADD_FAILURE() << "an entry without a semantic id got ancestors";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("GetAncestors:", 0), 0u) << e.what();
  }
}

TEST(SemObjects, AChainLongerThanTwentyGrowsByTwenty) {
  testing::TempDir dir;
  // The attributes have to be there because the compiler insists on certain fixed values; the
  // words and collocations are left out, which it accepts.
  std::filesystem::copy_file(std::string(LEXMIRA_TEST_DATA_DIR) + "/lexicon/attributes.tsv",
                             dir.path() / "attributes.tsv");
  std::ofstream relations(dir.path() / "relations.tsv");
  relations << "kind\t0\tancestor\tsecond\n";
  // 44 relations link c1 to c45 in one line. The names are never declared as concepts; using them
  // in a rel row is enough to number them.
  for (int i = 1; i < 45; ++i) relations << "rel\tancestor\tc" << i << "\tc" << i + 1 << "\t1\n";
  // Closing flushes the rows to disk before the compiler opens the file.
  relations.close();
  datac::DataSet set;
  datac::CollocationNames names = testing::CompileLexicon(dir.dir(), set);
  set.Write(dir.dir());
  LoadRelationKinds(dir.dir());
  LoadRelations(dir.dir());

  SemObject e;
  // Starts with a list that already has a full chunk of elements, of which only the first means
  // anything. The zeros behind it must be overwritten, not taken for ancestors.
  e.ancestors.assign(kAncestorsChunk, 0);
  e.ancestors[0] = names.concepts.Find("c1");
  GetAncestors(e);
  // The exact length matters: spare elements from the growth in chunks must be cut off again.
  ASSERT_EQ(e.ancestors.size(), 45u);
  for (int i = 0; i < 45; ++i)
    EXPECT_EQ(e.ancestors[static_cast<std::size_t>(i)],
              names.concepts.Find("c" + std::to_string(i + 1)));
}

TEST(SemObjects, AttachFindAndRelease) {
  Lexicon lexicon;
  Collocation none = lexicon.Fetch("red_house");  // glid 0
  // A leftover slot number must not survive: a collocation without a meaning ends with -1, not
  // with whatever it held.
  none.semObject = 42;
  AttachSemObject(none);
  EXPECT_EQ(none.semObject, -1);

  // Made at load time: window position -1, never released.
  Collocation house = lexicon.Fetch("house_en");
  AttachSemObject(house);
  ASSERT_GE(house.semObject, 0);
  // The reference is kept through the attaches and releases below, so it shows the entry's current
  // state each time it is read.
  const SemObject& houseObject = SemObjectAt(house.semObject);
  // The home slot is the concept id modulo the slot count, and nothing else occupies it yet.
  EXPECT_EQ(house.semObject, lexicon.Concept("building") % kSemObjectSlots);
  EXPECT_EQ(houseObject.ancestors.size(), 4u);
  EXPECT_EQ(houseObject.windowPosition, -1);
  EXPECT_FALSE(houseObject.free);
  EXPECT_EQ(FindSemObject(lexicon.Concept("building")), house.semObject);

  // Its translation shares the meaning and the entry; a later use does not make it releasable.
  Collocation kashta = lexicon.Fetch("kashta");
  kashta.poolTag = 4;
  AttachSemObject(kashta);
  EXPECT_EQ(kashta.semObject, house.semObject);
  EXPECT_EQ(houseObject.windowPosition, -1);

  // Made in the window: its position rises with later uses and falls with the shifts.
  Collocation party = lexicon.Fetch("house_party");
  party.poolTag = 3;
  AttachSemObject(party);
  const std::int32_t partySlot = party.semObject;
  // The entry keeps the highest position it was used at: 3, then 6, and the later use at 2 leaves
  // 6. Lowering it would let a release free an entry that a later part of the window still needs.
  party.poolTag = 6;
  AttachSemObject(party);
  EXPECT_EQ(party.semObject, partySlot);
  EXPECT_EQ(SemObjectAt(partySlot).windowPosition, 6);
  party.poolTag = 2;
  AttachSemObject(party);
  EXPECT_EQ(SemObjectAt(partySlot).windowPosition, 6);
  Collocation arrest = lexicon.Fetch("house_arrest");
  arrest.poolTag = 1;
  AttachSemObject(arrest);
  const std::int32_t arrestSlot = arrest.semObject;

  // The entry at 1 is freed and the one at 6 moves to 4. The next call, with 5, then frees that
  // one too, since 4 lies below 5. Positions are relative to the window's current start, so
  // callers must shift theirs as well.
  ReleaseSemObjects(2);  // frees what lies below position 2, moves the rest down
  EXPECT_TRUE(SemObjectAt(arrestSlot).free);
  EXPECT_LT(FindSemObject(lexicon.Concept("detention")), 0);
  EXPECT_FALSE(SemObjectAt(partySlot).free);
  EXPECT_EQ(SemObjectAt(partySlot).windowPosition, 4);
  EXPECT_FALSE(houseObject.free);
  ReleaseSemObjects(5);
  EXPECT_TRUE(SemObjectAt(partySlot).free);
  EXPECT_EQ(FindSemObject(lexicon.Concept("building")), house.semObject);

  // An absent id answers the complement of the slot to take.
  EXPECT_EQ(FindSemObject(lexicon.Concept("care")),
            -(lexicon.Concept("care") % kSemObjectSlots) - 1);
}

TEST(SemObjects, CollidingIdsProbeOnAndAFreedEntryIsReused) {
  // Drops what earlier tests left in the process-wide cache. No lexicon is needed, because the
  // lists are passed in ready made.
  InitSemObjectCache();
  // All three ids leave the remainder 100, so a takes slot 100, b moves on to 101 and c would get
  // 102.
  const std::int32_t a = 100, b = 100 + kSemObjectSlots, c = 100 + 2 * kSemObjectSlots;
  EXPECT_EQ(FindOrMakeSemObject({a, 1}, 0), 100);
  EXPECT_EQ(FindOrMakeSemObject({b}, 5), 101);
  // Only the first id of the list identifies an entry.
  EXPECT_EQ(FindOrMakeSemObject({a, 2}, 0), 100);  // present: the list is not replaced
  EXPECT_EQ(SemObjectAt(100).ancestors, (AncestorsArray{a, 1}));
  // Complement of slot 102, that is -103. Subtracting 1 keeps a free slot 0, answered as -1, apart
  // from an entry found in slot 0.
  EXPECT_EQ(FindSemObject(c), -102 - 1);
  ReleaseSemObjects(1);                   // frees a (position 0); b moves to 4
  EXPECT_EQ(FindSemObject(c), -100 - 1);  // the first free entry of the probe
  // An empty list has no id to file the entry under.
  EXPECT_EQ(FindOrMakeSemObject({}, 0), -1);
}

TEST(SemObjects, AFullCacheFailsTheAttachCleanly) {
  Lexicon lexicon;
  std::vector<std::string> debug;
  // The sink holds a reference to the local vector, so it has to be removed before the test
  // returns.
  SetSemObjectDebugSink([&](const std::string& line) { debug.push_back(line); });
  // Consecutive ids have different remainders, so each lands in its home slot and the cache fills
  // up without a probe.
  for (std::int32_t i = 0; i < kSemObjectSlots; ++i) {
    ASSERT_EQ(FindOrMakeSemObject({2'000'000 + i}, 1), (2'000'000 + i) % kSemObjectSlots);
  }
  EXPECT_EQ(FindSemObject(lexicon.Concept("building")), kSemObjectCacheFull);
  Collocation house = lexicon.Fetch("house_en");
  house.poolTag = 1;
  house.semObject = 17;  // whatever the record held before
  AttachSemObject(house);
  EXPECT_EQ(house.semObject, -1);
  // One line for each failed attempt to make an entry; the plain FindSemObject above reports its
  // special value without logging.
  ASSERT_EQ(debug.size(), 1u);
  EXPECT_NE(debug[0].find("semantic object cache is full"), std::string::npos) << debug[0];
  EXPECT_NE(debug[0].find(std::to_string(lexicon.Concept("building"))), std::string::npos)
      << debug[0];
  // The filler lists have one id each, while building's chain has four, so an overwritten slot
  // would show in the size.
  for (std::int32_t i = 0; i < kSemObjectSlots; ++i) {
    EXPECT_EQ(SemObjectAt(i).ancestors.size(), 1u);  // nothing was overwritten
  }
  EXPECT_EQ(FindOrMakeSemObject({7}, 1), -1);
  EXPECT_EQ(debug.size(), 2u);

  // Once the window releases entries, attaching works again.
  ReleaseSemObjects(2);
  // Everything sat at position 1, below the released 2, so the whole cache is free and building
  // gets its home slot.
  AttachSemObject(house);
  EXPECT_EQ(house.semObject, lexicon.Concept("building") % kSemObjectSlots);
  EXPECT_EQ(SemObjectAt(house.semObject).ancestors.front(), lexicon.Concept("building"));
  SetSemObjectDebugSink(nullptr);
}

// One source file after the fixture's attributes and collocations; the error it must raise.
TEST(CompileRelations, RefusesInconsistentSources) {
  // Each source stands alone as relations.tsv and is paired with a part of the expected message.
  // Two rules are easy to miss: an entry may have one ancestor relation at most, which keeps the
  // climb a single chain, and a relation repeated with another weight still counts as given twice.
  const std::pair<std::string, std::string> cases[] = {
      {"rel\tancestor\ta\tb\t1", "unknown relation kind \"ancestor\""},
      {"kind\t0\tancestor\tup", "expected first or second"},
      {"kind\t256\tbig\tfirst", "outside 0..255"},
      {"kind\t1\ta\tfirst\nkind\t1\tb\tfirst", "kind number 1 is used twice"},
      {"kind\t0\tancestor\tsecond\nrel\tancestor\ta\tb\t1\nrel\tancestor\ta\tc\t1",
       "\"a\" has an ancestor already"},
      {"kind\t1\tobject\tsecond\nrel\tobject\ta\tb\t1\nrel\tobject\ta\tb\t2", "is given twice"},
      {"kind\t1\tobject\tsecond\nrel\tobject\ta\tb\t1\tid=3\nrel\tobject\ta\tc\t1\tid=3",
       "relation id 3 is used twice"},
      {"kind\t1\tobject\tsecond\nrel\tobject\ta\tb\t1\tcolour=red", "unknown option"},
      {"kind\t1\tobject\tsecond\nrel\tobject\ta\trel:x\t1", "not an integer"},
      {"kind\t1\tobject\tsecond\nrel\tobject\ta\tb\t3e9", "out of range"},
      {"kind\t1\tobject\tsecond\nextrel\tobject\thouse_en\tnowhere\t1",
       "unknown collocation \"nowhere\""},
      {"cd\thouse_en\tkashta\t1.5", "not an integer"},
      {"concept\tbuilding\t3", "already has the number"},
      {"link\ta\tb", "unknown record kind \"link\""},
  };
  for (const auto& [source, expected] : cases) {
    testing::TempDir dir;
    // The other sources are the intact ones of the fixture, so the error can only come from the
    // relations.
    for (const char* name : {"attributes.tsv", "words.tsv", "collocations.tsv"}) {
      std::filesystem::copy_file(std::string(LEXMIRA_TEST_DATA_DIR) + "/lexicon/" + name,
                                 dir.path() / name);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // compiler runs.
    std::ofstream(dir.path() / "relations.tsv") << source << "\n";
    datac::DataSet set;
    try {
      testing::CompileLexicon(dir.dir(), set);
      ADD_FAILURE() << "accepted:\n" << source;
    } catch (const datac::SourceError& e) {
      EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
      // The message has to lead the data's writer to the file, beyond saying what is wrong.
      EXPECT_NE(std::string(e.what()).find("relations.tsv:"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace lexmira
