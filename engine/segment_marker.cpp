// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/segment_marker.h"

#include <vector>

namespace lexmira {

// Builds and recognises segment markers, and spreads them over text that has none.
// RouteUnmarkedText first cuts the text into marked and unmarked pieces with MarkerLengthAt, then
// rebuilds it in order, wrapping each non-blank unmarked piece in a neighbour's marker.
std::string SegmentMarker(int number) { return "##" + std::to_string(number) + "!"; }

std::size_t MarkerLengthAt(std::u16string_view text, std::size_t at) {
  if (at + 4 > text.size()) return 0;  // the shortest marker is "##1!"
  if (text[at] != u'#' || text[at + 1] != u'#') return 0;
  std::size_t i = at + 2;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') ++i;
  // At least one digit and the closing "!" are required; "##12!" gives 5, "##!x" gives 0.
  if (i == at + 2 || i >= text.size() || text[i] != u'!') return 0;
  return i + 1 - at;
}

void RouteUnmarkedText(std::u16string& text) {
  // The text is a run of pieces: unmarked text, or a marked word from its opening marker to the
  // same marker closing it.
  struct Piece {
    std::size_t begin;
    std::size_t end;
    std::u16string_view marker;  // empty for unmarked text
  };
  std::vector<Piece> pieces;
  // This view and every piece's marker point into text, so text must stay untouched until the
  // result is complete.
  const std::u16string_view view(text);
  std::size_t plainStart = 0;
  std::size_t i = 0;
  while (i < view.size()) {
    const std::size_t length = MarkerLengthAt(view, i);
    if (length == 0) {
      ++i;
      continue;
    }
    const std::u16string_view marker = view.substr(i, length);
    if (i > plainStart) pieces.push_back({plainStart, i, {}});
    // The search includes the "!", so "##1!" is not closed by "##12!". Without a closing copy the
    // piece runs to the end of the text.
    const std::size_t close = view.find(marker, i + length);
    const std::size_t end = close == std::u16string_view::npos ? view.size() : close + length;
    pieces.push_back({i, end, marker});
    i = plainStart = end;
  }
  if (pieces.empty()) return;
  if (plainStart < view.size()) pieces.push_back({plainStart, view.size(), {}});

  auto blank = [&](const Piece& p) {
    for (std::size_t k = p.begin; k < p.end; ++k) {
      if (view[k] > u' ') return false;
    }
    return true;
  };
  std::u16string routed;
  routed.reserve(text.size() + 16);
  std::u16string_view previous;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const Piece& p = pieces[k];
    const std::u16string_view body = view.substr(p.begin, p.end - p.begin);
    if (!p.marker.empty()) {
      previous = p.marker;
      routed.append(body);
      continue;
    }
    std::u16string_view owner = previous;
    // Looks ahead only while no marked word has been passed: in "the ##2! cat ##2!", "the" takes
    // "##2!".
    for (std::size_t n = k + 1; owner.empty() && n < pieces.size(); ++n) owner = pieces[n].marker;
    // Blank runs are copied as they are, since a marker pair around them would carry no word.
    if (owner.empty() || blank(p)) {
      routed.append(body);
      continue;
    }
    routed += u' ';
    routed.append(owner);
    routed += u' ';
    routed.append(body);
    routed += u' ';
    routed.append(owner);
    routed += u' ';
  }
  text = std::move(routed);
}

}  // namespace lexmira
