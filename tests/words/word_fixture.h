// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A word-store data set compiled from source files at test time and loaded as the process's
// stores. The compile context is kept so tests can name attribute values and see what the word
// compiler reported.

#include <filesystem>
#include <fstream>
#include <string>

#include "database/inflexions.h"
#include "database/word_store.h"
#include "tests/support/temp_dir.h"
#include "tools/datac/compile_attributes.h"
#include "tools/datac/compile_context.h"
#include "tools/datac/compile_words.h"
#include "tools/datac/data_set.h"

namespace lexmira::testing {

inline std::string FixtureDir(const std::string& name) {
  return std::string(LEXMIRA_TEST_DATA_DIR) + "/" + name + "/";
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct CompiledWords {
  explicit CompiledWords(const std::string& sourceDir) : context(sourceDir, set) {
    datac::CompileAttributes(context);
    datac::CompileWords(context);
  }
  // Writes the data set (as it stands: tests may replace files first) and loads the stores.
  void WriteAndLoad() {
    set.Write(programDir.dir());
    LoadInflexionGroups(programDir.dir());
    LoadInflexionDetails(programDir.dir());
    LoadWords(programDir.dir());
  }
  // Attribute values by name, as the sources write them ("noun pl def").
  WordArray Values(const std::string& names) const {
    return context.attributes.Values(datac::SourceRecord{"test", 0, {}}, names);
  }

  datac::DataSet set;
  datac::CompileContext context;
  TempDir programDir;
};

}  // namespace lexmira::testing
