// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Where the parts of a mark-up document lie in its source. libxml2 parses the document (its
// HTML parser for web pages, its XML parser for XHTML and the XML parts of office documents and
// e-books) and reports each start tag, end tag and run of text with the bytes it came from, so a
// filter can write translations into the source in place and leave every other byte, entity and
// quirk of the mark-up exactly as it was.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lexmira::doc {

// Raised when a document cannot be read; the message says why, for the user.
struct DocumentError {
  std::string message;
};

enum class MarkupSyntax { kHtml, kXml };

// Bytes begin … end − 1 of the source.
struct ByteSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

struct Attribute {
  std::string name;   // as written, with its prefix ("xml:lang")
  std::string value;  // decoded
  ByteSpan span;      // the value as written, inside its quotes
};

struct StartTag {
  std::string name;    // as written, with its prefix ("w:p"); the HTML parser's in lower case
  ByteSpan tag;        // from "<" to after ">"
  bool empty = false;  // "<br/>": no end tag follows in the source
  std::vector<Attribute> attributes;
};

struct TextRun {
  std::string text;  // decoded
  ByteSpan span;
};

// What a walk over the document is told, in document order. An end tag the HTML parser implies
// (a paragraph closed by the next one) is reported all the same.
struct MarkupVisitor {
  std::function<void(const StartTag&)> startTag;
  std::function<void(std::string_view name, std::size_t end)> endTag;  // end: after its ">"
  std::function<void(const TextRun&)> text;
};

// Walks source (UTF-8). XML must be well-formed: anything else raises DocumentError with the
// parser's account of the first fault. The HTML parser reads any page, as a browser would.
// Neither reads a network resource or an external entity.
void ScanMarkup(std::string_view source, MarkupSyntax syntax, const MarkupVisitor& visitor);

// The source with each span replaced by its text; spans must not overlap. Replacements at the
// same position (an insertion, begin = end) go in the order given.
struct Replacement {
  ByteSpan span;
  std::string text;
};
std::string ApplyReplacements(std::string_view source, std::vector<Replacement> replacements);

// Text as it may stand between tags, or (inAttribute) inside a quoted attribute value.
std::string EscapeMarkupText(std::string_view text, bool inAttribute);

}  // namespace lexmira::doc
