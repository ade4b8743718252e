// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/quality/script_words.h"

#include <gtest/gtest.h>

namespace lexmira::quality {
namespace {

TEST(ScriptWordsTest, CountsTheWordsOfTheSourceAlphabet) {
  struct Case {
    const char* line;
    Script script;
    std::int64_t words;
    std::int64_t inScript;
  } cases[] = {
      {"Том живее в Plovdiv.", Script::kLatin, 4, 1},
      {"He lives in Пловдив, 12 km away.", Script::kCyrillic, 6, 1},
      // a word of both alphabets is one word, and counts as written in each
      {"Xерсон и café", Script::kLatin, 3, 2},
      {"Xерсон и café", Script::kCyrillic, 3, 2},
      // numbers and punctuation are no words
      {"42 — 7.5 %", Script::kLatin, 0, 0},
      {"", Script::kCyrillic, 0, 0},
  };
  for (const Case& c : cases) {
    ScriptWordCount count;
    CountScriptWords(c.line, c.script, count);
    EXPECT_EQ(count.words, c.words) << c.line;
    EXPECT_EQ(count.inScript, c.inScript) << c.line;
  }
}

TEST(ScriptWordsTest, AddsUpOverLines) {
  ScriptWordCount count;
  CountScriptWords("one два", Script::kCyrillic, count);
  CountScriptWords("три four", Script::kCyrillic, count);
  EXPECT_EQ(count.words, 4);
  EXPECT_EQ(count.inScript, 2);
}

}  // namespace
}  // namespace lexmira::quality
