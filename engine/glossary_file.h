// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Editing a glossary file (the format is in glossary.h) as the programs that change it do: the
// command line adds and removes entries, the desktop edits a table of them. The file is handled
// as its lines, so that comments, blank lines and lines nobody can read come back where they
// were, and it is written whole beside itself and renamed over the old one, so that a failed
// write never leaves half a file in its place.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/glossary.h"

namespace lexmira {

// The lines of the file without their LF (the CR of a CR LF stays, and is written back); none
// for a file that does not exist. Throws Error("ReadGlossaryFile: ...") for a file that exists
// but cannot be read: writing over it would lose what it holds.
std::vector<std::string> ReadGlossaryFile(const std::string& path);

// Writes the lines, each ended by LF, to a temporary file beside path (its folder is made when
// missing), puts it on the disk and renames it over path. A symbolic link is followed, and an
// existing file keeps its permissions. Throws Error("WriteGlossaryFile: ...") and leaves the old
// file untouched when anything fails.
void WriteGlossaryFile(const std::string& path, const std::vector<std::string>& lines);

// The source term of a line in the form terms are compared in (GlossaryKey); empty for a blank
// line or a comment.
std::u16string GlossaryLineKey(std::string_view line);

// Puts the entry line in place of the first line for the same source term and takes out the
// others; a term not yet there goes at the end.
void PutGlossaryLine(std::vector<std::string>& lines, const std::string& line);
// Takes out the lines for the source term and returns how many they were.
std::size_t RemoveGlossaryLines(std::vector<std::string>& lines, std::u16string_view source);

// One entry as the user edits it, its fields as the file writes them.
struct GlossaryRow {
  std::u16string source;
  std::u16string target;
  std::string partOfSpeech;  // empty (any), "noun", "verb", "adj", "adv" or "name"
  std::string gender;        // empty, "masc", "fem" or "neut"
  int line = 0;              // the file's line it was read from, from 1; 0 for a new entry
  bool operator==(const GlossaryRow&) const = default;
};

// The names a line may give, in the order a choice offers them; the first is "none".
inline constexpr std::string_view kGlossaryPartsOfSpeech[] = {"",    "noun", "verb",
                                                              "adj", "adv",  "name"};
inline constexpr std::string_view kGlossaryGenders[] = {"", "masc", "fem", "neut"};

// A glossary file read for editing: every line of it, its entries as rows, and what is wrong with
// the lines that are neither entries, comments nor blank.
struct GlossaryDocument {
  std::vector<std::string> lines;
  std::vector<GlossaryRow> rows;
  std::vector<GlossaryProblem> problems;
};

GlossaryDocument ParseGlossaryDocument(std::vector<std::string> lines, const std::string& file);

// The line a row is written as. A tab or a line break inside a term would cut the line, so it is
// written as a space, which terms are compared with anyway.
std::string GlossaryRowLine(const GlossaryRow& row);

// What is wrong with a row, as a problem of line 0; false when it makes a good line.
bool CheckGlossaryRow(const GlossaryRow& row, GlossaryProblem& problem);

// The document's lines with the rows in place of the entries they were read from: the line of an
// entry whose row is gone is left out, every other line stays where it was, and new rows come at
// the end.
std::vector<std::string> GlossaryDocumentLines(const GlossaryDocument& document,
                                               const std::vector<GlossaryRow>& rows);

}  // namespace lexmira
