// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/quality/script_words.h"

#include "base/encoding.h"

namespace lexmira::quality {
namespace {

bool IsLatin(char16_t c) {
  // The excluded 0x00D7 and 0x00F7 are the multiplication and division signs, which sit among the
  // accented letters.
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
         (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7);
}

bool IsCyrillic(char16_t c) { return c >= 0x0400 && c <= 0x04FF; }

}  // namespace

void CountScriptWords(std::string_view line, Script script, ScriptWordCount& count) {
  const std::u16string text = Utf8ToWide(line);
  bool inWord = false;
  bool ofScript = false;
  // Does nothing outside a word, so a run of several separators closes a word only once.
  auto endWord = [&] {
    if (!inWord) return;
    ++count.words;
    if (ofScript) ++count.inScript;
    inWord = false;
    ofScript = false;
  };
  for (char16_t c : text) {
    const bool latin = IsLatin(c);
    const bool cyrillic = IsCyrillic(c);
    if (!latin && !cyrillic) {
      endWord();
      continue;
    }
    inWord = true;
    // One letter is enough, so a word mixing both alphabets counts as in script whichever script
    // is asked for.
    if (script == Script::kLatin ? latin : cyrillic) ofScript = true;
  }
  // Closes a word that runs up to the end of the line, with no separator after it.
  endWord();
}

}  // namespace lexmira::quality
