// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A token's readings and the engine's token windows.

#include <cstdint>
#include <string>
#include <vector>

#include "database/attributes.h"

namespace lexmira {

// One reading of a token.
struct WordEntry {
  std::int32_t Id = -1;        // dictionary entry (word store); -1 when not from the dictionary
  std::u16string Lemma;        // the base form found; the token itself for synthetic readings
  std::int32_t Category = 0;   // part of speech as an attribute value
  std::int32_t WordClass = 0;  // inflexion class of the entry; 0 for synthetic readings
  WordArray Attributes;        // sorted, the category included
};

// One token in a window.
struct WordEntryArr {
  std::u16string Word;
  std::u16string Marker;  // the segment marker the token came with, or empty
  std::vector<WordEntry> Meanings;
  // The lexical cache's number for the word and its readings, given when the token enters a
  // window (KeyReadings); 0 when it has none. Whoever changes Word or Meanings afterwards sets
  // it back to 0.
  std::uint64_t ReadingsKey = 0;
  // The token opens a sentence (the text's first, or the first after a full stop, a question or
  // an exclamation mark): its capital says nothing of a name.
  bool OpensSentence = false;
};

using SourcePhrase = std::vector<WordEntryArr>;

}  // namespace lexmira
