// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Bulgarian Cyrillic in Latin letters, by the official Bulgarian system ("Щастливец" →
// "Shtastlivets", "София" → "Sofia"): what an English text shows for a Bulgarian word the
// dictionary does not know, mostly a name. Other characters stay as they are.

#include <string>
#include <string_view>

namespace lexmira {

// Whether the text holds a letter of the Bulgarian alphabet.
bool HasCyrillic(std::u16string_view text);

std::u16string TransliterateBulgarian(std::u16string_view text);

}  // namespace lexmira
