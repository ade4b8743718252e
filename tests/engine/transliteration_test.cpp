// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/transliteration.h"

#include <gtest/gtest.h>

#include "base/encoding.h"

namespace lexmira {
namespace {

TEST(TransliterationTest, SpellsBulgarianInLatinLetters) {
  const struct {
    const char* bulgarian;
    const char* latin;
  } kCases[] = {
      {"Брайън", "Brayan"},
      {"Щастливец", "Shtastlivets"},
      {"Жечо", "Zhecho"},         // a capital spells only its first letter as one
      {"ЖЕЛЯЗКО", "ZHELYAZKO"},   // unless the word is in capitals
      {"България", "Balgaria"},   // "ия" at the end of a word is "ia"
      {"Ия-2", "Ia-2"},
      {"Любовия край", "Lyubovia kray"},
      {"юг", "yug"},
      {"Ёж и Paris", "Ёzh i Paris"},  // ё is no Bulgarian letter; Latin stays
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(WideToUtf8(TransliterateBulgarian(Utf8ToWide(c.bulgarian))), c.latin) << c.bulgarian;
  }
  EXPECT_TRUE(HasCyrillic(u"Paris-Жеч"));
  EXPECT_FALSE(HasCyrillic(u"Paris 2024"));
}

}  // namespace
}  // namespace lexmira
