// SPDX-License-Identifier: GPL-3.0-or-later
// docxfilter: Word documents (".docx"). The paragraphs of the body and its tables, the headers,
// footers, footnotes and endnotes are translated run by run, each run keeping its formatting;
// every other part of the package stays as it was.

#include <algorithm>
#include <memory>

#include "filters/doc/office_text.h"
#include "filters/doc/package_document.h"

namespace lexmira::doc {

namespace {

bool IsTextPart(const std::string& name) {
  if (!name.starts_with("word/") || !name.ends_with(".xml")) return false;
  const std::string stem = name.substr(5, name.size() - 9);
  if (stem.find('/') != std::string::npos) return false;
  return stem == "footnotes" || stem == "endnotes" || stem.starts_with("header") ||
         stem.starts_with("footer");
}

}  // namespace

const DocumentFilterInfo& Info() {
  static constexpr DocumentFilterInfo kInfo{u"Word Documents (.docx)", u"1.0",
                                            u"Филтър за документи на Word."};
  return kInfo;
}

std::unique_ptr<Document> ReadDocument(std::u16string_view text) {
  auto document = std::make_unique<PackageDocument>(text);
  const auto collect = [](std::string_view xml, int part) {
    return CollectOfficeText(xml, WordVocabulary(), part);
  };
  if (!document->package().Has("word/document.xml")) {
    throw DocumentError{"no Word document: the package has no word/document.xml"};
  }
  document->AddPart("word/document.xml", collect);
  std::vector<std::string> names = document->package().Names();
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (IsTextPart(name)) document->AddPart(name, collect);
  }
  return document;
}

}  // namespace lexmira::doc
