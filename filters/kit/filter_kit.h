// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What every filter plug-in of ours shares: the state of one pass, kept in library-wide
// variables, and the nine exports built on it. A plug-in adds only how a unit is found and what
// follows a translation when it is written back. Compiled into each plug-in together with its
// own copies of the text utilities, so a plug-in links nothing of the translator.

#include <optional>
#include <string>
#include <string_view>

#include "filters/kit/subtitle_text.h"

namespace lexmira::filter_kit {

inline constexpr char16_t kCR = u'\r';
inline constexpr char16_t kLF = u'\n';
inline constexpr char16_t kByteOrderMark = u'\uFEFF';

// One pass over one document. Positions are 1-based; the region a translation replaces is
// always Document from UnitStart to ScanPos − 1.
struct PassState {
  std::u16string Document;  // edited in place as translations arrive
  int DocLength = 0;
  int NextPos = 1;    // where the search for the next unit begins
  int UnitStart = 1;  // first character of the region the current unit replaces
  int ScanPos = 1;    // after a unit is returned, one past the region's last character
  // The document's own line break: LF when its first line ends with a bare LF, else CR LF.
  std::u16string LineBreak = u"\r\n";
  // Written after the translation of the current unit, as its finder decided.
  std::u16string Ending;
  // A subtitle's unit: the markup of its lines, to lay the translation out in; the lines are
  // joined by Separator. Without it the translation goes back as it comes.
  std::optional<SpokenUnit> Spoken;
  std::u16string Separator;

  char16_t At(int position) const { return Document[static_cast<std::size_t>(position - 1)]; }
  // Document from first to last, both included; empty when last < first.
  std::u16string Span(int first, int last) const;
};

// The library-wide pass.
extern PassState Pass;

// The texts WFPGetInfo hands out.
struct FilterDescription {
  std::u16string_view name;
  std::u16string_view version;
  std::string_view descriptionCp1251;  // single-byte, widened before it is handed out
};

// One line of the document: its characters first … last (last = first − 1 for an empty line) and
// where the next line begins. A line ends at LF, CR LF or a CR alone; the last may end at the end
// of the document.
struct LineSpan {
  int first = 1;
  int last = 0;
  int next = 1;
};
LineSpan LineAt(const PassState& pass, int position);

// A line of nothing but spaces and tabs is as empty as an empty one.
bool IsBlankLine(const PassState& pass, const LineSpan& line);

// The subtitle filters' common start of a search: the unit's region and the scan begin at
// NextPos. False when fewer than two characters remain unread: they yield no unit and stay in
// the document untouched.
bool BeginUnitSearch(PassState& pass);

// --- supplied by each plug-in ---

const FilterDescription& Description();

// The next unit from pass.NextPos, setting UnitStart, ScanPos, NextPos and Ending; nothing when
// the document is exhausted.
std::optional<std::u16string> FindNextUnit(PassState& pass);

}  // namespace lexmira::filter_kit
