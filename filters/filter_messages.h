// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The filter host's messages to the user. They are fixed texts and composite ones are built by
// concatenation; only the one shown at start-up exists in both interface languages.

#include <string>
#include <string_view>

namespace lexmira {

// The binding's path when binding was asked for with no filter selected.
inline constexpr std::u16string_view kNoFilterPath = u"No Filter.";

// The brackets stay empty: these two carry no filter name.
inline constexpr std::u16string_view kFilterStartError =
    u"Възникна грешка при стартиране на филтър [].";
inline constexpr std::u16string_view kFilterCloseError =
    u"Възникна грешка при затваряне на филтър [].";

// "No filters are found!" in the English interface, the Bulgarian text otherwise.
std::u16string NoFiltersMessage();

// The selected filter could not be loaded or lacks an entry point.
std::u16string FilterLoadErrorMessage(std::u16string_view path);

// A pass ended because the filter's units stopped advancing through the document.
std::u16string FilterStalledMessage();

// The filter's option editor said false.
std::u16string FilterOptionsErrorMessage(std::u16string_view path);

}  // namespace lexmira
