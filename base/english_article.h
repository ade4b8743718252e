// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The English indefinite article before a vowel sound: the grammar writes "a" before every noun
// phrase, and the word that follows is known only once the phrase is generated ("a apple" →
// "an apple", "a hour" → "an hour"; "a university", "a one" stay).

#include <string>

namespace lexmira {

// Turns each whole word "a"/"A" followed by one space and a word that opens with a vowel sound
// into "an"/"An", in place.
void FixIndefiniteArticles(std::u16string& text);

}  // namespace lexmira
