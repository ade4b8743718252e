// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Conversions between the encodings the system meets: UTF-8 at the edges (files, terminals,
// HTTP), UTF-16 inside, and code page 1251 for data-file keys, logs and the interface texts.

#include <string>
#include <string_view>

namespace lexmira {

// Invalid sequences become U+FFFD; *valid (when given) tells whether there were any.
std::u16string Utf8ToWide(std::string_view text, bool* valid = nullptr);

// Unpaired surrogates become U+FFFD.
std::string WideToUtf8(std::u16string_view text);

// The full code page 1251 (the one undefined byte 0x98 maps to U+0098).
std::u16string Cp1251ToWide(std::string_view text);

// Characters outside code page 1251 become the replacement byte.
std::string WideToCp1251(std::u16string_view text, char replacement = '?');

}  // namespace lexmira
