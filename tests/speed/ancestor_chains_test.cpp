// SPDX-License-Identifier: GPL-3.0-or-later
// A meaning group's ancestor chain is worked out once and kept: an entry of the semantic object
// cache made again for the group takes the kept chain, unless the relation store has changed.

#include <gtest/gtest.h>

#include "database/relations.h"
#include "database/sem_objects.h"

namespace lexmira {
namespace {

TEST(AncestorChains, AnEntryMadeAgainHasTheChainOfTheStoreAsItStands) {
  RelationHash& store = RelationStore();
  InitSemObjectCache();
  store.Create(64, true);
  store.Add({kAncestorRelation, 500, 600, 1, 1});
  store.Add({kAncestorRelation, 600, 700, 1, 2});
  auto attach = [] {
    Collocation c;
    c.glid = 500;
    c.poolTag = 3;
    AttachSemObject(c);
    return c.semObject < 0 ? AncestorsArray{} : SemObjectAt(c.semObject).ancestors;
  };
  EXPECT_EQ(attach(), (AncestorsArray{500, 600, 700}));
  ReleaseSemObjects(10);  // the window moves past the entry
  EXPECT_EQ(attach(), (AncestorsArray{500, 600, 700}));
  ReleaseSemObjects(10);
  store.Add({kAncestorRelation, 700, 800, 1, 3});
  EXPECT_EQ(attach(), (AncestorsArray{500, 600, 700, 800}));
  ReleaseSemObjects(10);
  store.Create(64, true);  // emptied: the group has no ancestors
  EXPECT_EQ(attach(), (AncestorsArray{500}));
  InitSemObjectCache();
}

}  // namespace
}  // namespace lexmira
