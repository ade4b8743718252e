// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The dictionary card of a word or collocation. The lookup runs the engine's lexical stage over
// the typed text, so inflected forms, multi-word entries and their translations are found
// exactly as during translation, and formats the lexical fragments it finds: a heading per
// meaning (source text, grammatical abbreviations, the two languages), then the translations.

#include <cstdint>
#include <string>

#include "database/attributes.h"

namespace lexmira {

// The card, or the not-found message in the interface language (2 Bulgarian, else English) when
// the text has no translation into the target language at all. Holds the service lock for the
// whole lookup.
std::u16string LookUpWord(const std::u16string& text, std::int32_t interfaceLanguage);

// The card, or the text itself unchanged when no fragment was found. The word instances and
// semantic objects made for the text are released before it returns.
std::u16string BuildDictionaryCard(const std::u16string& text, std::int32_t interfaceLanguage);

// The abbreviations of the set's values in ascending order, separated by "," without spaces.
std::u16string GrammarAbbreviations(const AttributeSet& set, std::int32_t interfaceLanguage);
std::u16string LanguageName(std::int32_t code, std::int32_t interfaceLanguage);

// Sets bit v (a known value) without removing the other values of its group.
void AddToSet(AttributeSet& set, std::int32_t v);
void AddAllToSet(AttributeSet& dest, const AttributeSet& src);

}  // namespace lexmira
