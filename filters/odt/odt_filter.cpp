// SPDX-License-Identifier: GPL-3.0-or-later
// odtfilter: OpenDocument text (".odt"). The paragraphs and headings of the body, its tables and
// footnotes (content.xml) and of the page headers and footers (styles.xml) are translated run by
// run, each run keeping its formatting; every other part of the package stays as it was.

#include <memory>

#include "filters/doc/office_text.h"
#include "filters/doc/package_document.h"

namespace lexmira::doc {

const DocumentFilterInfo& Info() {
  static constexpr DocumentFilterInfo kInfo{u"OpenDocument Text (.odt)", u"1.0",
                                            u"Филтър за текстови документи OpenDocument."};
  return kInfo;
}

std::unique_ptr<Document> ReadDocument(std::u16string_view text) {
  auto document = std::make_unique<PackageDocument>(text);
  const auto collect = [](std::string_view xml, int part) {
    return CollectOfficeText(xml, OpenDocumentVocabulary(), part);
  };
  if (!document->package().Has("content.xml")) {
    throw DocumentError{"no OpenDocument: the package has no content.xml"};
  }
  document->AddPart("content.xml", collect);
  if (document->package().Has("styles.xml")) document->AddPart("styles.xml", collect);
  return document;
}

}  // namespace lexmira::doc
