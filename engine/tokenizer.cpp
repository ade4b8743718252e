#include "tokenizer.h"

#include <bitset>
#include <string>

#include "engine/base/text_utils.h"

namespace lexmira {

namespace {

enum CharClass : unsigned char { kNone = 0, kLetter = 1, kDigit = 2, kPunctuation = 4 };

// One byte per UTF-16 code unit, built once: membership is what counts, not order.
class CharClasses {
 public:
  CharClasses() {
    std::u16string letters = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The Cyrillic letters are kept as code page 1251 bytes (а..я, then А..Я, less Ё and ё).
    std::string cyrillic;
    for (int b = 0xE0; b <= 0xFF; ++b) cyrillic.push_back(static_cast<char>(b));
    for (int b = 0xC0; b <= 0xDF; ++b) cyrillic.push_back(static_cast<char>(b));
    letters += Cp1251LettersToWide(cyrillic);
    letters += u"çıöşiğü";
    letters += u"ёЁ";
    for (char16_t c = 0x03B1; c <= 0x03CF; ++c) letters.push_back(c);
    for (char16_t c = 0x0391; c <= 0x03AF; ++c) letters.push_back(c);
    letters += u"ÀÁÂÈÉÊËÌÍÎÏÒÓÔÕÖàáâèéêëìíîïòóôõö";
    letters += u"ñ";
    letters += u"ßÄÖÜäöü";
    letters += u"\u0113";
    letters += u"\u00B2";
    letters += u"àáâãäàèéêëìíîïòóôõöùúûü";
    for (char16_t c : letters) table_[c] |= kLetter;
    for (char16_t c : std::u16string_view(u"0123456789")) table_[c] |= kDigit;
    for (char16_t c : std::u16string_view(u",-+'\"$.!?:;()\\/=%&|@{}[]<>_*#")) {
      table_[c] |= kPunctuation;
    }
  }
  bool Has(char16_t c, CharClass k) const { return (table_[c] & k) != 0; }

 private:
  unsigned char table_[65536] = {};
};

const CharClasses& Classes() {
  static const CharClasses classes;
  return classes;
}

bool InAnyClass(char16_t c) { return Classes().Has(c, CharClass(kLetter | kDigit | kPunctuation)); }

// The five prefixes that open a web address, compared in ASCII upper case.
bool IsAddressPrefix(std::u16string_view candidate) {
  static constexpr std::string_view kPrefixes[] = {"HTTP:", "HTTPS:", "FTP:", "FTP.", "WWW."};
  for (std::string_view prefix : kPrefixes) {
    if (candidate.size() != prefix.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < prefix.size() && same; ++i) {
      char16_t c = candidate[i];
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
      same = c == static_cast<char16_t>(prefix[i]);
    }
    if (same) return true;
  }
  return false;
}

// An address runs up to the first white-space or control character.
bool EndsAddress(char16_t c) {
  return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

}  // namespace

bool IsLetter(char16_t c) { return Classes().Has(c, kLetter); }
bool IsDigit(char16_t c) { return Classes().Has(c, kDigit); }
bool IsPunctuationMark(char16_t c) { return Classes().Has(c, kPunctuation); }

void SkipToToken(std::u16string_view text, int& position) {
  if (position < 1) position = 1;
  const int length = static_cast<int>(text.size());
  while (position <= length && !InAnyClass(text[static_cast<std::size_t>(position - 1)])) {
    ++position;
  }
}

std::u16string ReadToken(std::u16string_view text, int& position) {
  if (position < 1) position = 1;
  const int length = static_cast<int>(text.size());
  const int start = position;
  auto at = [&](int pos) { return text[static_cast<std::size_t>(pos - 1)]; };

  while (position <= length) {
    const char16_t c = at(position++);
    if (IsLetter(c)) continue;
    if ((c == u':' || c == u'.') &&
        IsAddressPrefix(text.substr(static_cast<std::size_t>(start - 1),
                                    static_cast<std::size_t>(position - start)))) {
      while (position <= length && !EndsAddress(at(position))) ++position;
      const char16_t last = at(position - 1);
      if (last == u'!' || last == u')' || last == u'-' || last == u'.' || last == u'>' ||
          last == u'?') {
        --position;
      }
      return std::u16string(text.substr(static_cast<std::size_t>(start - 1),
                                        static_cast<std::size_t>(position - start)));
    }
    --position;
    break;
  }
  if (position == start) {
    while (position <= length && IsDigit(at(position))) ++position;
  }
  if (position == start && position <= length && IsPunctuationMark(at(position))) ++position;
  return std::u16string(
      text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(position - start)));
}

bool IsAllDigits(std::u16string_view text) {
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

}  // namespace lexmira
