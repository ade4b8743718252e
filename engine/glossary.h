// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The user's own words: a plain UTF-8 file, one entry a line, "source<TAB>target", optionally
// followed by a part of speech (noun, verb, adj, adv, name) and, for a Bulgarian noun, its gender
// (masc, fem, neut). Lines starting with "#" and blank lines are skipped. Both directions live in
// one file: the script of the source term says which (Latin: English into Bulgarian; Cyrillic:
// Bulgarian into English). An entry whose target equals its source keeps the term untranslated.
//
// The engine takes a glossary entry over every dictionary reading of the same words: a term
// that the target lexicon knows is inflected as that word ("bat → бухалка" makes "the bats"
// "бухалките"); any other target is written as it stands. The files are read again whenever one
// of them changes, so an edit takes effect with the next translation.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lexmira {

struct GlossaryEntry {
  std::u16string source;  // as written
  std::u16string target;
  std::int32_t category = 0;        // a part of speech the entry is limited to; 0 for any
  std::int32_t gender = 0;          // a gender value for a Bulgarian noun target; 0 for none
  std::int32_t sourceLanguage = 0;  // 1 English, 2 Bulgarian
  std::string file;
  int line = 0;
};

// What is wrong with a line, for a program that tells the user in words of its own.
enum class GlossaryFault {
  kUnreadable,      // the file cannot be read
  kNoTarget,        // no source and target term separated by a tab
  kTooManyFields,   // more than source, target, part of speech and gender
  kNotUtf8,
  kMixedScript,     // the source term is neither all Latin nor all Cyrillic
  kPartOfSpeech,    // not one of noun, verb, adj, adv, name
  kGender,          // not one of masc, fem, neut
};

struct GlossaryProblem {
  std::string file;
  int line = 0;
  std::string message;
  GlossaryFault fault = GlossaryFault::kNoTarget;
};

class Glossary {
 public:
  // Adds the entries of a file's text; a malformed line is reported and skipped, the others
  // still apply. A later entry for the same source term and direction replaces an earlier one.
  void Parse(std::string_view text, const std::string& file,
             std::vector<GlossaryProblem>& problems);
  // The entry for a source term (compared in lower case, words separated by single spaces) when
  // translating into targetLanguage, or nullptr.
  const GlossaryEntry* Find(std::u16string_view term, std::int32_t targetLanguage) const;
  const std::vector<GlossaryEntry>& Entries() const { return entries_; }
  bool Empty() const { return entries_.empty(); }
  // The most words any source term has.
  std::size_t LongestTerm() const { return longestTerm_; }

 private:
  std::vector<GlossaryEntry> entries_;
  // The source language and the term's key, to the entry's place: the lexical stage asks for
  // every span it charts.
  std::unordered_map<std::string, std::size_t> byKey_;
  std::size_t longestTerm_ = 0;
};

// The form terms are compared in: lower case, runs of white space as one space, trimmed.
std::u16string GlossaryKey(std::u16string_view term);

// The user's own glossary: glossary.tsv in the settings folder ($XDG_CONFIG_HOME, or
// ~/.config, then /Norvane/).
std::string UserGlossaryPath();

// The files the engine reads its glossary from, the user's own first. Setting them reads them.
void SetGlossaryFiles(std::vector<std::string> files);
std::vector<std::string> GlossaryFiles();

// Reads the files again if one has changed (or appeared, or gone) since they were last read.
// Called at the start of every translation and lookup; cheap when nothing changed.
void RefreshGlossary();

// The glossary in effect and what reading it found wrong.
const Glossary& ActiveGlossary();
std::vector<GlossaryProblem> GlossaryProblems();

// A line of a glossary file for the entry, as `glossary add` writes it.
std::string GlossaryLine(const std::u16string& source, const std::u16string& target,
                         const std::string& partOfSpeech, const std::string& gender);

}  // namespace lexmira
