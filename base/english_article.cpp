// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/english_article.h"

#include <array>
#include <string_view>

namespace lexmira {
namespace {

bool IsLatinLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool StartsWith(std::u16string_view word, std::u16string_view prefix) {
  if (word.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(word[i]) != prefix[i]) return false;
  }
  return true;
}

// Spelling, not sound, decides; the exceptions are the common ones: a silent "h" ("hour",
// "honest", "honour", "heir"), a "u" or "eu" said "you" ("university", "use", "euro"), and "one"
// said with a "w".
bool OpensWithVowelSound(std::u16string_view word) {
  if (word.empty()) return false;
  constexpr std::array<std::u16string_view, 5> kSilentH = {u"hour", u"honest", u"honour", u"honor",
                                                           u"heir"};
  for (std::u16string_view h : kSilentH) {
    if (StartsWith(word, h)) return true;
  }
  constexpr std::array<std::u16string_view, 8> kConsonantSound = {u"uni", u"use", u"usu",  u"uti",
                                                                  u"eu",  u"one", u"once", u"ewe"};
  for (std::u16string_view c : kConsonantSound) {
    if (StartsWith(word, c)) return false;
  }
  const char16_t first = Lower(word[0]);
  return first == u'a' || first == u'e' || first == u'i' || first == u'o' || first == u'u';
}

}  // namespace

void FixIndefiniteArticles(std::u16string& text) {
  // Built anew rather than inserted into, so that a long text costs its length once.
  std::u16string out;
  bool changed = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    bool vowel = false;
    if ((c == u'a' || c == u'A') && i + 2 < text.size() && text[i + 1] == u' ' &&
        !(i > 0 && IsLatinLetter(text[i - 1])) &&
        !(i + 1 < text.size() && IsLatinLetter(text[i + 1]))) {
      std::size_t end = i + 2;
      while (end < text.size() && IsLatinLetter(text[end])) ++end;
      vowel = OpensWithVowelSound(std::u16string_view(text).substr(i + 2, end - i - 2));
    }
    if (vowel && !changed) {
      out.reserve(text.size() + 16);
      out.assign(text, 0, i);
      changed = true;
    }
    if (changed) {
      out.push_back(c);
      if (vowel) out.push_back(u'n');
    }
  }
  if (changed) text = std::move(out);
}

}  // namespace lexmira
