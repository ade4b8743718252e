// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A grammar for one test: the fixture attribute table and collocations with the rules given,
// compiled by our compiler into a temporary program directory and loaded as the process's
// attribute tables, collocation store, word instances and phrase rules.

#include <filesystem>
#include <fstream>
#include <string>

#include "database/attributes.h"
#include "database/collocation_store.h"
#include "database/phrase_rules.h"
#include "engine/phrase_rule_application.h"
#include "engine/word_instances.h"
#include "tests/support/temp_dir.h"
#include "tools/datac/compiler.h"

namespace lexmira::testing {

inline std::string FixturePath(const std::string& name) {
  return std::string(LEXMIRA_TEST_DATA_DIR) + "/" + name;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A source directory holding the fixture attributes and collocations and the rules given.
class GrammarSource {
 public:
  explicit GrammarSource(const std::string& rules) {
    std::filesystem::copy_file(FixturePath("attributes.tsv"), dir_.path() / "attributes.tsv");
    std::filesystem::copy_file(FixturePath("collocations.tsv"), dir_.path() / "collocations.tsv");
    WriteText(dir_.path() / "rules.tsv", rules);
  }
  std::string dir() const { return dir_.dir(); }

 private:
  TempDir dir_;
};

// The message of the error compiling the rules raises, or "" when they compile.
inline std::string CompileError(const std::string& rules) {
  GrammarSource source(rules);
  datac::DataSet set;
  try {
    datac::CompileDataSet(source.dir(), set);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

class Grammar {
 public:
  explicit Grammar(const std::string& rules) {
    GrammarSource source(rules);
    datac::DataSet set;
    datac::CompileDataSet(source.dir(), set);
    set.Write(program_.dir());
    Attributes().LoadAttributeTables(program_.dir());
    LoadCollocations(program_.dir() + "data/cols");
    WordInstances().Reset();
    LoadPhraseRules(program_.dir(), MakePhraseWord);
    CompileRules();
  }
  std::string dir() const { return program_.dir(); }

 private:
  TempDir program_;
};

}  // namespace lexmira::testing
