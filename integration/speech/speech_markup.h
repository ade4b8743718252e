// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The speech mark-up of a text: Bulgarian letters rewritten into pronunciation elements of the
// American English phone set, so that a voice without Bulgarian rules still speaks Bulgarian
// sounds. Each element reads <PRON SYM = "sym sym …"/>; a space between Bulgarian words becomes
// the word-gap element <PRON SYM = "_"/>. Text without a Cyrillic letter keeps its spaces and
// gains no element.

#include <string>
#include <string_view>

namespace lexmira {

// The text has a letter А..я: it is read as Bulgarian.
bool ContainsCyrillic(std::u16string_view text);

// The text with "<" and "&" written as the entities "&lt;" and "&amp;", so that nothing the user
// typed can open an element or an entity of the mark-up it is handed in. UTF-8.
std::string EscapeSpeechText(std::u16string_view text);

// Capitals А..Я lower-cased, the pair rules applied in their order over the whole text, then
// the letter rules letter by letter; every other character is copied (escaped as above). UTF-8.
std::string MakeSpeechMarkup(std::u16string_view text);

}  // namespace lexmira
