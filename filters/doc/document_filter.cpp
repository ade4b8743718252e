// SPDX-License-Identifier: GPL-3.0-or-later

#include "filters/doc/document_filter.h"

#include <cmath>
#include <cstdio>

#include "base/encoding.h"
#include "base/text_utils.h"
#include "base/wide_alloc.h"
#include "filters/filter_plugin.h"
#include "filters/kit/author.h"

namespace lexmira::doc {

std::vector<Replacement> PieceReplacements(
    const std::vector<Passage>& passages,
    const std::vector<std::vector<std::optional<std::string>>>& translations, int part) {
  std::vector<Replacement> replacements;
  for (std::size_t i = 0; i < passages.size() && i < translations.size(); ++i) {
    for (std::size_t k = 0; k < passages[i].size() && k < translations[i].size(); ++k) {
      const Piece& piece = passages[i][k];
      const std::optional<std::string>& text = translations[i][k];
      if (piece.part != part || !text || piece.spans.empty()) continue;
      replacements.push_back({piece.spans.front(), EscapeMarkupText(*text, piece.inAttribute)});
      const bool edgeSpace = !text->empty() && (text->front() == ' ' || text->back() == ' ' ||
                                                text->front() == '\t' || text->back() == '\t');
      if (piece.keepSpacesAt && edgeSpace) {
        const std::size_t at = *piece.keepSpacesAt;
        replacements.push_back({{at, at}, " xml:space=\"preserve\""});
      }
      for (std::size_t s = 1; s < piece.spans.size(); ++s) {
        replacements.push_back({piece.spans[s], std::string()});
      }
    }
  }
  return replacements;
}

namespace {

bool IsEdgeSpace(char16_t c) { return c <= u' '; }

// The state of one pass, library-wide: a library serves one pass at a time.
struct DocumentPass {
  std::unique_ptr<Document> document;
  std::vector<std::vector<std::optional<std::string>>> translations;
  std::size_t next = 0;      // the passage the next unit is taken from
  bool unitInHand = false;   // a unit was handed out and its translation is awaited
  long towardsCyrillic = 0;  // how far the translations moved the text's script
};

DocumentPass Pass;

char16_t* Fresh(std::u16string_view text) {
  const std::u16string copy(text);
  return WideDup(copy.c_str());
}

std::u16string_view Trimmed(std::u16string_view text, std::u16string_view* lead,
                            std::u16string_view* trail) {
  std::size_t first = 0;
  while (first < text.size() && IsEdgeSpace(text[first])) ++first;
  std::size_t last = text.size();
  while (last > first && IsEdgeSpace(text[last - 1])) --last;
  if (lead != nullptr) *lead = text.substr(0, first);
  if (trail != nullptr) *trail = text.substr(last);
  return text.substr(first, last - first);
}

// Cyrillic letters less Latin ones.
long ScriptBalance(std::u16string_view text) {
  long balance = 0;
  for (char16_t c : text) {
    if (c >= 0x0400 && c <= 0x04FF) {
      ++balance;
    } else if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) {
      --balance;
    }
  }
  return balance;
}

// The program does not say which language it translates into; the translations do, by the
// script they move the text towards. Words that come back as written (names, numbers) move it
// nowhere.
std::string_view TargetLanguage() {
  if (Pass.towardsCyrillic == 0) return {};
  return Pass.towardsCyrillic > 0 ? "bg" : "en";
}

// The unit of passage i: its pieces without their edge spaces, joined by the separator.
std::u16string UnitOf(const Passage& passage) {
  std::u16string unit;
  for (std::size_t k = 0; k < passage.size(); ++k) {
    if (k > 0) unit += kSegmentSeparator;
    unit += Trimmed(Utf8ToWide(passage[k].text), nullptr, nullptr);
  }
  return unit;
}

std::vector<std::u16string> SplitUnit(std::u16string_view unit) {
  std::vector<std::u16string> pieces;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = unit.find(kSegmentSeparator, at);
    pieces.emplace_back(unit.substr(at, end == std::u16string_view::npos ? end : end - at));
    if (end == std::u16string_view::npos) break;
    at = end + 1;
  }
  return pieces;
}

}  // namespace

}  // namespace lexmira::doc

// No exception may cross into the program: each export catches everything and says false.
using lexmira::doc::Pass;

