// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Rich text as the main window loads and saves it: paragraphs of runs, each run with bold,
// italic, underline and a font size. That is all a translator's text needs to keep; tables,
// pictures, colours and styles of a document read in are dropped, their text kept.
//
// The reader takes the subset of RTF that word processors write for such text: groups, control
// words and symbols, \uN characters with their fallbacks, and \'hh bytes in the document's (or the
// current font's) code page, 1251 or 1252. Destinations that carry no body text (font and colour
// tables, style sheets, document information, pictures, headers, footnotes, any "\*" group) are
// skipped. The writer always writes code page 1251 with \u escapes, so any UTF-16 text survives.

#include <string>
#include <string_view>
#include <vector>

namespace lexmira {

struct RunFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int halfPoints = 0;  // font size in half points; 0: the document's default size

  bool operator==(const RunFormat&) const = default;
};

struct RichRun {
  std::u16string text;  // U+2028 stands for a line break inside the paragraph
  RunFormat format;

  bool operator==(const RichRun&) const = default;
};

struct RichParagraph {
  std::vector<RichRun> runs;

  bool operator==(const RichParagraph&) const = default;
};

using RichDocument = std::vector<RichParagraph>;

// A rich-text file starts with "{\rtf"; anything else is loaded as plain text.
bool LooksLikeRtf(std::string_view bytes);

// Throws Error with the reason when the bytes are not a readable rich-text document.
RichDocument ReadRtf(std::string_view bytes);

// A complete rich-text document; adjacent runs of one format are written as one.
std::string WriteRtf(const RichDocument& document);

}  // namespace lexmira
