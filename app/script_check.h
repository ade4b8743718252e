// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Text typed in the language it is to be translated into: Bulgarian text with "Translate to" on
// Bulgarian, English text with it on English. The translator gives such text back unchanged, so
// the window says so before a run and offers to turn the direction round.

#include <cstdint>
#include <string>
#include <string_view>

namespace lexmira {

// True when the text has a letter and every letter in it is of the language's script (Cyrillic for
// Bulgarian, Latin for English). Digits, punctuation and symbols do not count either way; one
// letter of another script (a Latin name in a Bulgarian text, a Greek letter) is enough for false.
bool AllLettersInScriptOf(std::u16string_view text, std::int32_t language);

// The question put to the user: the text is already in `target`; switch to the other language?
std::u16string SwitchDirectionQuestion(std::int32_t target, bool englishInterface);

}  // namespace lexmira
