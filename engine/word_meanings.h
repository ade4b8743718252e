// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The readings of a token: every dictionary word and inflexion its form can be, with the
// grammatical attributes the form expresses, plus readings for numbers, split compounds and
// words the dictionary lacks.

#include <string>
#include <string_view>

#include "engine/word_entry.h"

namespace lexmira {

// The readings of the token as written; "GetWordMeanings:" in front of any error.
WordEntryArr GetWordMeanings(const std::u16string& token);

// GetWordMeanings of a whole token, remembered: a text meets its words again and again, and every
// token is read twice, for the context and for the translation window. Kept until the stores
// change or the words kept grow past a bound; the reference holds until the next call.
const WordEntryArr& TokenMeanings(const std::u16string& token);

// Looks for a split into two known words, the longer first part preferred; on success fills
// entry for the first part and leaves the rest in token.
void SplitCompound(std::u16string& token, WordEntryArr& entry);

// Whether every character of the token is a letter of the target language's script (Cyrillic
// into Bulgarian, Latin into English): such a word is already translated.
bool InTargetScript(std::u16string_view token);

// Appends the token's entries to the window: one, or two for a split compound. Does nothing for
// an empty token or a full window.
void AddTokenEntry(const std::u16string& token, const std::u16string& marker, SourcePhrase& window);

}  // namespace lexmira
