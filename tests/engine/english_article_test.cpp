// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/english_article.h"

#include <gtest/gtest.h>

#include "base/encoding.h"

namespace lexmira {
namespace {

TEST(EnglishArticleTest, AnBeforeAVowelSound) {
  const struct {
    const char* before;
    const char* after;
  } kCases[] = {
      {"I ate a apple.", "I ate an apple."},
      {"A old man and a egg", "An old man and an egg"},
      {"a hour, a honest man", "an hour, an honest man"},
      {"a university, a one, a euro", "a university, a one, a euro"},
      {"a umbrella", "an umbrella"},
      {"a cat", "a cat"},
      {"an apple", "an apple"},                      // already right
      {"Anna ate a", "Anna ate a"},                  // "a" at the end, "Anna" no article
      {"la apple, a  apple", "la apple, a  apple"},  // only the whole word, one space
  };
  for (const auto& c : kCases) {
    std::u16string text = Utf8ToWide(c.before);
    FixIndefiniteArticles(text);
    EXPECT_EQ(WideToUtf8(text), c.after) << c.before;
  }
}

}  // namespace
}  // namespace lexmira
