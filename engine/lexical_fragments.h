// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The chart's first fragments: for a span of one to seven window tokens, every dictionary entry
// (single word or multi-word expression) whose components match the tokens' readings, then the
// translation of each among the entries of the target language. Numbers and words the
// dictionary lacks get synthetic fragments.

#include <vector>

#include "database/collocation_store.h"
#include "engine/fragment.h"
#include "engine/word_entry.h"

namespace lexmira {

// Fills list (emptied first) with the lexical fragments of tokens s..a of the window.
void BuildLexicalFragments(int s, int a, const SourcePhrase& window, std::vector<Fragment>& list);

// Builds the fragment of an entry whose components carry these readings, unless the readings'
// attributes rule it out; returns whether it matched.
bool MatchEntry(std::int32_t entryId, const std::vector<const WordEntry*>& readings, int s,
                std::vector<Fragment>& list);

// Sets Translation, RightSet, Score and Complete of each fragment; a fragment with several
// translations in the target language is followed by one variant per further translation.
void AssignTranslations(std::vector<Fragment>& list);

// The ids listed in a collocation's translations field.
std::vector<std::int32_t> TranslationIds(const std::string& translations);

// The lexicon's entry for a glossary target, so that it inflects as that word: the entry of the
// language whose words are the base forms of the term's words (of the part of speech kind, for
// one word, unless kind is 0). -1 when the lexicon has no such entry.
std::int32_t FindLexiconEntry(const std::u16string& term, std::int32_t language, std::int32_t kind);

}  // namespace lexmira
