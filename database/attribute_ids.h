// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Attribute groups and values with a fixed use in the engine. Every data set must agree with
// these numbers; the data compiler refuses one that does not.

#include <cstdint>

namespace lexmira {

inline constexpr std::int32_t kAttributeSetBits = 1024;  // values must stay below this

// Groups.
inline constexpr std::int32_t kCategoryGroup = 1;      // parts of speech and phrase categories
inline constexpr std::int32_t kLetterCaseGroup = 214;  // letter case of a word
// Groups carried from a source word to its translation for the inflecting kinds.
inline constexpr std::int32_t kCarriedGroups[] = {3, 164, 4};

// Values of the letter-case group.
inline constexpr std::int32_t kCapitalFirst = 769;
inline constexpr std::int32_t kAllCapitals = 770;

// Categories (values of group 1) the engine creates itself.
inline constexpr std::int32_t kNumberCategory = 303;        // a number token
inline constexpr std::int32_t kUnknownWordCategory = 531;   // a word the dictionary lacks
inline constexpr std::int32_t kCompoundPartCategory = 768;  // half of a split compound
// The category of proper names in the data sets that have one.
inline constexpr std::int32_t kNameCategory = 257;

// Values the engine sets by number.
inline constexpr std::int32_t kPluralValue = 12;       // numbers other than "1"
inline constexpr std::int32_t kSmallNumberValue = 383;  // numbers below 32

// Values that the dictionary card abbreviates, each in its place in the category group where it
// is a part of speech.
inline constexpr std::int32_t kFixedCategories[] = {1, 2, 3, 4, 5, kNumberCategory,
                                                     kUnknownWordCategory, kCompoundPartCategory};

}  // namespace lexmira
