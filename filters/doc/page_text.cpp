// SPDX-License-Identifier: GPL-3.0-or-later

#include "filters/doc/page_text.h"

#include <algorithm>
#include <array>

#include "base/encoding.h"
#include "base/text_utils.h"
#include "filters/filter_plugin.h"

namespace lexmira::doc {

namespace {

// Turns the scanner's tags and text runs into passages, and later writes translations and the page
// language back into the same source. One PageWalk gathers pieces in an open passage and closes it
// at block elements, at separators and at the limit below. The spans it records are byte
// positions, so assembling needs exactly the source that was collected.
constexpr std::size_t kMaxPieces = 100;

// Drops a namespace prefix and lowers ASCII letters, so "x:DIV" and "div" compare alike.
std::string LocalName(std::string_view name) {
  const std::size_t colon = name.find(':');
  std::string local(colon == std::string_view::npos ? name : name.substr(colon + 1));
  for (char& c : local) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return local;
}

// Elements that end a passage before and after them. Any name opening with "h" counts too
// (headings, hr, head, header), as in the browser's walk.
bool EndsPassage(const std::string& name) {
  // The size has to match the list: with a larger one the spare entries would be empty strings,
  // and an empty element name would then count as found.
  static constexpr std::array<std::string_view, 34> kNames = {
      "p",     "tr",      "td",      "th",     "div",  "dl",     "br",      "li",      "dd",
      "dt",    "input",   "span",    "option", "ul",   "ol",     "table",   "caption", "blockquote",
      "pre",   "section", "article", "footer", "nav",  "aside",  "main",    "figure",  "figcaption",
      "title", "address", "legend",  "button", "body", "select", "textarea"};
  if (!name.empty() && name[0] == 'h') return true;
  return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

// Elements whose content no reader sees as text.
bool IsHidden(const std::string& name) {
  return name == "script" || name == "style" || name == "template";
}

bool IsSeparatorText(std::u16string_view text) {
  if (text.empty()) return false;
  if (text.size() == 1) return true;
  const unsigned low = text.front() & 0xFFu;
  return low == 0x7C || low == 0xA0 || low == 0xAD || low == 0xB7;
}

// Keeps the state between scanner events: open_ is the passage being gathered, hidden_ the depth
// inside script, style or template. Pieces reach page only through Mark.
class PageWalk {
 public:
  explicit PageWalk(int part) : part_(part) {}

  PageText page;

  void Start(const StartTag& tag) {
    const std::string name = LocalName(tag.name);
    if (!page.hasRoot && name == "html" && tag.tag.end > tag.tag.begin) {
      page.hasRoot = true;
      page.rootTag = tag.tag;
      // Uses the name as written, prefix included, plus one for the opening bracket: a tag at byte
      // 0 gives 5 for "html" and 7 for "x:html".
      page.rootNameEnd = tag.tag.begin + 1 + tag.name.size();
      for (const Attribute& attribute : tag.attributes) {
        if (attribute.name == "lang" || attribute.name == "xml:lang") {
          page.rootLanguages.push_back(attribute);
        }
      }
    }
    if (EndsPassage(name)) Mark();
    // Both parsers report an end for every element, empty ones included.
    if (hidden_ > 0 || IsHidden(name)) {
      // Elements nested in a hidden one are counted as well, so that End can pair them: a script
      // in a template goes to 2, and text is taken again only once the count is back at 0.
      ++hidden_;
      return;
    }
    for (const Attribute& attribute : tag.attributes) {
      if (attribute.name != "alt" && attribute.name != "title") continue;
      if (attribute.span.end <= attribute.span.begin) continue;
      // Closing before and after makes the attribute a passage of its own: an img with alt "door"
      // between "Open" and "now" gives three passages.
      Mark();
      if (Add({part_, {attribute.span}, attribute.value, true, std::nullopt})) Mark();
    }
  }

  void End(std::string_view tagName) {
    const std::string name = LocalName(tagName);
    if (hidden_ > 0) {
      --hidden_;
      if (hidden_ > 0) return;
    }
    if (EndsPassage(name)) Mark();
  }

  void Text(const TextRun& run) {
    if (hidden_ > 0) return;
    const std::u16string wide = Utf8ToWide(run.text);
    // The trimmed copy only serves the tests; the piece keeps run.text with its outer spaces, to
    // go with run.span.
    const std::u16string trimmed = WideTrim(wide);
    if (trimmed.empty()) return;
    const bool alone = IsSeparatorText(trimmed);
    if (alone) Mark();
    if (Add({part_, {run.span}, run.text, false, std::nullopt}) && alone) Mark();
  }

  void Finish() { Mark(); }

 private:
  // A piece the separator would split, or that is nothing but spaces, is left as written.
  bool Add(Piece piece) {
    const std::u16string wide = Utf8ToWide(piece.text);
    if (WideTrim(wide).empty() || wide.find(kSegmentSeparator) != std::u16string::npos) {
      return false;
    }
    // The 101st piece opens a new passage. The test follows the refusal above, so a refused piece
    // never cuts a passage.
    if (open_.size() >= kMaxPieces) Mark();
    open_.push_back(std::move(piece));
    return true;
  }

  // Does nothing when no piece is open, so neighbouring block tags leave no empty passages behind.
  // The clear gives open_ a known state after the move.
  void Mark() {
    if (open_.empty()) return;
    page.passages.push_back(std::move(open_));
    open_.clear();
  }

  int part_;
  int hidden_ = 0;
  Passage open_;
};

}  // namespace

PageText CollectPage(std::string_view source, MarkupSyntax syntax, int part) {
  PageWalk walk(part);
  MarkupVisitor visitor;
  visitor.startTag = [&](const StartTag& tag) { walk.Start(tag); };
  visitor.endTag = [&](std::string_view name, std::size_t) { walk.End(name); };
  visitor.text = [&](const TextRun& run) { walk.Text(run); };
  ScanMarkup(source, syntax, visitor);
  // Text after the last closing block element is still open here and would be lost without this.
  walk.Finish();
  return std::move(walk.page);
}

std::vector<Replacement> LanguageReplacements(std::string_view source, const PageText& page,
                                              MarkupSyntax syntax, std::string_view language) {
  std::vector<Replacement> replacements;
  if (!page.hasRoot || language.empty()) return replacements;
  const std::string value(language);
  if (page.rootLanguages.empty()) {
    // The empty span at rootNameEnd makes this an insertion right behind the element name, hence
    // the leading space.
    const std::string added = syntax == MarkupSyntax::kXml
                                  ? " lang=\"" + value + "\" xml:lang=\"" + value + "\""
                                  : " lang=\"" + value + "\"";
    replacements.push_back({{page.rootNameEnd, page.rootNameEnd}, added});
    return replacements;
  }
  for (const Attribute& attribute : page.rootLanguages) {
    const ByteSpan span = attribute.span;
    // Tells a written value, even an empty one in quotes, from a bare attribute name. For
    // lang="en" the byte before the span is a quote, so only en is replaced; for a bare lang it is
    // the "g", so an equals sign and quotes are added too.
    const bool hasValue = span.begin > 0 && span.begin <= source.size() &&
                          (source[span.begin - 1] == '"' || source[span.begin - 1] == '\'' ||
                           source[span.begin - 1] == '=' || span.end > span.begin);
    replacements.push_back({span, hasValue ? value : "=\"" + value + "\""});
  }
  return replacements;
}

std::string AssemblePage(std::string_view source, const PageText& page, MarkupSyntax syntax,
                         const std::vector<std::vector<std::optional<std::string>>>& translations,
                         std::string_view language, int part) {
  std::vector<Replacement> replacements = PieceReplacements(page.passages, translations, part);
  for (Replacement& r : LanguageReplacements(source, page, syntax, language)) {
    replacements.push_back(std::move(r));
  }
  // Applied in one go because all spans count from the unchanged source; an earlier edit would
  // shift the later ones.
  return ApplyReplacements(source, std::move(replacements));
}

}  // namespace lexmira::doc
