// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the document filters share (web pages, OpenDocument and Word documents, e-books): the
// nine exports over a document read whole at WFPStart. The document is cut into passages, each
// a paragraph-like stretch of pieces (text nodes, runs of one formatting, a reader-visible
// attribute); a passage is one unit, its pieces joined by the segment separator so that the
// program translates them as one batch and each translation goes back to its own piece. Nothing
// is written until WFPDone, which assembles the whole document again; a document that cannot be
// read fails WFPStart and the program writes nothing.
//
// Compiled into each document plug-in with the mark-up scanner and its own copies of the text
// utilities, so a plug-in links nothing of the translator.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filters/doc/markup_scan.h"

namespace lexmira::doc {

// A piece: text a reader sees, and the bytes of one part of the document it stands in. Runs of
// one formatting are one piece over several spans: the translation goes into the first, the
// others are emptied.
struct Piece {
  int part = 0;
  std::vector<ByteSpan> spans;
  std::string text;  // decoded, UTF-8
  bool inAttribute = false;
  // Word drops the spaces at either end of a text element unless it says to keep them: where to
  // say so, in the element holding the first span, should the translation start or end with one.
  std::optional<std::size_t> keepSpacesAt;
};

using Passage = std::vector<Piece>;

class Document {
 public:
  virtual ~Document() = default;

  std::vector<Passage> passages;

  // The whole document again. translations[i][k] is the text for piece k of passage i (its own
  // leading and trailing spaces already restored), or nothing where it stays as written.
  // targetLanguage is "bg", "en", or empty when no translation says which.
  virtual std::u16string Assemble(
      const std::vector<std::vector<std::optional<std::string>>>& translations,
      std::string_view targetLanguage) = 0;
};

// The replacements that put a part's translations into its bytes.
std::vector<Replacement> PieceReplacements(
    const std::vector<Passage>& passages,
    const std::vector<std::vector<std::optional<std::string>>>& translations, int part);

// --- supplied by each plug-in ---

struct DocumentFilterInfo {
  std::u16string_view name;  // announces the extension: "Web Pages (.html)"
  std::u16string_view version;
  std::u16string_view description;
};
const DocumentFilterInfo& Info();

// Reads the whole document the program handed over; raises DocumentError when it cannot.
std::unique_ptr<Document> ReadDocument(std::u16string_view text);

}  // namespace lexmira::doc
