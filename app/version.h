// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The product's name, version and web site as the program shows and stores them.

#include <string_view>

namespace lexmira {

inline constexpr std::u16string_view kProgramName = u"Norvane Lexmira";
inline constexpr std::u16string_view kProgramVersion = u"2.5.0:12";

// Title of the application as a whole (the name other programs look for), distinct from the
// main window's caption.
inline constexpr std::u16string_view kApplicationTitle = u"Lexmira 2";

// The product web site; the news page and the start page are formed from it.
inline constexpr std::u16string_view kWebSite = u"https://www.norvane.example/lexmira/";

}  // namespace lexmira
