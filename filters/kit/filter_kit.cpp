// SPDX-License-Identifier: GPL-3.0-or-later

#include "filters/kit/filter_kit.h"

#include <cmath>

#include "base/text_utils.h"
#include "base/wide_alloc.h"
#include "filters/filter_plugin.h"
#include "filters/kit/author.h"

namespace lexmira::filter_kit {

PassState Pass;

namespace {

// Set between a unit handed out and its translation put back, so a translation that arrives
// without a unit cannot overwrite some stale region.
bool unitInHand = false;

// A fresh copy from this library's heap, for the program to hand back through WFPFreeStr.
char16_t* Fresh(std::u16string_view text) {
  const std::u16string copy(text);
  return WideDup(copy.c_str());
}

// The first line's break, CR LF for a document without any.
std::u16string DetectLineBreak(const std::u16string& document) {
  const std::size_t at = document.find_first_of(u"\r\n");
  if (at == std::u16string::npos) return u"\r\n";
  if (document[at] == kLF) return u"\n";
  return at + 1 < document.size() && document[at + 1] == kLF ? u"\r\n" : u"\r";
}

}  // namespace

std::u16string PassState::Span(int first, int last) const {
  if (last < first) return {};
  return Document.substr(static_cast<std::size_t>(first - 1),
                         static_cast<std::size_t>(last - first + 1));
}

LineSpan LineAt(const PassState& pass, int position) {
  LineSpan line;
  line.first = position;
  int at = position;
  while (at <= pass.DocLength && pass.At(at) != kCR && pass.At(at) != kLF) ++at;
  line.last = at - 1;
  if (at <= pass.DocLength) {
    line.next = at + 1;
    if (pass.At(at) == kCR && at < pass.DocLength && pass.At(at + 1) == kLF) ++line.next;
  } else {
    line.next = at;
  }
  return line;
}

bool IsBlankLine(const PassState& pass, const LineSpan& line) {
  for (int i = line.first; i <= line.last; ++i) {
    if (pass.At(i) != u' ' && pass.At(i) != u'\t') return false;
  }
  return true;
}

bool BeginUnitSearch(PassState& pass) {
  pass.UnitStart = pass.NextPos;
  pass.ScanPos = pass.NextPos;
  return pass.ScanPos < pass.DocLength;
}

}  // namespace lexmira::filter_kit

// No exception may cross into the program: each export catches everything and says false.
using lexmira::filter_kit::Pass;

extern "C" {

WFPBool WFPGetInfo(char16_t** name, char16_t** version, char16_t** description, char16_t** author,
                   char16_t** email, char16_t** reserved) {
  using namespace lexmira::filter_kit;
  try {
    const FilterDescription& info = Description();
    const std::u16string widened = lexmira::Cp1251LettersToWide(info.descriptionCp1251);
    char16_t** targets[] = {name, version, description, author, email, reserved};
    const std::u16string_view texts[] = {info.name,     info.version, widened,
                                         kFilterAuthor, kFilterEMail, u""};
    for (std::size_t i = 0; i < std::size(targets); ++i) {
      if (targets[i] != nullptr) *targets[i] = Fresh(texts[i]);
    }
    return kWFPTrue;
  } catch (...) {
    return kWFPFalse;
  }
}

WFPBool WFPStart(char16_t** text) {
  using namespace lexmira::filter_kit;
  try {
    unitInHand = false;
    Pass = PassState{};
    if (text != nullptr && *text != nullptr) Pass.Document = *text;
    Pass.DocLength = static_cast<int>(Pass.Document.size());
    Pass.LineBreak = DetectLineBreak(Pass.Document);
    // A byte-order mark is no text: it stays at the head of the document and out of every unit.
    if (Pass.DocLength > 0 && Pass.At(1) == kByteOrderMark) Pass.NextPos = 2;
    return kWFPTrue;
  } catch (...) {
    return kWFPFalse;
  }
}

WFPBool WFPGetNextTextUnit(char16_t** unit) {
  using namespace lexmira::filter_kit;
  if (unit == nullptr) return kWFPFalse;
  *unit = nullptr;
  unitInHand = false;
  try {
    Pass.Spoken.reset();
    const std::optional<std::u16string> found = FindNextUnit(Pass);
    if (found) {
      *unit = Fresh(*found);
      unitInHand = *unit != nullptr;
    }
    return kWFPTrue;
  } catch (...) {
    return kWFPFalse;
  }
}

WFPBool WFPSetCurrentUnit(char16_t** unit) {
  using namespace lexmira::filter_kit;
  if (!unitInHand) return kWFPFalse;
  try {
    const std::u16string translation = unit != nullptr && *unit != nullptr ? *unit : u"";
    std::u16string replacement =
        Pass.Spoken ? RebuildUnit(*Pass.Spoken, translation, Pass.Separator) : translation;
    replacement += Pass.Ending;
    const auto start = static_cast<std::size_t>(Pass.UnitStart - 1);
    Pass.Document.replace(start, static_cast<std::size_t>(Pass.ScanPos - Pass.UnitStart),
                          replacement);
    // Past the inserted text, so a translation is never scanned again.
    Pass.ScanPos = Pass.UnitStart + static_cast<int>(replacement.size());
    Pass.DocLength = static_cast<int>(Pass.Document.size());
    Pass.NextPos = Pass.ScanPos;
    unitInHand = false;
    return kWFPTrue;
  } catch (...) {
    return kWFPFalse;
  }
}

WFPBool WFPDone(char16_t** text) {
  if (text == nullptr) return kWFPFalse;
  *text = nullptr;
  try {
    // The state stays until the next WFPStart.
    *text = lexmira::WideDup(Pass.Document.c_str());
    return *text != nullptr ? kWFPTrue : kWFPFalse;
  } catch (...) {
    return kWFPFalse;
  }
}

WFPBool WFPGetStatus(std::int32_t* status, std::int32_t* progress) {
  if (status != nullptr) *status = 1;
  if (progress != nullptr) {
    // Never reaches 100: ScanPos 1000 of 1000 characters gives 1000 / 11, reported as 91.
    // nearbyint rounds halves to even in the default rounding mode.
    const double value = Pass.ScanPos / (Pass.DocLength / 100.0 + 1.0);
    *progress = static_cast<std::int32_t>(std::nearbyint(value));
  }
  return kWFPTrue;
}

WFPBool WFPIsOptions() { return kWFPFalse; }

WFPBool WFPSetOptions() { return kWFPTrue; }

void WFPFreeStr(char16_t** str) {
  if (str != nullptr) lexmira::WideFree(*str);
}

}  // extern "C"
