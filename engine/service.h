// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The one door through which every feature hands text to the engine. It serialises the engine
// behind ServiceLock, cuts text into tokens, runs the context pass and then the translation
// pass, and tidies what comes back. Callers that must put translations back into many small
// pieces of a document use the batch: up to 100 segments are translated as one continuous text,
// so a sentence running across segment boundaries is still one sentence, and every output word
// is routed back to its own segment by the segment markers it carries.

#include <array>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/segment_marker.h"

namespace lexmira {

constexpr int kMaxSegments = 100;
using SegmentBatch = std::array<std::u16string, kMaxSegments>;

// Process-wide and recursive: a caller may hold it around TranslateSegments, which takes it again.
std::recursive_mutex& ServiceLock();

// U+0001 … U+000A: a text that starts with these ten characters is returned unchanged.
const std::u16string& PassThroughPrefix();


// The error piece that stands in for a token the engine failed on.
inline constexpr std::u16string_view kNotTranslated = u"!!! Not Translated !!!";
inline constexpr std::u16string_view kNotTranslatedException = u"!!! Not Translated !!! Exception ";

std::u16string TranslateText(const std::u16string& text);

// Replaces each used segment by its translation; a batch ends at the first empty segment.
void TranslateSegments(SegmentBatch& segments);

// Clears the engine's window, chart and relation cache. Does not take ServiceLock: call it when
// no translation is under way on the caller's side. Never fails.
void ResetEngine();

// The routines the two passes are built from.
std::u16string NormalizeDashes(std::u16string_view text);
std::u16string TidySpaces(std::u16string_view text);
std::u16string StripMarkers(std::u16string_view text);
void FeedSegmentContext(const std::u16string& segment);
std::u16string TranslateSegment(const std::u16string& text, const std::string& marker);
// Cuts segment j's translation off the front of joined (which it consumes), looking for the
// following segment's marker up to last + 2.
std::u16string SplitSegment(std::u16string& joined, int j, int last);

}  // namespace lexmira
