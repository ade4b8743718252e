// SPDX-License-Identifier: GPL-3.0-or-later
// htmlfilter: web pages (".html", ".htm") and XHTML documents (".xhtml"). The text a reader sees
// is translated in place; every tag, attribute, entity, comment, script and the spacing between
// them stay byte for byte as they were, and the page's language becomes the target's.

#include <memory>
#include <string>

#include "base/encoding.h"
#include "filters/doc/document_filter.h"
#include "filters/doc/page_text.h"

namespace lexmira::doc {

namespace {

// A document that declares itself XML is XHTML and is read as XML, strictly; any other is read
// as HTML, as a browser reads it.
MarkupSyntax SyntaxOf(std::string_view source) {
  std::size_t at = 0;
  while (at < source.size() &&
         (source[at] == ' ' || source[at] == '\t' || source[at] == '\r' || source[at] == '\n')) {
    ++at;
  }
  return source.substr(at).starts_with("<?xml") ? MarkupSyntax::kXml : MarkupSyntax::kHtml;
}

class PageDocument : public Document {
 public:
  explicit PageDocument(std::string source)
      : source_(std::move(source)),
        syntax_(SyntaxOf(source_)),
        page_(CollectPage(source_, syntax_, 0)) {
    passages = page_.passages;
  }

  std::u16string Assemble(const std::vector<std::vector<std::optional<std::string>>>& translations,
                          std::string_view targetLanguage) override {
    return Utf8ToWide(AssemblePage(source_, page_, syntax_, translations, targetLanguage, 0));
  }

 private:
  std::string source_;
  MarkupSyntax syntax_;
  PageText page_;
};

}  // namespace

const DocumentFilterInfo& Info() {
  static constexpr DocumentFilterInfo kInfo{u"Web Pages (.html)", u"1.0",
                                            u"Филтър за уеб страници (HTML и XHTML)."};
  return kInfo;
}

std::unique_ptr<Document> ReadDocument(std::u16string_view text) {
  return std::make_unique<PageDocument>(WideToUtf8(text));
}

}  // namespace lexmira::doc
