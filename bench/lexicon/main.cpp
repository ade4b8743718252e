// SPDX-License-Identifier: GPL-3.0-or-later
// lexmira-bench-lexicon: the report on the English-Bulgarian data set in bin/DATA.
//
//   lexmira-bench-lexicon [--program-dir DIR] [--lexicon-dir DIR] [--eval-dir DIR]
//                         [--wordlist FILE]
//
// Counts come from the pipeline's own tally (lexicon/intermediate/counts.tsv). The rest is
// measured on the compiled stores, as the translator loads them:
//   - every form that Apertium's Bulgarian analyser tags, generated through InflectCollocation
//     from the word's dictionary form and the form's values, compared with Apertium's form;
//   - every form of the wbulgarian word list analysed through GetInflexionData;
//   - the share of word tokens of the FLORES dev sentences with at least one dictionary reading.
// It prints a Markdown table; it is a report, not a test, and asserts nothing.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "database/attributes.h"
#include "database/collocation_store.h"
#include "database/inflect_collocation.h"
#include "database/inflexions.h"
#include "database/word_store.h"
#include "base/encoding.h"
#include "engine/tokenizer.h"

namespace {

using lexmira::Utf8ToWide;
using lexmira::WideToUtf8;

// Loads the compiled stores, measures generation, analysis and coverage on them, and prints the
// results beside counts read from a table. The loaders must run before the measurements, because
// the inflexion and analysis calls take no store argument and rely on what was loaded. Each
// measurement yields a pair of hits and total, which Share turns into a percentage. Printing
// starts only after the measuring is done, so an input file that cannot be opened ends the run
// with an error instead of half a table.
struct Options {
  std::string programDir = LEXMIRA_DEFAULT_PROGRAM_DIR;
  std::string lexiconDir = LEXMIRA_DEFAULT_LEXICON_DIR;
  std::string evalDir = LEXMIRA_DEFAULT_EVAL_DIR;
  std::string wordlist = "/usr/share/dict/bulgarian";
};

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator)) out.push_back(field);
  // std::getline yields nothing after a trailing separator, so "a\t" would give one field; the
  // empty one added here keeps the column count that callers test. An empty line gives no fields.
  if (!line.empty() && line.back() == separator) out.emplace_back();
  return out;
}

// Records of a tab-separated file, comments and blank lines skipped.
std::vector<std::vector<std::string>> ReadTable(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::vector<std::string>> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    out.push_back(Split(line, '\t'));
  }
  return out;
}

// An empty total gives 0 instead of a division by zero; 3 of 4 gives 75.
double Percent(long part, long whole) { return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / whole; }

struct Accuracy {
  long equal = 0;
  long total = 0;
  // Keyed by word category; each pair holds the equal forms first and the total second, the order
  // Share expects.
  std::map<std::string, std::pair<long, long>> byPos;
  std::vector<std::string> examples;  // a few misses, to look at
};