extern "C" {

WFPBool WFPGetInfo(char16_t** name, char16_t** version, char16_t** description, char16_t** author,
                   char16_t** email, char16_t** reserved) {
  using namespace lexmira::doc;
  try {
    const DocumentFilterInfo& info = Info();
    char16_t** targets[] = {name, version, description, author, email, reserved};
    const std::u16string_view texts[] = {info.name,
                                         info.version,
                                         info.description,
                                         lexmira::filter_kit::kFilterAuthor,
                                         lexmira::filter_kit::kFilterEMail,
                                         u""};
    for (std::size_t i = 0; i < std::size(targets); ++i) {
      if (targets[i] != nullptr) *targets[i] = Fresh(texts[i]);
    }
    return kWFPTrue;
  } catch (...) {
    return kWFPFalse;
  }
}

WFPBool WFPStart(char16_t** text) {
  using namespace lexmira::doc;
  Pass = DocumentPass{};
  try {
    const std::u16string document = text != nullptr && *text != nullptr ? *text : u"";
    Pass.document = ReadDocument(document);
    Pass.translations.resize(Pass.document->passages.size());
    return kWFPTrue;
  } catch (const DocumentError& error) {
    // The program's message for a failed start names no reason; the command line shows this.
    const std::string name = lexmira::WideToUtf8(Info().name);
    std::fprintf(stderr, "%s: cannot read the document: %s\n", name.c_str(), error.message.c_str());
  } catch (...) {
  }
  Pass = DocumentPass{};
  return kWFPFalse;
}

WFPBool WFPGetNextTextUnit(char16_t** unit) {
  using namespace lexmira::doc;
  if (unit == nullptr) return kWFPFalse;
  *unit = nullptr;
  Pass.unitInHand = false;
  try {
    if (!Pass.document || Pass.next >= Pass.document->passages.size()) return kWFPTrue;
    *unit = Fresh(UnitOf(Pass.document->passages[Pass.next]));
    Pass.unitInHand = *unit != nullptr;
    return kWFPTrue;
  } catch (...) {
    return kWFPFalse;
  }
}

WFPBool WFPSetCurrentUnit(char16_t** unit) {
  using namespace lexmira::doc;
  if (!Pass.unitInHand) return kWFPFalse;
  Pass.unitInHand = false;
  const std::size_t index = Pass.next++;
  try {
    const Passage& passage = Pass.document->passages[index];
    const std::vector<std::u16string> translated =
        SplitUnit(unit != nullptr && *unit != nullptr ? *unit : u"");
    // A translation that does not match its pieces one for one cannot be placed: the passage
    // stays as written rather than have words land in the wrong place.
    if (translated.size() != passage.size()) return kWFPFalse;
    std::vector<std::optional<std::string>>& out = Pass.translations[index];
    out.assign(passage.size(), std::nullopt);
    for (std::size_t k = 0; k < passage.size(); ++k) {
      const std::u16string original = lexmira::Utf8ToWide(passage[k].text);
      std::u16string_view lead, trail;
      Trimmed(original, &lead, &trail);
      const std::u16string_view words = Trimmed(translated[k], nullptr, nullptr);
      Pass.towardsCyrillic += ScriptBalance(words) - ScriptBalance(original);
      std::u16string text(lead);
      text += words;
      text += trail;
      out[k] = lexmira::WideToUtf8(text);
    }
    return kWFPTrue;
  } catch (...) {
    return kWFPFalse;
  }
}

WFPBool WFPDone(char16_t** text) {
  using namespace lexmira::doc;
  if (text == nullptr) return kWFPFalse;
  *text = nullptr;
  try {
    if (!Pass.document) return kWFPFalse;
    *text = Fresh(Pass.document->Assemble(Pass.translations, TargetLanguage()));
    return *text != nullptr ? kWFPTrue : kWFPFalse;
  } catch (const DocumentError& error) {
    const std::string name = lexmira::WideToUtf8(Info().name);
    std::fprintf(stderr, "%s: cannot write the document: %s\n", name.c_str(),
                 error.message.c_str());
    return kWFPFalse;
  } catch (...) {
    return kWFPFalse;
  }
}

WFPBool WFPGetStatus(std::int32_t* status, std::int32_t* progress) {
  if (status != nullptr) *status = 1;
  if (progress != nullptr) {
    // Passages done of all of them; never 100 before the document is written.
    const double count = Pass.document ? static_cast<double>(Pass.document->passages.size()) : 0;
    *progress = static_cast<std::int32_t>(std::nearbyint(Pass.next * 100.0 / (count + 1.0)));
  }
  return kWFPTrue;
}

WFPBool WFPIsOptions() { return kWFPFalse; }

WFPBool WFPSetOptions() { return kWFPTrue; }

void WFPFreeStr(char16_t** str) {
  if (str != nullptr) lexmira::WideFree(*str);
}

}  // extern "C"
