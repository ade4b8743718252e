// SPDX-License-Identifier: GPL-3.0-or-later

#include "load_database.h"

#include "database/attributes.h"
#include "database/collocation_store.h"
#include "database/inflexions.h"
#include "database/manifest.h"
#include "database/phrase_rules.h"
#include "database/relations.h"
#include "database/sem_objects.h"
#include "database/word_store.h"
#include "engine/engine_state.h"
#include "engine/phrase_rule_application.h"
#include "engine/token_engine.h"
#include "engine/translation_engine.h"
#include "engine/word_instances.h"

namespace lexmira {

namespace {
std::string databaseDir;
}  // namespace

const std::string& DatabaseDir() { return databaseDir; }

void LoadDatabase(const std::string& programDir) {
  databaseDir = programDir;

  // Attribute tables and the small plain tables; a missing file stops start-up.
  AttributeTables& attributes = Attributes();
  attributes.LoadAttributeTables(programDir);
  LoadRelationKinds(programDir);
  attributes.LoadSpTable(programDir);
  LoadCollocationTemplates(programDir);
  attributes.LoadCategoryDefaults(programDir);

  // The engine's pools start empty.
  WordInstances().Reset();
  InitSemObjectCache();

  // Relations, then the extended relations with the context data: what cannot be read leaves
  // those stores empty.
  LoadRelations(programDir);
  LoadExtRelations(programDir);

  // The grammar, with the word instances of its fixed expressions, compiled for the chart.
  LoadPhraseRules(programDir, MakePhraseWord);
  CompileRules();

  // Morphology and the words, which need the inflexion groups.
  LoadInflexionGroups(programDir);
  LoadInflexionDetails(programDir);
  LoadWords(programDir);

  // The engine's work areas, then the engine itself.
  Engine().ResetEngine();
  InstallTokenEngine(&Engine());
  EngineReady = true;
}

void LoadTranslator(const std::string& programDir) {
  CheckManifestPresent(programDir);
  LoadCollocations(programDir + "data/cols");
  LoadDatabase(programDir);
}

}  // namespace lexmira
