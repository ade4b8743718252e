// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What a translation is given once its words stand in their places, the same for a whole text
// and for each segment of a batch: English output writes the Bulgarian words the engine kept in
// Latin letters and puts its indefinite articles right ("a a little" → "a little", "1 a idea" →
// "1 idea", "a apple" → "an apple"); every sentence opens with a capital; and the first letter
// follows the source, so that a segment that continues a sentence is not capitalised.

#include <cstdint>
#include <string>
#include <string_view>

namespace lexmira {

// Whether the source opens with a capital: its first letter (after any opening quotes, brackets
// or dashes) is upper case, or it opens with something other than a letter.
bool OpensWithCapital(std::u16string_view source);

// Shapes a tidied translation into the target language. capitalFirst: its first letter is made a
// capital (otherwise it stays as generated).
void ShapeOutput(std::u16string& text, std::int32_t targetLanguage, bool capitalFirst);

// The English article fixes alone.
void FixEnglishArticles(std::u16string& text);

}  // namespace lexmira
