// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The collocation and relation fixture: data/lexicon compiled by our compiler into a temporary
// program directory and loaded into the stores of the process.

#include <string>

#include "database/attributes.h"
#include "database/collocation_store.h"
#include "database/relations.h"
#include "database/sem_objects.h"
#include "tests/support/temp_dir.h"
#include "tools/datac/compile_attributes.h"
#include "tools/datac/compile_collocations.h"
#include "tools/datac/compile_relations.h"
#include "tools/datac/compile_words.h"

namespace lexmira::testing {

// Compiles a source directory in the compiler's order up to the relations, keeping the names the
// tests look up.
inline datac::CollocationNames CompileLexicon(const std::string& sourceDir, datac::DataSet& set) {
  datac::CompileContext context(sourceDir, set);
  datac::CompileAttributes(context);
  datac::CompileWords(context);
  datac::CollocationNames names = datac::CompileCollocations(context);
  datac::CompileRelations(context, names);
  return names;
}

class Lexicon {
 public:
  // Compiles and loads every store of the fixture.
  Lexicon() {
    datac::DataSet set;
    names_ = CompileLexicon(std::string(LEXMIRA_TEST_DATA_DIR) + "/lexicon/", set);
    set.Write(dir_.dir());
    Attributes().LoadAttributeTables(dir_.dir());
    LoadCollocations(dir_.dir() + "data/cols");
    LoadCollocationTemplates(dir_.dir());
    LoadRelationKinds(dir_.dir());
    InitSemObjectCache();
    LoadRelations(dir_.dir());
    LoadExtRelations(dir_.dir());
  }

  std::int32_t Id(const std::string& ref) const { return names_.contextIds.at(ref); }
  std::int32_t Concept(const std::string& name) const { return names_.concepts.Find(name); }
  Collocation Fetch(const std::string& ref) const {
    Collocation c;
    FetchCollocation(Id(ref), c);
    return c;
  }
  std::string dir() const { return dir_.dir(); }

 private:
  TempDir dir_;
  datac::CollocationNames names_;
};

}  // namespace lexmira::testing
