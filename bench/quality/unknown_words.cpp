// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/quality/unknown_words.h"

#include <algorithm>

#include "database/word_store.h"
#include "base/encoding.h"
#include "engine/tokenizer.h"
#include "engine/word_entry.h"
#include "engine/word_meanings.h"

namespace lexmira::quality {

void UnknownWordCount::Merge(const UnknownWordCount& other) {
  words += other.words;
  unknown += other.unknown;
  splitCompounds += other.splitCompounds;
  for (const auto& [word, n] : other.occurrences) occurrences[word] += n;
}

void CountUnknownWords(std::string_view line, UnknownWordCount& count) {
  const std::u16string text = Utf8ToWide(line);
  // Positions count from 1, so the last character is at text.size() and the loop condition
  // includes it.
  int position = 1;
  while (position <= static_cast<int>(text.size())) {
    SkipToToken(text, position);
    const std::u16string token = ReadToken(text, position);
    // This has to precede the letter test, since all_of holds for an empty token, which would then
    // count as a word.
    if (token.empty()) break;
    if (!std::all_of(token.begin(), token.end(), IsLetter)) continue;
    ++count.words;
    if (!GetWordMeanings(token).Meanings.empty()) continue;
    ++count.unknown;
    // The lookup above uses the token as written; only the tally is folded, so "Foo" and "foo"
    // share one entry.
    ++count.occurrences[WideToUtf8(LowerCaseWord(token))];
    // The same split the translation window tries for a word without readings.
    std::u16string rest = token;
    WordEntryArr first;
    // A successful split shows as a change to rest, hence the copy: token stays intact for the
    // comparison.
    SplitCompound(rest, first);
    if (rest != token) ++count.splitCompounds;
  }
}

}  // namespace lexmira::quality
