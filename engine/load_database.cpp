#include "load_database.h"

#include "database/attributes.h"
#include "engine/engine_state.h"

namespace lexmira {

namespace {
std::string databaseDir;
}  // namespace

const std::string& DatabaseDir() { return databaseDir; }

void LoadDatabase(const std::string& programDir) {
  databaseDir = programDir;

  // Attribute tables and the small plain tables; any missing file stops start-up.
  AttributeTables& attributes = Attributes();
  attributes.LoadAttributeTables(programDir);
  attributes.LoadSpTable(programDir);
  attributes.LoadCategoryDefaults(programDir);

  EngineReady = true;
}

void LoadTranslator(const std::string& programDir) { LoadDatabase(programDir); }

}  // namespace lexmira
