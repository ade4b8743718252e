// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The target-language text of a whole collocation, word by word: each word takes the values its
// entry gives it, then the values of its agreement groups from the phrase around it, and is
// built from its dictionary form by the inflexion those values choose. Generation calls this for
// every translated piece.

#include <string>

#include "database/attributes.h"
#include "database/collocation_store.h"

namespace lexmira {

// The collocation's text with every word inflected for the context attribute set; the text
// unchanged when the collocation has no word ids. Words are separated by single spaces; letter
// case follows the word's value of group 214 (769 first letter, 770 every letter upper case).
std::u16string InflectCollocation(const Collocation& c, const AttributeSet& context);

}  // namespace lexmira
