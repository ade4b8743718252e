// SPDX-License-Identifier: GPL-3.0-or-later

#include "unicode_case.h"

namespace lexmira {

// Upper-cases UTF-16 text one unit at a time by arithmetic on code ranges, independent of the
// locale. Each unit maps to exactly one unit, so UpperCase and Capitalize keep the length, and
// surrogates and characters outside the ranges come back unchanged. Single exceptions are tested
// before, or left out of, the range rule that would map them wrongly.
char16_t UpperCaseChar(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
  if (c == 0x00B5) return 0x039C;
  if ((c >= 0x00E0 && c <= 0x00FE && c != 0x00F7)) return static_cast<char16_t>(c - 0x20);
  if (c == 0x00FF) return 0x0178;
  // Latin Extended-A: pairs, upper case first, with the stretches that pair the other way round.
  if (c >= 0x0100 && c <= 0x017F) {
    if (c == 0x0131) return u'I';
    if (c == 0x017F) return u'S';
    // In these stretches the capital is the odd code: 0x013A goes to 0x0139, while elsewhere
    // 0x0101 goes to 0x0100.
    const bool oddPairs = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
    // Without this, 0x0149 would count as the partner of 0x0148.
    if (c == 0x0138 || c == 0x0149) return c;
    if (oddPairs) return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
    return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
  }
  // Greek.
  if (c >= 0x03B1 && c <= 0x03C9 && c != 0x03C2) return static_cast<char16_t>(c - 0x20);
  // Subtracting 0x20 would give 0x03A2; the final sigma shares its capital with 0x03C3.
  if (c == 0x03C2) return 0x03A3;
  if (c == 0x03AC) return 0x0386;
  if (c >= 0x03AD && c <= 0x03AF) return static_cast<char16_t>(c - 0x25);
  if (c == 0x03CC) return 0x038C;
  if (c == 0x03CD || c == 0x03CE) return static_cast<char16_t>(c - 0x3F);
  // Cyrillic.
  if (c >= 0x0430 && c <= 0x044F) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x0450 && c <= 0x045F) return static_cast<char16_t>(c - 0x50);
  if ((c >= 0x0460 && c <= 0x0481) || (c >= 0x048A && c <= 0x04BF) || (c >= 0x04D0 && c <= 0x052F)) {
    return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
  }
  if (c >= 0x04C1 && c <= 0x04CE) return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
  // This letter's capital stands before the pairs above, not next to it.
  if (c == 0x04CF) return 0x04C0;
  return c;
}

std::u16string UpperCase(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = UpperCaseChar(c);
  return out;
}

std::u16string Capitalize(std::u16string_view text) {
  std::u16string out(text);
  if (!out.empty()) out[0] = UpperCaseChar(out[0]);
  return out;
}

}  // namespace lexmira
