// SPDX-License-Identifier: GPL-3.0-or-later
// The collocation and relation sides of the store benchmark: data.collocationCount dictionary
// entries over the synthetic words, in English/Bulgarian pairs that share a meaning, some of two
// words; a semantic hierarchy over their meanings, relations, extended relations and context
// data. Generated deterministically.

#include <fstream>
#include <map>
#include <stdexcept>

#include "bench/stores/store_bench.h"
#include "database/collocation_store.h"
#include "database/context_data.h"
#include "database/relations.h"
#include "database/sem_objects.h"

namespace lexmira::bench {

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string Ref(std::size_t i) { return "c" + std::to_string(i); }
std::string Meaning(std::size_t i) { return "m" + std::to_string(i / 2); }

}  // namespace

StoreBench CollocationStoreBench() {
  StoreBench b;
  b.name = "collocations";
  b.writeSources = [](const std::filesystem::path& dir, SyntheticData& data) {
    // Words by language, each written form:category; a form that names two words of one
    // category would be ambiguous, so such words are left out.
    std::map<std::string, int> uses;
    for (std::size_t i = 0; i < data.lemmas.size(); ++i)
      ++uses[data.lemmas[i] + ":" + data.lemmaCategories[i]];
    std::vector<std::size_t> english, bulgarian;
    for (std::size_t i = 0; i < data.lemmas.size(); ++i) {
      if (uses[data.lemmas[i] + ":" + data.lemmaCategories[i]] != 1) continue;
      (static_cast<unsigned char>(data.lemmas[i][0]) >= 0x80 ? bulgarian : english).push_back(i);
    }
    if (english.size() < 2 || bulgarian.size() < 2)
      throw std::runtime_error("too few words for collocations");

    std::string s = "template\tagreeing\tgender number definiteness\tnumber\n";
    for (std::size_t i = 0; i < data.collocationCount; ++i) {
      const bool bg = i % 2 == 1;
      const std::vector<std::size_t>& words = bg ? bulgarian : english;
      const std::size_t n = i / 2;
      const std::size_t first = words[n % words.size()];
      const bool pair = n % 10 < 3;  // three in ten are two-word expressions
      std::string forms = data.lemmas[first] + ":" + data.lemmaCategories[first];
      if (pair) {
        const std::size_t second = words[(n * 7 + 1) % words.size()];
        forms += " " + data.lemmas[second] + ":" + data.lemmaCategories[second];
      }
      const std::string& kind = data.lemmaCategories[first];
      s += "col\t" + Ref(i) + "\t" + (bg ? "bg" : "en") + "\t" + kind + "\t" + forms + "\t" +
           Meaning(i) + "\t1\t0.5\tprimary";
      if (kind == "noun") s += "\tattrs=sg";
      if (pair) s += bg ? "\twattrs=sg/-\ttemplate=agreeing" : "\twattrs=-/pl";
      if (bg && !pair) s += "\tagree=number definiteness";
      if (i % 50 == 0 && i + 2 < data.collocationCount) s += "\ttr=" + Ref(i + 2);
      s += "\n";
    }
    WriteFile(dir / "collocations.tsv", s);
  };
  b.load = [](const std::string& programDir) {
    LoadCollocations(programDir + "data/cols");
    LoadCollocationTemplates(programDir);
  };
  b.exercise = [](const SyntheticData&) {
    // Every entry fetched, completed, found again by its words and by its meaning.
    std::size_t found = 0;
    Collocation c;
    for (std::int32_t k = 0; k < Collocations().HeaderCount(); ++k) {
      FetchCollocation(Collocations().Header(k).id, c);
      ApplyCollocationTemplate(c, c.templateIndex);
      ForEachByWords(WordIdKey(c.wordIds), [&](std::int32_t) { ++found; });
      ForEachByGlid(c.glid, [&](std::int32_t) { ++found; });
    }
    return found;
  };
  return b;
}

StoreBench RelationStoreBench() {
  StoreBench b;
  b.name = "relations, context data";
  b.writeSources = [](const std::filesystem::path& dir, SyntheticData& data) {
    const std::size_t meanings = data.collocationCount / 2;
    std::string s = "kind\t0\tancestor\tsecond\nkind\t1\tobject\tsecond\nkind\t2\tpart\tfirst\n";
    // Every meaning under one of a tenth as many, those under a hundredth, then one top.
    for (std::size_t m = 0; m < meanings; ++m)
      s += "rel\tancestor\tm" + std::to_string(m) + "\th" + std::to_string(m / 10) + "\t1\n";
    for (std::size_t h = 0; h < meanings / 10 + 1; ++h)
      s += "rel\tancestor\th" + std::to_string(h) + "\tt" + std::to_string(h / 10) + "\t1\n";
    for (std::size_t t = 0; t < meanings / 100 + 1; ++t)
      s += "rel\tancestor\tt" + std::to_string(t) + "\ttop\t1\n";
    for (std::size_t m = 0; m + 1 < meanings; m += 3) {
      s += "rel\tobject\tm" + std::to_string(m) + "\tm" + std::to_string(m + 1) + "\t0.5\n";
    }
    for (std::size_t i = 0; i + 4 < data.collocationCount; i += 5) {
      s += "extrel\tobject\tc" + std::to_string(i) + "\tc" + std::to_string(i + 4) + "\t0.25\n";
      s += "cd\tc" + std::to_string(i) + "\tc" + std::to_string(i + 2) + "\t10\n";
      s += "cd\tc" + std::to_string(i) + "\tc" + std::to_string(i + 4) + "\t20\n";
      s += "rcd\tm" + std::to_string(i / 2) + "\th" + std::to_string(i / 20) + "\t30\n";
    }
    WriteFile(dir / "relations.tsv", s);
  };
  b.load = [](const std::string& programDir) {
    LoadRelationKinds(programDir);
    InitSemObjectCache();
    LoadRelations(programDir);
    LoadExtRelations(programDir);
  };
  b.exercise = [](const SyntheticData&) {
    // A semantic object for every entry, released window by window; its ancestors' context data.
    std::size_t found = 0;
    Collocation c;
    for (std::int32_t k = 0; k < Collocations().HeaderCount(); ++k) {
      FetchCollocation(Collocations().Header(k).id, c);
      c.poolTag = k % 100;
      AttachSemObject(c);
      if (c.semObject >= 0) {
        for (std::int32_t ancestor : SemObjectAt(c.semObject).ancestors) {
          ContextDataRCD().Find(ancestor);
          std::int32_t id = 0, weight = 0;
          while (ContextDataRCD().Next(id, weight)) ++found;
        }
      }
      if (k % 100 == 99) ReleaseSemObjects(100);
    }
    return found;
  };
  return b;
}

}  // namespace lexmira::bench
