// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The system's Unicode upper-casing: whole-string case conversion as the platform's wide
// upper-case routine does it, for the scripts the translator meets (Latin, Greek, Cyrillic).
// Letters without a single-unit upper case (ß, ŉ) stay as they are.

#include <string>
#include <string_view>

namespace lexmira {

char16_t UpperCaseChar(char16_t c);
std::u16string UpperCase(std::u16string_view text);
// The text with its first character upper-cased.
std::u16string Capitalize(std::u16string_view text);

}  // namespace lexmira
