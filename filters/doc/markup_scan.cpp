// SPDX-License-Identifier: GPL-3.0-or-later

#include "filters/doc/markup_scan.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/encoding.h"

namespace lexmira::doc {

namespace {

std::string_view Str(const xmlChar* text) {
  return text == nullptr ? std::string_view() : reinterpret_cast<const char*>(text);
}

// The few entities of web pages that XHTML documents use without declaring them; the rest make
// their run of text one that is left as written.
std::string_view KnownEntity(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
      {"nbsp", "\u00A0"},  {"copy", "\u00A9"},   {"reg", "\u00AE"},   {"mdash", "\u2014"},
      {"ndash", "\u2013"}, {"hellip", "\u2026"}, {"laquo", "\u00AB"}, {"raquo", "\u00BB"},
      {"lsquo", "\u2018"}, {"rsquo", "\u2019"},  {"ldquo", "\u201C"}, {"rdquo", "\u201D"}};
  for (const auto& [known, text] : kEntities) {
    if (known == name) return text;
  }
  return {};
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The attributes of the start tag source[tag.begin, tag.end) as written: where each value
// stands. The parser has already decided that this is a tag and what its attributes are; this
// only finds their bytes.
std::vector<ByteSpan> AttributeValueSpans(std::string_view source, ByteSpan tag,
                                          std::vector<std::string>& names) {
  std::vector<ByteSpan> spans;
  std::size_t at = tag.begin + 1;
  const std::size_t end = tag.end;
  while (at < end && !IsSpace(source[at]) && source[at] != '>' && source[at] != '/') ++at;
  for (;;) {
    while (at < end && (IsSpace(source[at]) || source[at] == '/')) ++at;
    if (at >= end || source[at] == '>') break;
    const std::size_t nameBegin = at;
    while (at < end && !IsSpace(source[at]) && source[at] != '=' && source[at] != '>' &&
           source[at] != '/') {
      ++at;
    }
    if (at == nameBegin) {
      ++at;
      continue;
    }
    names.emplace_back(source.substr(nameBegin, at - nameBegin));
    std::size_t look = at;
    while (look < end && IsSpace(source[look])) ++look;
    if (look >= end || source[look] != '=') {
      spans.push_back({at, at});  // no value written
      continue;
    }
    at = look + 1;
    while (at < end && IsSpace(source[at])) ++at;
    if (at < end && (source[at] == '"' || source[at] == '\'')) {
      const char quote = source[at];
      const std::size_t valueBegin = ++at;
      while (at < end && source[at] != quote) ++at;
      spans.push_back({valueBegin, at});
      if (at < end) ++at;
    } else {
      const std::size_t valueBegin = at;
      while (at < end && !IsSpace(source[at]) && source[at] != '>') ++at;
      spans.push_back({valueBegin, at});
    }
  }
  return spans;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

class Scanner {
 public:
  Scanner(std::string_view source, MarkupSyntax syntax, const MarkupVisitor& visitor)
      : source_(source), syntax_(syntax), visitor_(visitor) {}

  xmlParserCtxtPtr context = nullptr;

  std::size_t Consumed() const {
    const long consumed = xmlByteConsumed(context);
    return consumed < 0 ? markupEnd_ : std::min(static_cast<std::size_t>(consumed), source_.size());
  }

  void Text(std::string_view text) {
    const std::size_t at = Consumed();
    if (!inRun_) {
      inRun_ = true;
      run_ = TextRun{};
      run_.span = {markupEnd_, at};
    }
    run_.span.end = std::max(run_.span.end, at);
    run_.text += text;
    markupEnd_ = std::max(markupEnd_, at);
  }

  void Reference(std::string_view name) {
    const std::string_view known = KnownEntity(name);
    if (known.empty()) runUnknown_ = true;
    Text(known);
  }

  void Markup() {
    Flush();
    markupEnd_ = std::max(markupEnd_, Consumed());
  }

  void Start(std::string_view name, std::vector<std::pair<std::string, std::string>> attributes) {
    Flush();
    StartTag tag;
    tag.name = std::string(name);
    const std::size_t consumed = Consumed();
    // XML allows no "<" in an attribute value, so the tag opens at the last one read; a page's
    // attribute may hold one, but everything before the tag has been reported.
    const std::size_t open = syntax_ == MarkupSyntax::kXml
                                 ? source_.rfind('<', consumed == 0 ? 0 : consumed - 1)
                                 : source_.find('<', markupEnd_);
    const std::size_t close = source_.find('>', std::max(consumed, open));
    if (open == std::string_view::npos || close == std::string_view::npos || open > consumed) {
      // Not where the source says a tag is (an element the parser made up): no bytes of its own.
      tag.tag = {markupEnd_, markupEnd_};
      tag.empty = true;
    } else {
      tag.tag = {open, close + 1};
      tag.empty = close > open && source_[close - 1] == '/';
      std::vector<std::string> names;
      const std::vector<ByteSpan> spans = AttributeValueSpans(source_, tag.tag, names);
      for (auto& [attributeName, value] : attributes) {
        Attribute attribute{attributeName, value, {close, close}};
        for (std::size_t i = 0; i < names.size(); ++i) {
          if (SameName(names[i], attributeName)) {
            attribute.span = spans[i];
            break;
          }
        }
        tag.attributes.push_back(std::move(attribute));
      }
      markupEnd_ = close + 1;
    }
    if (visitor_.startTag) visitor_.startTag(tag);
  }

  void End(std::string_view name) {
    Flush();
    markupEnd_ = std::max(markupEnd_, Consumed());
    if (visitor_.endTag) visitor_.endTag(name, markupEnd_);
  }

  void Flush() {
    if (!inRun_) return;
    inRun_ = false;
    const bool unknown = runUnknown_;
    runUnknown_ = false;
    // The XML parser may report text before it moves past it, but XML text never holds a raw
    // "<": the run reaches to the next mark-up. The HTML parser reports text once read, and a
    // stray "<" in a page is text to it.
    if (syntax_ == MarkupSyntax::kXml) {
      const std::size_t next = source_.find('<', run_.span.begin);
      run_.span.end = next == std::string_view::npos ? source_.size() : next;
      markupEnd_ = std::max(markupEnd_, run_.span.end);
    }
    // A run is handed on only when its bytes are plain text; one with an entity we cannot read
    // stays as written.
    const std::string_view bytes = source_.substr(run_.span.begin, run_.span.end - run_.span.begin);
    if (unknown || bytes.find('<') != std::string_view::npos) return;
    if (visitor_.text) visitor_.text(run_);
  }

 private:
  std::string_view source_;
  MarkupSyntax syntax_;
  const MarkupVisitor& visitor_;
  std::size_t markupEnd_ = 0;
  bool inRun_ = false;
  bool runUnknown_ = false;
  TextRun run_;
};

Scanner& Of(void* context) {
  return *static_cast<Scanner*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

void OnCharacters(void* context, const xmlChar* text, int length) {
  Of(context).Text(
      std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
}

void OnMarkup(void* context, const xmlChar*, int) { Of(context).Markup(); }
void OnComment(void* context, const xmlChar*) { Of(context).Markup(); }
void OnInstruction(void* context, const xmlChar*, const xmlChar*) { Of(context).Markup(); }
void OnSubset(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  Of(context).Markup();
}
void OnReference(void* context, const xmlChar* name) { Of(context).Reference(Str(name)); }

void OnHtmlStart(void* context, const xmlChar* name, const xmlChar** attributes) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const xmlChar** at = attributes; at != nullptr && at[0] != nullptr; at += 2) {
    pairs.emplace_back(std::string(Str(at[0])), std::string(Str(at[1])));
  }
  Of(context).Start(Str(name), std::move(pairs));
}

void OnHtmlEnd(void* context, const xmlChar* name) { Of(context).End(Str(name)); }

std::string Qualified(const xmlChar* prefix, const xmlChar* local) {
  std::string name;
  if (prefix != nullptr) name = std::string(Str(prefix)) + ":";
  return name + std::string(Str(local));
}

void OnXmlStart(void* context, const xmlChar* local, const xmlChar* prefix, const xmlChar*, int,
                const xmlChar**, int attributeCount, int, const xmlChar** attributes) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int i = 0; i < attributeCount; ++i) {
    const xmlChar** a = attributes + 5 * i;  // local name, prefix, URI, value, end of value
    std::string value(reinterpret_cast<const char*>(a[3]), static_cast<std::size_t>(a[4] - a[3]));
    pairs.emplace_back(Qualified(a[1], a[0]), std::move(value));
  }
  Of(context).Start(Qualified(prefix, local), std::move(pairs));
}

void OnXmlEnd(void* context, const xmlChar* local, const xmlChar* prefix, const xmlChar*) {
  Of(context).End(Qualified(prefix, local));
}

struct ContextFree {
  void operator()(xmlParserCtxtPtr context) const { xmlFreeParserCtxt(context); }
};

}  // namespace

