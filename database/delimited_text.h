// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The delimited-text rules by which collocation entries are split into fields ("|") and integer
// lists into items (";"). They are the rules of the tool that first wrote the entries, so they
// keep its quirks: an unquoted field also ends at any character with a code from 1 to 32, which
// makes a space inside an unquoted field split it in two, and a separator that is the very last
// character adds an empty last field. The data compiler quotes fields so that what it writes
// reads back as written.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/attributes.h"

namespace lexmira {

// Fields of text separated by separator:
//  1. characters with codes 1 to 32 before a field are skipped;
//  2. a field that begins with '"' extends to the matching closing mark, two marks in a row
//     inside it standing for one (an unclosed quote runs to the end of the text);
//  3. any other field extends up to the next separator or character with a code from 1 to 32;
//  4. after a field, characters with codes 1 to 32 are skipped; a separator is then skipped
//     together with the blanks after it, and a separator that ends the text adds an empty field.
std::vector<std::string> SplitDelimited(std::string_view text, char separator);

// An integer list: text split by the rules above with ';', each item a decimal integer (an
// optional sign, then digits, within 32 bits). Empty text is an empty list. Throws Error for an
// item that is not an integer, an empty item included ("12;" is not a list).
WordArray ParseIntegerList(std::string_view text);

// The inverse for the writer: text quoted when the rules would not give it back as it is.
std::string QuoteDelimited(std::string_view text, char separator);

}  // namespace lexmira
