// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The text a reader sees in a web page or an XHTML document, walked the way the browser page is:
// paragraph-like elements (p, div, li, table cells and rows, headings, br …) end a passage,
// inline elements (links, emphasis) stay inside it and each of their text nodes is a piece of
// its own; a text node of one character or one that opens with a separator sign ("|", a middle
// dot, a no-break space, a soft hyphen) stands alone; a passage holds at most 100 pieces. Script
// and style are never text. The attributes a reader sees (alt, title) are passages of their own.

#include <string>
#include <string_view>
#include <vector>

#include "filters/doc/document_filter.h"
#include "filters/doc/markup_scan.h"

namespace lexmira::doc {

struct PageText {
  std::vector<Passage> passages;
  // The root element (html), where the page's language is written or is to be written.
  bool hasRoot = false;
  ByteSpan rootTag;
  std::size_t rootNameEnd = 0;           // just after "<html"
  std::vector<Attribute> rootLanguages;  // lang, xml:lang as written
};

// The page in source (UTF-8); its pieces belong to part.
PageText CollectPage(std::string_view source, MarkupSyntax syntax, int part);

// What sets the page's language to language: each lang and xml:lang of the root rewritten, or,
// where it has none, the attribute added (lang, and in XHTML xml:lang with it).
std::vector<Replacement> LanguageReplacements(std::string_view source, const PageText& page,
                                              MarkupSyntax syntax, std::string_view language);

// The page with its translations and language, as the whole-document filters assemble it.
std::string AssemblePage(std::string_view source, const PageText& page, MarkupSyntax syntax,
                         const std::vector<std::vector<std::optional<std::string>>>& translations,
                         std::string_view language, int part);

}  // namespace lexmira::doc
