// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The source words the dictionary cannot read. Text is cut by the engine's own tokenizer, so the
// words counted are the tokens the translator looks up; a word is a token made of letters only
// (numbers, punctuation and web addresses are not words). A word is unknown when the meaning
// lookup finds no reading for it as written. The engine may still read an unknown word as a
// compound of two dictionary words; those are counted apart, because such a split is a guess
// and says nothing about the word itself being in the dictionary.
//
// Needs a loaded database (LoadTranslator).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace lexmira::quality {

struct UnknownWordCount {
  std::int64_t words = 0;
  std::int64_t unknown = 0;
  std::int64_t splitCompounds = 0;  // unknown words the engine splits into two known ones
  // Every unknown word in lower case (UTF-8), with its number of occurrences.
  std::map<std::string, std::int64_t> occurrences;

  void Merge(const UnknownWordCount& other);
};

// Adds the words of one line of text (UTF-8) to count.
void CountUnknownWords(std::string_view line, UnknownWordCount& count);

}  // namespace lexmira::quality