// Every Apertium-tagged Bulgarian form, generated from the dictionary form of our word.
Accuracy MeasureSynthesis(const Options& o) {
  std::map<std::string, std::int32_t> valueOf;
  for (const auto& r : ReadTable(o.lexiconDir + "/source/attributes.tsv")) {
    // Maps a value's name (third column) to its number (second). A number std::stoi cannot read
    // throws, which ends the run in main's handler.
    if (r.size() >= 3 && r[0] == "value") valueOf[r[2]] = std::stoi(r[1]);
  }
  std::map<std::pair<std::string, std::string>, std::int32_t> wordId;  // (form, category) -> id
  for (const auto& r : ReadTable(o.lexiconDir + "/intermediate/paradigms.tsv")) {
    // Only Bulgarian rows are kept. When a form and category occur twice, the later row's id
    // replaces the earlier one.
    if (r.size() >= 4 && r[1] == "bg") wordId[{r[2], r[3]}] = std::stoi(r[0]);
  }
  Accuracy a;
  const lexmira::AttributeSet context{};
  for (const auto& r : ReadTable(o.lexiconDir + "/intermediate/apertium_bg_forms.tsv")) {
    if (r.size() < 4) continue;
    auto id = wordId.find({r[0], r[1]});
    auto& pos = a.byPos[r[1]];
    // Both totals rise before the word is looked up, so a form whose dictionary word is unknown
    // counts as a miss and lowers the share, though it is never listed among the examples.
    ++a.total;
    ++pos.second;
    if (id == wordId.end()) continue;
    lexmira::Collocation c;
    c.text = Utf8ToWide(r[0]);
    c.wordIds = {id->second};
    lexmira::WordArray values;
    for (const std::string& name : Split(r[2], '.')) {
      // A name absent from the attribute table is dropped silently, and the form is still
      // generated from the values that remain.
      auto v = valueOf.find(name);
      if (v != valueOf.end()) values.push_back(v->second);
    }
    lexmira::SortAttributes(values);
    c.wordAttributes = {values};
    c.agreementTypes = {{}};
    const std::string made = WideToUtf8(lexmira::InflectCollocation(c, context));
    bool same = false;
    // The last column may hold several forms separated by spaces; matching one of them exactly is
    // enough.
    for (const std::string& form : Split(r[3], ' ')) same = same || form == made;
    if (same) {
      ++a.equal;
      ++pos.first;
    } else if (a.examples.size() < 12) {
      // Only the first twelve mismatches in file order are kept, which bounds the printed list
      // while the totals go on counting.
      a.examples.push_back(r[0] + " " + r[2] + ": " + made + " (Apertium: " + r[3] + ")");
    }
  }
  return a;
}

std::pair<long, long> MeasureAnalysis(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  long analysed = 0;
  long total = 0;
  std::string line;
  while (std::getline(in, line)) {
    // Only blank lines are left out here; unlike in ReadTable, a line starting with '#' counts as
    // a form.
    if (line.empty()) continue;
    ++total;
    if (!lexmira::GetInflexionData(Utf8ToWide(line)).empty()) ++analysed;
  }
  return {analysed, total};
}

// Word tokens (a token that starts with a letter) with at least one reading from the word store.
std::pair<long, long> MeasureCoverage(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  long covered = 0;
  long total = 0;
  std::string line;
  while (std::getline(in, line)) {
    const std::u16string text = Utf8ToWide(line);
    // Positions count from 1, so the last character is at text.size() and the loop condition
    // includes it.
    int position = 1;
    while (position <= static_cast<int>(text.size())) {
      lexmira::SkipToToken(text, position);
      const std::u16string token = lexmira::ReadToken(text, position);
      // An empty token means nothing is left to read on this line. The check must also come before
      // token[0] is examined.
      if (token.empty()) break;
      // Skipped before the total rises, so numbers and punctuation neither raise nor lower the
      // share.
      if (!lexmira::IsLetter(token[0])) continue;
      ++total;
      if (!lexmira::GetInflexionData(token).empty()) ++covered;
    }
  }
  return {covered, total};
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Each option takes a value, so this is checked before the name: an unknown option in last
    // place is reported as lacking its value.
    if (i + 1 >= argc) throw std::runtime_error("missing value after " + arg);
    // The chain selects the field itself, by reference, so one assignment below serves every
    // option; the throwing branch does not change the expression's type.
    std::string& target = arg == "--program-dir"   ? o.programDir
                          : arg == "--lexicon-dir" ? o.lexiconDir
                          : arg == "--eval-dir"    ? o.evalDir
                          : arg == "--wordlist"    ? o.wordlist
                                                   : throw std::runtime_error("unknown option " + arg);
    target = argv[++i];
  }
  // The loaders receive this directory as a bare prefix, while the other two are joined with an
  // explicit slash where they are used.
  if (o.programDir.back() != '/') o.programDir += '/';
  return o;
}

void Row(const char* what, const std::string& value, const char* target) {
  std::printf("| %s | %s | %s |\n", what, value.c_str(), target);
}

