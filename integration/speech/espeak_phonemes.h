// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The speech mark-up in espeak-ng's own terms. Its pronunciation symbols are those of the
// American English phone set; espeak-ng takes phonemes of its English voice between "[[" and
// "]]" when phoneme input is on. One table maps each symbol to its espeak-ng phoneme.

#include <string>
#include <string_view>

namespace lexmira {

// The English voice's phoneme for a symbol ("sh" gives "S", "1" the primary stress mark);
// empty when the symbol is not one of the phone set.
std::string_view EspeakPhoneme(std::string_view symbol);

// The mark-up as espeak-ng input with phoneme input and SSML on: each run of elements becomes
// one [[…]] group, the word-gap element a space between its words, a stress symbol a stress mark
// before the vowel it follows. The text between runs is kept, with a zero-width space put into
// every "[[" of it so that nothing the user wrote is taken for phonemes. Throws Error on an
// element that is not well formed or a symbol that is not in the table.
std::string MarkupToEspeakInput(std::string_view markup);

}  // namespace lexmira
