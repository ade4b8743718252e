// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The words of a translation still written in the source language's alphabet: Latin words in
// Bulgarian output, Cyrillic words in English output. A word is a run of letters; it counts as
// written in a script when any of its letters is of that script. Numbers and punctuation are no
// words.

#include <cstdint>
#include <string_view>

namespace lexmira::quality {

enum class Script { kLatin, kCyrillic };

struct ScriptWordCount {
  std::int64_t words = 0;
  std::int64_t inScript = 0;
};

// Adds the words of one line of text (UTF-8) to count.
void CountScriptWords(std::string_view line, Script script, ScriptWordCount& count);

}  // namespace lexmira::quality