std::string Count(const std::map<std::string, std::string>& counts, const std::string& key) {
  auto it = counts.find(key);
  // A missing count shows as "?" so that its row still prints.
  return it == counts.end() ? "?" : it->second;
}

std::string Share(std::pair<long, long> p) {
  char text[64];
  // For example, 3 of 4 becomes "75.00 % (3 of 4)".
  std::snprintf(text, sizeof text, "%.2f %% (%ld of %ld)", Percent(p.first, p.second), p.first, p.second);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options o = ParseOptions(argc, argv);
    // The clock starts after option parsing and stops before the first table is read, so the time
    // printed at the end covers the four loaders together.
    const auto start = std::chrono::steady_clock::now();
    lexmira::Attributes().LoadAttributeTables(o.programDir);
    lexmira::LoadInflexionGroups(o.programDir);
    lexmira::LoadInflexionDetails(o.programDir);
    lexmira::LoadWords(o.programDir);
    const double loadMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    std::map<std::string, std::string> counts;
    for (const auto& r : ReadTable(o.lexiconDir + "/intermediate/counts.tsv")) {
      if (r.size() >= 2) counts[r[0]] = r[1];
    }
    const Accuracy synthesis = MeasureSynthesis(o);
    const auto analysis = MeasureAnalysis(o.wordlist);
    const auto english = MeasureCoverage(o.evalDir + "/flores-dev.eng");
    const auto bulgarian = MeasureCoverage(o.evalDir + "/flores-dev.bul");
    // std::atol reads the "?" of a missing count as 0, so without these counts the row shows 0.00
    // % (0 of 0).
    const long hunspellEqual = std::atol(Count(counts, "hunspell_forms_agreeing_with_apertium").c_str());
    const long hunspellTotal = std::atol(Count(counts, "hunspell_forms_compared_with_apertium").c_str());

    std::printf("| measure | value | target |\n|---|---|---|\n");
    Row("English headwords with a Bulgarian translation", Count(counts, "english_headwords_with_bulgarian"),
        "≥ 30,000");
    Row("… of them only through a WordNet synonym", Count(counts, "english_headwords_from_wordnet_synonyms"),
        "");
    Row("Bulgarian lemmas with a full tagged paradigm", Count(counts, "bulgarian_lemmas_with_tagged_paradigm"),
        "≥ 50,000");
    Row("English lemmas with their forms", Count(counts, "english_lemmas_with_forms"), "≥ 40,000");
    Row("multi-word entries", Count(counts, "multiword_entries"), "");
    Row("meaning groups with members in both languages", Count(counts, "meaning_groups_both_languages"), "");
    Row("collocations / ancestor relations",
        Count(counts, "collocations") + " / " + Count(counts, "ancestor_relations"), "");
    Row("Apertium's tagged Bulgarian forms generated identically", Share({synthesis.equal, synthesis.total}),
        "≥ 98 %");
    // The map is ordered by key, so the category rows come out in the same order on every run.
    for (const auto& [pos, p] : synthesis.byPos) {
      const std::string what = "… " + pos;
      Row(what.c_str(), Share(p), "");
    }
    Row("… hunspell-bg's paradigms alone, per (lemma, inflexion)", Share({hunspellEqual, hunspellTotal}), "");
    Row("wbulgarian forms analysed", Share(analysis), "≥ 95 %");
    Row("FLORES dev English word tokens with a reading", Share(english), "≥ 95 %");
    Row("FLORES dev Bulgarian word tokens with a reading", Share(bulgarian), "≥ 95 %");
    std::printf("\nWord store loaded in %.0f ms.\n", loadMs);
    // The list can be absent even when the share is below 100 %, since words without an id leave
    // no example.
    if (!synthesis.examples.empty()) {
      std::printf("\nSome forms generated differently from Apertium:\n");
      for (const std::string& e : synthesis.examples) std::printf("  %s\n", e.c_str());
    }
    return 0;
  } catch (const std::exception& e) {
    // The message goes to stderr, which keeps it out of a report redirected to a file.
    std::fprintf(stderr, "lexmira-bench-lexicon: %s\n", e.what());
    return 1;
  }
}
