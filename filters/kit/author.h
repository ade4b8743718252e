// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Who answers for the filters we deliver, as WFPGetInfo reports it.

#include <string_view>

namespace lexmira::filter_kit {

inline constexpr std::u16string_view kFilterAuthor = u"The Lexmira developers";
inline constexpr std::u16string_view kFilterEMail = u"lexmira@example.org";

}  // namespace lexmira::filter_kit
