// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The lexical stage remembered. What BuildLexicalFragments and AssignTranslations make of a span
// depends on the span's tokens (their text and readings), the target language and the loaded
// stores alone, and finding it (the dictionary searches) is most of what the stage costs. Its
// only lasting effect is the word instances it makes, with their semantic objects. So the first
// time a span is met the stage runs as it is and what it made is kept: the instance records in
// the order they were made, and the fragments with their instances given as positions in that
// order. When the span comes again the records become instances again, in the same order and at
// the span's start, and the fragments are put back on them: the pools, the semantic objects and
// the fragments come out as the stage itself would leave them.
//
// One cache for the process, like the word-instance pool it feeds: the engine runs one text at a
// time. It starts afresh when the stores change and when it has grown past its bounds.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/fragment.h"
#include "engine/word_entry.h"

namespace lexmira {

// As BuildLexicalFragments(s, a, window, list) followed by AssignTranslations(list).
void CachedLexicalStage(int s, int a, const SourcePhrase& window, std::vector<Fragment>& list);

// What the context pass reads of a lexical fragment: its instances.
struct ContextPiece {
  std::int32_t translation = -1;
  std::int32_t source = -1;
};

// As CachedLexicalStage, for the context pass: of each fragment only its instances, in the
// fragments' order. A span met before makes its instances with NewContextInstance (the pass
// reads their context ids and semantic objects, and releases them at once).
void CachedLexicalContext(int s, int a, const SourcePhrase& window, std::vector<ContextPiece>& pieces);

// Numbers the token's word and readings (ReadingsKey), so that the spans it is part of are
// found by a few numbers instead of by all of their readings. Call it once the token is complete.
void KeyReadings(WordEntryArr& token);

struct LexicalCacheCounts {
  std::int64_t hits = 0;
  std::int64_t misses = 0;
  std::int64_t spans = 0;    // spans kept
  std::int64_t records = 0;  // instance records kept
};
LexicalCacheCounts LexicalCacheState();

// Bounds on what is kept; a text of everyday words stays far below them, and a long text of rare
// ones starts afresh now and then. Past any of them everything is forgotten and the token
// numbers are given anew.
struct LexicalCacheLimits {
  std::size_t spans = 1 << 15;
  std::size_t records = 1 << 13;  // instance records of all spans kept
  std::size_t tokens = 1 << 16;   // tokens numbered
};
// Sets the bounds and forgets everything (tests).
void SetLexicalCacheLimits(const LexicalCacheLimits& limits);
void ClearLexicalCache();

}  // namespace lexmira
