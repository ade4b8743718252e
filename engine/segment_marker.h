// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The marker a batch puts on every word of a segment: "##" + number + "!". Generation wraps each
// word it writes in its source token's marker, so that the batch can cut the joined translation
// back into segments however the rules reordered the words.

#include <string>
#include <string_view>

namespace lexmira {

// "##" + number + "!", the marker of segment number (1-based).
std::string SegmentMarker(int number);

// The length of the marker that starts at `at`, or 0 when none starts there.
std::size_t MarkerLengthAt(std::u16string_view text, std::size_t at);

// Gives every run of text outside a marked word the marker of the word it stands next to: the one
// before it, or, for a run in front of every marked word, the one after it. A rule's literal
// words ("на", "the", a comma) then travel with the constituent they were written beside instead
// of landing in whichever segment happens to surround them. Text without markers is unchanged.
void RouteUnmarkedText(std::u16string& text);

}  // namespace lexmira
