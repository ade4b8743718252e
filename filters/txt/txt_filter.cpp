// SPDX-License-Identifier: GPL-3.0-or-later
// txtfilter: plain text, so that text typed or pasted into the main window need not pass
// through a subtitle filter. Each paragraph is a unit; a text box wraps its lines softly, so a
// paragraph is what lies between two line breaks. Indentation, trailing spaces, line breaks and
// empty lines are no part of any unit and stay exactly as they were.

#include <optional>
#include <string>

#include "filters/kit/filter_kit.h"

namespace lexmira::filter_kit {

namespace {

bool IsLineBreak(char16_t c) { return c == kCR || c == kLF; }

}  // namespace

const FilterDescription& Description() {
  // "Филтър за обикновен текст." in code page 1251.
  static constexpr FilterDescription kDescription{
      u"Plain Text (.txt)", u"1.0",
      "\xD4\xE8\xEB\xF2\xFA\xF0 \xE7\xE0 \xEE\xE1\xE8\xEA\xED\xEE\xE2\xE5\xED "
      "\xF2\xE5\xEA\xF1\xF2."};
  return kDescription;
}

std::optional<std::u16string> FindNextUnit(PassState& pass) {
  // Unlike the subtitle filters, the last character of a text may be a paragraph of its own
  // ("I", "5"), so the search runs to the very end.
  int first = pass.NextPos;
  while (first <= pass.DocLength && pass.At(first) <= u' ') ++first;
  if (first > pass.DocLength) {
    pass.NextPos = first;
    return std::nullopt;
  }
  int lineEnd = first;
  while (lineEnd <= pass.DocLength && !IsLineBreak(pass.At(lineEnd))) ++lineEnd;
  int last = lineEnd - 1;
  while (pass.At(last) <= u' ') --last;

  pass.UnitStart = first;
  pass.ScanPos = last + 1;
  pass.NextPos = pass.ScanPos;
  pass.Ending.clear();
  return pass.Span(first, last);
}

}  // namespace lexmira::filter_kit
