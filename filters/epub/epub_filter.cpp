// SPDX-License-Identifier: GPL-3.0-or-later
// epubfilter: e-books (".epub"). Each XHTML content document, in reading order, goes through the
// web-page rules, and the titles of an EPUB 2 table of contents (NCX) are translated with them;
// the package's metadata language and each document's language become the target's; every other
// entry of the book (images, style sheets, fonts) stays as it was.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "filters/doc/markup_scan.h"
#include "filters/doc/package_document.h"
#include "filters/doc/page_text.h"

namespace lexmira::doc {

namespace {

// Finds a book's documents by following its files: the container names the package file, whose
// manifest and spine give the documents and their order. Each is then added as a part, with one
// function that collects its passages at once and, except for the table of contents, another that
// sets the language when the book is assembled. Element names are compared without their namespace
// prefix but with their case kept.
std::string LocalName(std::string_view name) {
  const std::size_t colon = name.find(':');
  return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

// The pointer leads into tag, so it must not be kept beyond the scanner callback that received the
// tag. Names are compared with their prefix.
const Attribute* Find(const StartTag& tag, std::string_view name) {
  for (const Attribute& attribute : tag.attributes) {
    if (attribute.name == name) return &attribute;
  }
  return nullptr;
}

// Returns -1 for anything but a hex digit, by which ResolveHref knows to keep a percent sign as
// written.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// href, relative to the folder of base, as a name inside the package; empty when it leaves the
// package or names another place ("http:", an absolute path).
std::string ResolveHref(const std::string& base, std::string_view href) {
  // An entry name has no fragment or query: "ch1.xhtml#n2" becomes "ch1.xhtml". Without either,
  // cut is npos and substr keeps the whole href.
  const std::size_t cut = href.find_first_of("#?");
  href = href.substr(0, cut);
  if (href.empty() || href.front() == '/' || href.find(':') != std::string_view::npos) return {};
  std::string decoded;
  for (std::size_t i = 0; i < href.size(); ++i) {
    // Both digits must be there: "a%20b" becomes "a b", while the sign in "100%" stays.
    if (href[i] == '%' && i + 2 < href.size() && HexValue(href[i + 1]) >= 0 &&
        HexValue(href[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(href[i + 1]) * 16 + HexValue(href[i + 2]));
      i += 2;
    } else {
      decoded += href[i];
    }
  }
  const std::size_t slash = base.rfind('/');
  // Keeps the slash, so the href can be appended directly. With base "OEBPS/content.opf" and href
  // "../Text/ch%201.xhtml" the path is "OEBPS/../Text/ch 1.xhtml", and the loop below makes
  // "Text/ch 1.xhtml" of it.
  std::string path = slash == std::string::npos ? std::string() : base.substr(0, slash + 1);
  path += decoded;
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(at, end - at);
    if (part == "..") {
      // Nothing left to step out of, so the path would leave the package.
      if (parts.empty()) return {};
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string name;
  for (const std::string& part : parts) name += (name.empty() ? "" : "/") + part;
  return name;
}

std::string RootFile(std::string_view container) {
  std::string path;
  MarkupVisitor visitor;
  visitor.startTag = [&](const StartTag& tag) {
    // The first rootfile that fits wins; later ones are ignored.
    if (!path.empty() || LocalName(tag.name) != "rootfile") return;
    const Attribute* type = Find(tag, "media-type");
    const Attribute* full = Find(tag, "full-path");
    if (full != nullptr && (type == nullptr || type->value == "application/oebps-package+xml")) {
      // Taken as it stands, without ResolveHref, because full-path counts from the root of the
      // package and not from META-INF.
      path = full->value;
    }
  };
  ScanMarkup(container, MarkupSyntax::kXml, visitor);
  return path;
}

// Names come resolved and contents holds each only once, but the entries need not exist, so
// ReadDocument asks the package before adding them.
struct BookPlan {
  std::vector<std::string> contents;  // the XHTML documents, in reading order
  std::string tableOfContents;        // an EPUB 2 book's NCX file, if any
};

// The titles of an NCX table of contents (the book's title, each entry's label), each a passage.
std::vector<Passage> CollectContentsTitles(std::string_view ncx, int part) {
  std::vector<Passage> passages;
  // Above zero inside a text element, which in an NCX wraps the wording of titles and labels; runs
  // elsewhere, such as the indentation between elements, are passed over.
  int inText = 0;
  MarkupVisitor visitor;
  visitor.startTag = [&](const StartTag& tag) {
    if (LocalName(tag.name) == "text") ++inText;
  };
  visitor.endTag = [&](std::string_view name, std::size_t) {
    if (LocalName(name) == "text" && inText > 0) --inText;
  };
  visitor.text = [&](const TextRun& run) {
    if (inText == 0) return;
    const std::size_t first = run.text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return;
    passages.push_back({Piece{part, {run.span}, run.text, false, std::nullopt}});
  };
  ScanMarkup(ncx, MarkupSyntax::kXml, visitor);
  return passages;
}

BookPlan ReadPackageFile(const std::string& opfName, std::string_view opf) {
  // The spine refers to items by id. Ids are looked up only after the scan, so the order of
  // manifest and spine in the file does not matter.
  std::map<std::string, std::string> xhtmlById;
  std::vector<std::string> manifestOrder;
  std::vector<std::string> spine;
  std::string ncx;
  MarkupVisitor visitor;
  visitor.startTag = [&](const StartTag& tag) {
    const std::string name = LocalName(tag.name);
    if (name == "item") {
      const Attribute* id = Find(tag, "id");
      const Attribute* href = Find(tag, "href");
      const Attribute* type = Find(tag, "media-type");
      if (id == nullptr || href == nullptr || type == nullptr) return;
      const std::string resolved = ResolveHref(opfName, href->value);
      if (resolved.empty()) return;
      if (type->value == "application/x-dtbncx+xml") {
        // Only the first NCX item is used; it never goes into contents.
        if (ncx.empty()) ncx = resolved;
        return;
      }
      if (type->value != "application/xhtml+xml") return;
      xhtmlById[id->value] = resolved;
      manifestOrder.push_back(resolved);
    } else if (name == "itemref") {
      if (const Attribute* idref = Find(tag, "idref")) spine.push_back(idref->value);
    }
  };
  ScanMarkup(opf, MarkupSyntax::kXml, visitor);
  BookPlan plan;
  const auto add = [&](const std::string& name) {
    // A document named by both spine and manifest, or twice in the spine, must become one part
    // only: Assemble stores results by name, so the second part would overwrite the first.
    if (std::find(plan.contents.begin(), plan.contents.end(), name) == plan.contents.end()) {
      plan.contents.push_back(name);
    }
  };
  for (const std::string& id : spine) {
    // An idref without an XHTML item, such as an image in the spine, is passed over.
    if (const auto found = xhtmlById.find(id); found != xhtmlById.end()) add(found->second);
  }
  // Documents outside the spine follow those in it: a manifest of nav, c1, c2 with a spine of c2,
  // c1 gives c2, c1, nav.
  for (const std::string& name : manifestOrder) add(name);  // the navigation document, notes
  plan.tableOfContents = ncx;
  return plan;
}

// Every dc:language of the metadata says language.
std::vector<Replacement> MetadataLanguage(std::string_view opf, std::string_view language) {
  std::vector<Replacement> replacements;
  int inLanguage = 0;
  MarkupVisitor visitor;
  visitor.startTag = [&](const StartTag& tag) {
    if (tag.name == "dc:language" || LocalName(tag.name) == "language") ++inLanguage;
  };
  visitor.endTag = [&](std::string_view name, std::size_t) {
    if ((name == "dc:language" || LocalName(name) == "language") && inLanguage > 0) --inLanguage;
  };
  visitor.text = [&](const TextRun& run) {
    // Replaces the whole run, surrounding spaces included; an element without a text run gets no
    // replacement.
    if (inLanguage > 0) replacements.push_back({run.span, std::string(language)});
  };
  ScanMarkup(opf, MarkupSyntax::kXml, visitor);
  return replacements;
}

}  // namespace

const DocumentFilterInfo& Info() {
  // Static, so the reference returned stays valid after the call.
  static constexpr DocumentFilterInfo kInfo{u"E-books (.epub)", u"1.0",
                                            u"Филтър за електронни книги EPUB."};
  return kInfo;
}

std::unique_ptr<Document> ReadDocument(std::u16string_view text) {
  auto document = std::make_unique<PackageDocument>(text);
  Package& package = document->package();
  if (!package.Has("META-INF/container.xml")) {
    throw DocumentError{"no e-book: the package has no META-INF/container.xml"};
  }
  std::string opfName;
  try {
    opfName = RootFile(package.Read("META-INF/container.xml"));
  } catch (const DocumentError& error) {
    // Puts the entry's name in front, as the scanner's message alone would not tell which file is
    // meant.
    throw DocumentError{"META-INF/container.xml: " + error.message};
  }
  if (opfName.empty() || !package.Has(opfName)) {
    throw DocumentError{"no e-book: the container names no package file that is there"};
  }
  const std::string opf = package.Read(opfName);
  BookPlan plan;
  try {
    plan = ReadPackageFile(opfName, opf);
  } catch (const DocumentError& error) {
    throw DocumentError{opfName + ": " + error.message};
  }
  // Gives no passages, but has to be a part so that Assemble applies MetadataLanguage to it.
  document->AddPart(
      opfName, [](std::string_view, int) { return std::vector<Passage>(); }, MetadataLanguage);
  for (const std::string& name : plan.contents) {
    // A manifest may list a file the package lacks; Read would raise an error and refuse the whole
    // book.
    if (!package.Has(name)) continue;
    document->AddPart(
        name,
        [](std::string_view xml, int part) {
          return CollectPage(xml, MarkupSyntax::kXml, part).passages;
        },
        [](std::string_view xml, std::string_view language) {
          // Runs at assembly on the part's unchanged XML. Only the root element's details are used
          // and the passages are dropped, so the part number has no effect.
          return LanguageReplacements(xml, CollectPage(xml, MarkupSyntax::kXml, -1),
                                      MarkupSyntax::kXml, language);
        });
  }
  if (!plan.tableOfContents.empty() && package.Has(plan.tableOfContents)) {
    // Added last, so the titles come after the passages of the text; no language edit is given for
    // it.
    document->AddPart(plan.tableOfContents, CollectContentsTitles);
  }
  return document;
}

}  // namespace lexmira::doc
