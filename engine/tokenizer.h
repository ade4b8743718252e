#pragma once

// Cuts source text into the tokens the engine consumes one at a time: a run of letters, a web
// address, a run of decimal digits, or a single punctuation mark. Anything else separates tokens
// and is dropped. There is no sentence splitter: the phrase rules see punctuation as tokens.

#include <string>
#include <string_view>

namespace lexmira {

bool IsLetter(char16_t c);
bool IsDigit(char16_t c);
bool IsPunctuationMark(char16_t c);

// Advances the 1-based position past every character in none of the three classes; stops on
// the first one that is in a class, or one past the end.
void SkipToToken(std::u16string_view text, int& position);

// The token starting at the position (possibly empty); the position ends just after it.
std::u16string ReadToken(std::u16string_view text, int& position);

// True when every character is "0".."9"; true for an empty text.
bool IsAllDigits(std::u16string_view text);

}  // namespace lexmira
