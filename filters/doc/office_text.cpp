// SPDX-License-Identifier: GPL-3.0-or-later

#include "filters/doc/office_text.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/encoding.h"
#include "base/text_utils.h"
#include "filters/doc/markup_scan.h"
#include "filters/filter_plugin.h"

namespace lexmira::doc {

namespace {

// Turns one XML part into passages by following its tags in document order. ScanMarkup reports
// tags and text to an OfficeWalk, whose Start and End track where the walk stands, while Text adds
// to the innermost open paragraph. A paragraph's end tag sends its pieces through Emit into the
// result, so a nested paragraph comes before the one around it. The vocabulary picks the branch
// for each element, and Start and End must test in the same order or their counters and stacks
// drift apart.
constexpr std::size_t kMaxPieces = 100;

bool In(const std::vector<std::string_view>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Kept on a stack, so a paragraph resumes with its own pieces once one nested in it has closed.
struct OpenParagraph {
  Passage pieces;
  std::string key;        // the formatting of the last piece
  bool joinable = false;  // the next text of the same formatting continues the last piece
};

class OfficeWalk {
 public:
  OfficeWalk(std::string_view xml, const OfficeVocabulary& vocabulary, int part)
      : xml_(xml), words_(vocabulary), part_(part) {}

  std::vector<Passage> passages;

  void Start(const StartTag& tag) {
    const std::string_view name = tag.name;
    // Inside a hidden element each start tag counts, whatever its name, so only the matching end
    // tag brings the count back to zero. The parser reports an end for "<w:tab/>" too, which keeps
    // this balanced.
    if (hidden_ > 0 || In(words_.hidden, name)) {
      ++hidden_;
      return;
    }
    if (properties_ > 0 || name == words_.runProperties || name == words_.paragraphProperties) {
      // Only an outermost run properties element is noted; one inside paragraph properties formats
      // no run.
      if (name == words_.runProperties && properties_ == 0) propertiesBegin_ = tag.tag.begin;
      ++properties_;
      return;
    }
    if (In(words_.paragraphs, name)) {
      // Must come before the push: it is the outer paragraph whose text may no longer be
      // continued.
      Break();
      open_.emplace_back();
      return;
    }
    if (In(words_.formatting, name)) {
      formatting_.emplace_back(xml_.substr(tag.tag.begin, tag.tag.end - tag.tag.begin));
      return;
    }
    if (!words_.run.empty() && name == words_.run) {
      // A run without properties would otherwise inherit the key of the run before it.
      runKey_.clear();
      return;
    }
    if (!words_.textElement.empty() && name == words_.textElement) {
      ++inText_;
      keepSpacesAt_.reset();
      const bool says = std::any_of(tag.attributes.begin(), tag.attributes.end(),
                                    [](const Attribute& a) { return a.name == "xml:space"; });
      // The offset of the tag's ">", where an attribute can be inserted: "<w:t>" at bytes 10 to 14
      // gives 14. A tag without bytes of its own has no such place.
      if (!says && tag.tag.end > tag.tag.begin) keepSpacesAt_ = tag.tag.end - 1;
      return;
    }
    if (In(words_.neutral, name)) return;
    Break();  // a tab, a line break, a frame: the text on either side stays on its side
  }

  void End(std::string_view name, std::size_t end) {
    if (hidden_ > 0) {
      --hidden_;
      return;
    }
    if (properties_ > 0) {
      --properties_;
      if (properties_ == 0 && name == words_.runProperties) {
        // Formatting is compared byte for byte, so the same properties written in another order
        // count as different.
        runKey_ = std::string(xml_.substr(propertiesBegin_, end - propertiesBegin_));
      }
      return;
    }
    if (In(words_.paragraphs, name)) {
      if (open_.empty()) return;
      Emit(std::move(open_.back().pieces));
      open_.pop_back();
      return;
    }
    if (In(words_.formatting, name)) {
      if (!formatting_.empty()) formatting_.pop_back();
      return;
    }
    if (!words_.run.empty() && name == words_.run) return;
    if (!words_.textElement.empty() && name == words_.textElement) {
      if (inText_ > 0) --inText_;
      return;
    }
    if (In(words_.neutral, name)) return;
    Break();
  }

  void Text(const TextRun& run) {
    if (hidden_ > 0 || properties_ > 0 || open_.empty()) return;
    if (!words_.textElement.empty() && inText_ == 0) return;
    OpenParagraph& paragraph = open_.back();
    const std::string key = Key();
    if (paragraph.joinable && !paragraph.pieces.empty() && paragraph.key == key) {
      Piece& piece = paragraph.pieces.back();
      // The tags between two runs must survive, so the span is added, not stretched: "Hel" and
      // "lo" in two runs become one piece "Hello" with two spans.
      piece.spans.push_back(run.span);
      piece.text += run.text;
      return;
    }
    paragraph.pieces.push_back({part_, {run.span}, run.text, false, keepSpacesAt_});
    paragraph.key = key;
    paragraph.joinable = true;
  }

 private:
  std::string Key() const {
    if (!words_.run.empty()) return runKey_;
    std::string key;
    // Nested spans add up, outermost first; text outside them has an empty key.
    for (const std::string& tag : formatting_) key += tag;
    return key;
  }

  void Break() {
    if (!open_.empty()) open_.back().joinable = false;
  }

  // Pieces of nothing but spaces, or that the separator would split, stay as written.
  void Emit(Passage pieces) {
    Passage passage;
    for (Piece& piece : pieces) {
      const std::u16string wide = Utf8ToWide(piece.text);
      if (WideTrim(wide).empty() || wide.find(kSegmentSeparator) != std::u16string::npos) {
        continue;
      }
      // Only kept pieces count: 250 of them make passages of 100, 100 and 50.
      if (passage.size() >= kMaxPieces) passages.push_back(std::move(passage)), passage.clear();
      passage.push_back(std::move(piece));
    }
    if (!passage.empty()) passages.push_back(std::move(passage));
  }

  std::string_view xml_;
  // Held by reference, so the vocabulary must outlive the walk.
  const OfficeVocabulary& words_;
  int part_;
  std::vector<OpenParagraph> open_;
  std::vector<std::string> formatting_;
  std::string runKey_;
  std::size_t propertiesBegin_ = 0;
  std::optional<std::size_t> keepSpacesAt_;  // in the text element open now
  int hidden_ = 0;
  int properties_ = 0;
  int inText_ = 0;
};

}  // namespace

const OfficeVocabulary& OpenDocumentVocabulary() {
  // Elements in no list, such as text:tab, end the current piece.
  static const OfficeVocabulary kWords{
      .paragraphs = {"text:p", "text:h"},
      .formatting = {"text:span", "text:a"},
      .run = {},
      .runProperties = {},
      .paragraphProperties = {},
      .textElement = {},
      .neutral = {"text:bookmark", "text:bookmark-start", "text:bookmark-end",
                  "text:soft-page-break", "text:reference-mark", "text:reference-mark-start",
                  "text:reference-mark-end"},
      .hidden = {"text:note-citation", "text:page-number", "text:page-count", "text:date",
                 "text:time", "text:tracked-changes", "office:annotation"}};
  return kWords;
}

const OfficeVocabulary& WordVocabulary() {
  static const OfficeVocabulary kWords{
      .paragraphs = {"w:p"},
      .formatting = {},
      .run = "w:r",
      .runProperties = "w:rPr",
      .paragraphProperties = "w:pPr",
      .textElement = "w:t",
      .neutral = {"w:proofErr", "w:bookmarkStart", "w:bookmarkEnd", "w:lastRenderedPageBreak",
                  "w:permStart", "w:permEnd"},
      .hidden = {"w:instrText", "w:delText", "w:del", "w:sectPr"}};
  return kWords;
}

std::vector<Passage> CollectOfficeText(std::string_view xml, const OfficeVocabulary& vocabulary,
                                       int part) {
  OfficeWalk walk(xml, vocabulary, part);
  MarkupVisitor visitor;
  visitor.startTag = [&](const StartTag& tag) { walk.Start(tag); };
  visitor.endTag = [&](std::string_view name, std::size_t end) { walk.End(name, end); };
  visitor.text = [&](const TextRun& run) { walk.Text(run); };
  ScanMarkup(xml, MarkupSyntax::kXml, visitor);
  // A member is not moved implicitly on return; without the move the passages would be copied.
  return std::move(walk.passages);
}

}  // namespace lexmira::doc
