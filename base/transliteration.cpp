// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/transliteration.h"

#include <array>

namespace lexmira {
namespace {

// а … я; ё, ы and э are not Bulgarian letters and stay as written.
constexpr std::array<const char*, 32> kLower = {
    "a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
    "r", "s", "t", "u", "f", "h", "ts", "ch", "sh", "sht", "a", "", "y", "", "yu", "ya"};

constexpr char16_t kLowerA = u'\u0430';
constexpr char16_t kUpperA = u'\u0410';

// The Latin spelling of a letter, or nullptr for a character that is not a Bulgarian letter.
const char* Spelling(char16_t c, bool& upper) {
  upper = c >= kUpperA && c < kUpperA + 32;
  const char16_t lower = upper ? static_cast<char16_t>(c + 32) : c;
  if (lower < kLowerA || lower >= kLowerA + 32) return nullptr;
  if (lower == u'\u044B' || lower == u'\u044D') return nullptr;  // ы, э
  return kLower[static_cast<std::size_t>(lower - kLowerA)];
}

}  // namespace

bool HasCyrillic(std::u16string_view text) {
  bool upper = false;
  for (char16_t c : text) {
    if (Spelling(c, upper) != nullptr) return true;
  }
  return false;
}

std::u16string TransliterateBulgarian(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + 4);
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool upper = false;
    const char* latin = Spelling(text[i], upper);
    if (latin == nullptr) {
      out.push_back(text[i]);
      continue;
    }
    // A capital spells its first letter only as a capital ("Ж" → "Zh"), unless the next
    // letter is a capital too ("ЖЕЛЯЗКО" → "ZHELYAZKO").
    // "ия" at the end of a word is "ia" ("България" → "Bulgaria").
    const bool lowerOrUpperYa = text[i] == u'\u044F' || text[i] == u'\u042F';
    const bool afterI = i > 0 && (text[i - 1] == u'\u0438' || text[i - 1] == u'\u0418');
    bool endUpper = false;
    const bool wordEnd = i + 1 == text.size() || Spelling(text[i + 1], endUpper) == nullptr;
    if (lowerOrUpperYa && afterI && wordEnd) latin = "a";
    bool nextUpper = false;
    const bool wordInCapitals =
        upper && i + 1 < text.size() && Spelling(text[i + 1], nextUpper) != nullptr && nextUpper;
    for (const char* p = latin; *p != '\0'; ++p) {
      const bool capital = upper && (p == latin || wordInCapitals);
      out.push_back(static_cast<char16_t>(capital ? *p - 'a' + 'A' : *p));
    }
  }
  return out;
}

}  // namespace lexmira