void ScanMarkup(std::string_view source, MarkupSyntax syntax, const MarkupVisitor& visitor) {
  if (source.size() > static_cast<std::size_t>(INT32_MAX)) {
    throw DocumentError{"the document is too large"};
  }
  bool valid = true;
  Utf8ToWide(source, &valid);
  if (!valid || source.find('\0') != std::string_view::npos) {
    throw DocumentError{"the text is not UTF-8"};
  }
  Scanner scanner(source, syntax, visitor);
  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  sax.characters = OnCharacters;
  sax.ignorableWhitespace = OnCharacters;
  sax.cdataBlock = OnMarkup;
  sax.comment = OnComment;
  sax.processingInstruction = OnInstruction;
  sax.internalSubset = OnSubset;
  sax.reference = OnReference;

  const int size = static_cast<int>(source.size());
  std::unique_ptr<xmlParserCtxt, ContextFree> context;
  if (syntax == MarkupSyntax::kHtml) {
    sax.initialized = 1;
    sax.startElement = OnHtmlStart;
    sax.endElement = OnHtmlEnd;
    context.reset(htmlCreateMemoryParserCtxt(source.data(), size));
    if (!context) throw DocumentError{"out of memory"};
    std::memcpy(context->sax, &sax, sizeof(htmlSAXHandler));
    // The source is UTF-8 whatever the page declares (the program decoded it already, a
    // package's parts are UTF-8), and it is read without a converter, so that the parser's
    // count of bytes read is the position in the source.
    htmlCtxtUseOptions(context.get(), HTML_PARSE_NOIMPLIED | HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                          HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC);
    context->charset = XML_CHAR_ENCODING_UTF8;
  } else {
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = OnXmlStart;
    sax.endElementNs = OnXmlEnd;
    context.reset(xmlCreateMemoryParserCtxt(source.data(), size));
    if (!context) throw DocumentError{"out of memory"};
    std::memcpy(context->sax, &sax, sizeof(xmlSAXHandler));
    // No entity is expanded and no DTD or other outside resource is read.
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                         XML_PARSE_IGNORE_ENC);
  }
  context->_private = &scanner;
  context->userData = context.get();
  scanner.context = context.get();

  const int status = syntax == MarkupSyntax::kHtml ? htmlParseDocument(context.get())
                                                   : xmlParseDocument(context.get());
  scanner.Flush();
  if (syntax == MarkupSyntax::kXml && (status != 0 || context->wellFormed == 0)) {
    const xmlError& error = context->lastError;
    std::string message = "malformed XML";
    if (error.line > 0) message += " at line " + std::to_string(error.line);
    if (error.message != nullptr) {
      std::string text = error.message;
      while (!text.empty() && IsSpace(text.back())) text.pop_back();
      message += ": " + text;
    }
    throw DocumentError{message};
  }
}

std::string ApplyReplacements(std::string_view source, std::vector<Replacement> replacements) {
  std::stable_sort(
      replacements.begin(), replacements.end(),
      [](const Replacement& a, const Replacement& b) { return a.span.begin < b.span.begin; });
  std::string out;
  out.reserve(source.size());
  std::size_t at = 0;
  for (const Replacement& r : replacements) {
    if (r.span.begin < at || r.span.end < r.span.begin || r.span.end > source.size()) continue;
    out.append(source, at, r.span.begin - at);
    out += r.text;
    at = r.span.end;
  }
  out.append(source, at, std::string_view::npos);
  return out;
}

std::string EscapeMarkupText(std::string_view text, bool inAttribute) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += inAttribute ? "&quot;" : "\"";
        break;
      case '\'':
        out += inAttribute ? "&#39;" : "'";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace lexmira::doc
