// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Cuts source text into the tokens the engine consumes one at a time: a run of letters, a web
// address, a number, or a single mark. Only white space, line breaks and invisible format
// characters separate tokens without being one: every other character the user wrote (a dash,
// a typographic quote, a currency sign, a bullet) is a token, so that it comes back in its
// place. There is no sentence splitter: the phrase rules see punctuation as tokens.
//
// A number is one token with its inner separators, as it is written and as it must come back:
// "3.14", "3,50", "1,000", "6 000" (groups of exactly three digits after the first), "2.0.1",
// "10:30", "21.12.2026", "$5", "50%", "20€".

#include <string>
#include <string_view>

namespace lexmira {

bool IsLetter(char16_t c);
bool IsDigit(char16_t c);
bool IsPunctuationMark(char16_t c);

// Advances the 1-based position past every character that separates tokens; stops on the first
// one that starts a token, or one past the end.
void SkipToToken(std::u16string_view text, int& position);

// The token starting at the position (possibly empty); the position ends just after it.
std::u16string ReadToken(std::u16string_view text, int& position);

// True when every character is "0".."9"; true for an empty text.
bool IsAllDigits(std::u16string_view text);

// Whether the token is a number as ReadToken reads one (digits, possibly with separators, a
// currency sign or a percent sign).
bool IsNumberToken(std::u16string_view token);

// What a number counts, for agreement: its whole part as written ("1,000" is 1000, "3,50" is 3),
// capped at a billion, and whether it is exactly one thing ("1", "$1", but not "1.5").
struct NumberCount {
  long long whole = 0;
  bool one = false;
};
NumberCount CountOfNumber(std::u16string_view token);

// Quotation marks tell by their neighbours whether they open or close: a mark preceded by white
// space (or the start) and followed by something else opens, any other closes. The role rides on
// the token as a leading tag character, which analysis ignores and tidying the output reads and
// removes: an opening mark clings to the word after it, a closing one to the word before it.
inline constexpr char16_t kOpeningTag = u'\uE000';
inline constexpr char16_t kClosingTag = u'\uE001';
// An apostrophe between two letters ("O'Brien", "McDonald's") clings to both.
inline constexpr char16_t kJoiningTag = u'\uE002';
// The token read at [start, start + token.size()) (0-based) with its role tagged, when it is a
// quotation mark or an apostrophe inside a word; otherwise the token itself.
std::u16string TagQuotation(std::u16string_view text, std::size_t start, std::u16string token);

// The form a token is analysed in: tags removed, typographic quotes as the straight quote,
// typographic apostrophes as the apostrophe, dashes as the hyphen-minus. The token itself is what
// comes back in the output.
std::u16string_view AnalysisForm(std::u16string_view token);

}  // namespace lexmira
