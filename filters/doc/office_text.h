// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The paragraphs of a word-processor document's XML part (OpenDocument's content.xml and
// styles.xml, Word's document, header, footer and note parts), run by run: each paragraph is a
// passage, each stretch of text of one formatting a piece, so that each translation keeps the
// formatting of the text it replaces. Runs of one formatting in a row are one piece, however the
// word processor happened to cut them. A paragraph inside another (a footnote, a text box) is a
// passage of its own.

#include <string_view>
#include <vector>

#include "filters/doc/document_filter.h"

namespace lexmira::doc {

// The elements of one document format, by their names as written (with the usual prefixes).
struct OfficeVocabulary {
  std::vector<std::string_view> paragraphs;  // each is a passage
  // Elements whose start tags make up the formatting of the text inside them (OpenDocument's
  // spans and links).
  std::vector<std::string_view> formatting;
  // Word's run and its properties: a run's formatting is the bytes of its properties element.
  std::string_view run;
  std::string_view runProperties;
  std::string_view paragraphProperties;
  // Where a paragraph's text stands: only in this element (Word's w:t), or, when empty, anywhere.
  std::string_view textElement;
  // Elements that neither hold text nor part two runs (bookmarks, proofing marks).
  std::vector<std::string_view> neutral;
  // Elements whose content is no text to translate (note numbers, field codes, deleted text).
  std::vector<std::string_view> hidden;
};

const OfficeVocabulary& OpenDocumentVocabulary();
const OfficeVocabulary& WordVocabulary();

// The passages of one XML part (UTF-8); raises DocumentError when it is not well-formed.
std::vector<Passage> CollectOfficeText(std::string_view xml, const OfficeVocabulary& vocabulary,
                                       int part);

}  // namespace lexmira::doc
