// SPDX-License-Identifier: GPL-3.0-or-later

#include "tokenizer.h"

#include <array>
#include <string>

#include "base/text_utils.h"

namespace lexmira {

namespace {

enum CharClass : unsigned char {
  kNone = 0,
  kLetter = 1,
  kDigit = 2,
  kPunctuation = 4,  // the marks the dictionary and the rules know by name
  kSeparator = 8,    // white space, line breaks, controls and invisible format characters
};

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
    // The letters of the other alphabets a text may quote (Latin with diacritics, Cyrillic of the
    // neighbouring languages, Greek, Armenian, Hebrew, Arabic, the Indic scripts, Georgian, the
    // Far East) make words too, so that a foreign word stays whole.
    constexpr std::array<std::pair<char16_t, char16_t>, 11> kOtherLetters = {{
        {0x00C0, 0x024F},
        {0x0250, 0x036F},
        {0x0370, 0x03FF},
        {0x0400, 0x052F},
        {0x0531, 0x06FF},
        {0x0900, 0x0DFF},
        {0x10A0, 0x10FF},
        {0x1E00, 0x1FFF},
        {0x3040, 0x9FFF},
        {0xAC00, 0xD7AF},
        {0xF900, 0xFAFF},
    }};
    for (const auto& [first, last] : kOtherLetters) {
      for (char32_t c = first; c <= last; ++c) table_[c] |= kLetter;
    }
    for (char16_t c : std::u16string_view(u"\u00D7\u00F7\u037E\u0387")) table_[c] &= ~kLetter;
    for (char16_t c : std::u16string_view(u"0123456789")) table_[c] |= kDigit;
    for (char16_t c : std::u16string_view(u",-+'\"$.!?:;()\\/=%&|@{}[]<>_*#")) {
      table_[c] |= kPunctuation;
    }
    for (char32_t c = 0; c <= 0x20; ++c) table_[c] = kSeparator;
    for (char32_t c = 0x7F; c <= 0xA0; ++c) table_[c] = kSeparator;
    constexpr std::array<std::pair<char16_t, char16_t>, 7> kSeparators = {{
        {0x00AD, 0x00AD},
        {0x1680, 0x1680},
        {0x2000, 0x200F},
        {0x2028, 0x202F},
        {0x205F, 0x206F},
        {0x3000, 0x3000},
        {0xFEFF, 0xFEFF},
    }};
    for (const auto& [first, last] : kSeparators) {
      for (char32_t c = first; c <= last; ++c) table_[c] = kSeparator;
    }
    // The tags the tokenizer puts on quotation marks never come from the text itself.
    table_[kOpeningTag] = table_[kClosingTag] = table_[kJoiningTag] = kSeparator;
  }
  bool Has(char16_t c, CharClass k) const { return (table_[c] & k) != 0; }

 private:
  unsigned char table_[65536] = {};
};

const CharClasses& Classes() {
  static const CharClasses classes;
  return classes;
}

bool IsSeparator(char16_t c) { return Classes().Has(c, kSeparator); }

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

bool IsAsciiAlnum(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool IsCurrencySign(char16_t c) {
  return c == u'$' || c == u'\u20AC' || c == u'\u00A3' || c == u'\u00A5';
}

bool IsGroupSpace(char16_t c) { return c == u' ' || c == u'\u00A0' || c == u'\u202F'; }

bool IsCyrillicLower(char16_t c) { return c >= u'\u0430' && c <= u'\u045F'; }

// Names of files and machines end in one of these; "word.word" is otherwise two words and a
// full stop with its space missing.
bool IsKnownSuffix(std::u16string_view s) {
  static constexpr std::u16string_view kSuffixes[] = {
      u"com", u"org",  u"net", u"bg",   u"eu",  u"io",  u"de",  u"uk",   u"gov", u"edu", u"info",
      u"txt", u"pdf",  u"doc", u"docx", u"odt", u"srt", u"sub", u"html", u"htm", u"cpp", u"py",
      u"js",  u"json", u"xml", u"csv",  u"zip", u"exe", u"png", u"jpg",  u"md",  u"sh"};
  for (std::u16string_view k : kSuffixes) {
    if (s == k) return true;
  }
  return false;
}

// Text a reader copies as it is and no dictionary holds: an e-mail address, a name from program
// code ("std::vector", "file_name"), a file or machine name ("notes.txt", "example.com"). Returns
// the end (0-based, exclusive) of such a token starting at `start`, or `start` when there is none.
std::size_t CompactTokenEnd(std::u16string_view text, std::size_t start) {
  constexpr std::size_t kLongest = 256;
  std::size_t end = start;
  while (end < text.size() && end - start < kLongest && !IsSeparator(text[end])) ++end;
  // A sentence's marks after the token are not part of it.
  while (end > start) {
    const char16_t c = text[end - 1];
    if (c == u'.' || c == u',' || c == u';' || c == u':' || c == u'!' || c == u'?' || c == u')' ||
        c == u'"' || c == u'\'' || c == u']' || !(IsAsciiAlnum(c) || c == u'_' || c >= 0x80)) {
      --end;
    } else {
      break;
    }
  }
  const std::u16string_view run = text.substr(start, end - start);
  bool code = false;
  bool plain = true;  // only ASCII letters, digits and . _ : @ + - %
  for (std::size_t i = 0; i < run.size(); ++i) {
    const char16_t c = run[i];
    if (!(IsAsciiAlnum(c) || c == u'.' || c == u'_' || c == u':' || c == u'@' || c == u'+' ||
          c == u'-' || c == u'%')) {
      plain = false;
      break;
    }
    if (c == u'_' && i > 0 && i + 1 < run.size() && IsAsciiAlnum(run[i - 1]) &&
        IsAsciiAlnum(run[i + 1])) {
      code = true;
    }
    if (c == u':' && i + 2 < run.size() && run[i + 1] == u':' && i > 0 &&
        IsAsciiAlnum(run[i - 1]) && IsAsciiAlnum(run[i + 2])) {
      code = true;
    }
  }
  if (!plain || run.empty()) return start;
  const std::size_t at = run.find(u'@');
  if (at != std::u16string_view::npos && at > 0) {
    const std::size_t dot = run.find(u'.', at);
    if (dot != std::u16string_view::npos && dot > at + 1 && dot + 1 < run.size() &&
        run.find(u'@', at + 1) == std::u16string_view::npos) {
      return end;
    }
  }
  if (code) return end;
  const std::size_t lastDot = run.rfind(u'.');
  if (lastDot != std::u16string_view::npos && lastDot > 0 && IsAsciiAlnum(run[lastDot - 1]) &&
      IsKnownSuffix(run.substr(lastDot + 1)) && run.find(u':') == std::u16string_view::npos &&
      run.find(u'@') == std::u16string_view::npos) {
    return end;
  }
  return start;
}

bool OpensBefore(char16_t c);

// A file path ("/tmp/notes.txt", "~/Documents", "./run.sh", "C:\\Users\\ana"): the end of such a
// token starting at `start`, or `start` when there is none.
std::size_t PathTokenEnd(std::u16string_view text, std::size_t start) {
  constexpr std::size_t kLongest = 256;
  const std::u16string_view rest = text.substr(start);
  const bool drive = rest.size() > 3 && IsAsciiAlnum(rest[0]) && rest[1] == u':' && rest[2] == u'\\';
  if (!(rest.starts_with(u"/") || rest.starts_with(u"~/") || rest.starts_with(u"./") ||
        rest.starts_with(u"../") || drive)) {
    return start;
  }
  // "and/or": a slash against the word before it is a mark between two words.
  if (start > 0 && !OpensBefore(text[start - 1]) && text[start - 1] != u'"' &&
      text[start - 1] != u'\u201E' && text[start - 1] != u'\u00AB') {
    return start;
  }
  std::size_t end = start;
  while (end < text.size() && end - start < kLongest && !IsSeparator(text[end])) ++end;
  while (end > start) {
    const char16_t c = text[end - 1];
    if (c == u'.' || c == u',' || c == u';' || c == u':' || c == u'!' || c == u'?' || c == u')' ||
        c == u'"' || c == u'\'') {
      --end;
    } else {
      break;
    }
  }
  // A path has a letter or digit, and a slash after its first character: "/" alone, "/." or
  // "./" is a mark.
  const std::u16string_view run = text.substr(start, end - start);
  bool alnum = false;
  for (char16_t c : run) alnum = alnum || IsAsciiAlnum(c);
  const bool inner = run.find_first_of(u"/\\", 1) != std::u16string_view::npos;
  if (!alnum || run.size() < 2 || (!inner && !run.starts_with(u"/"))) return start;
  return end;
}

// The end (0-based, exclusive) of a number starting at `start`, or `start` when none starts there.
std::size_t NumberEnd(std::u16string_view text, std::size_t start) {
  const auto digit = [&](std::size_t i) { return i < text.size() && IsDigit(text[i]); };
  std::size_t i = start;
  // A plus sign written against its digits belongs to them ("+359", "+5").
  if (i < text.size() && text[i] == u'+' && digit(i + 1) && (i == 0 || IsSeparator(text[i - 1]))) ++i;
  if (i < text.size() && IsCurrencySign(text[i]) && digit(i + 1)) ++i;
  if (!digit(i)) return start;
  const std::size_t first = i;
  while (digit(i)) ++i;
  // Thousands set apart by spaces: groups of exactly three digits after a first of one to three.
  if (i - first <= 3) {
    while (i < text.size() && IsGroupSpace(text[i]) && digit(i + 1) && digit(i + 2) &&
           digit(i + 3) && !digit(i + 4)) {
      // "2 100-page books" and "5 100km" are a number and another.
      if (i + 4 < text.size() && (text[i + 4] == u'-' || IsLetter(text[i + 4]))) break;
      i += 4;
    }
  }
  // Inner separators: a decimal point or comma, a time's or a date's separators, a range.
  while (i + 1 < text.size() &&
         (text[i] == u'.' || text[i] == u',' || text[i] == u':' || text[i] == u'/' ||
          text[i] == u'-') &&
         digit(i + 1)) {
    ++i;
    while (digit(i)) ++i;
  }
  if (i < text.size() && (text[i] == u'%' || text[i] == u'\u2030' || IsCurrencySign(text[i]))) {
    ++i;
  } else if (i < text.size()) {
    // Ordinals: "1st", "22nd", "3rd", "4th"; "1-ви", "2-ри", "8-ми"; decades.
    const std::u16string_view rest = text.substr(i);
    auto endsWord = [&](std::size_t at) { return at >= text.size() || !IsLetter(text[at]); };
    if ((rest.starts_with(u"st") || rest.starts_with(u"nd") || rest.starts_with(u"rd") ||
         rest.starts_with(u"th")) &&
        endsWord(i + 2)) {
      i += 2;
    } else if (rest[0] == u's' && text[i - 1] == u'0' && (i - first == 2 || i - first == 4) &&
               endsWord(i + 1)) {
      ++i;  // a decade: "the 1980s", "the 70s"
    } else if (rest[0] == u'-') {
      std::size_t k = i + 1;
      while (k < text.size() && k - i <= 3 && IsCyrillicLower(text[k])) ++k;
      if (k > i + 1 && k - i <= 4 && endsWord(k)) i = k;
    }
  }
  return i;
}

bool OpensBefore(char16_t c) {
  return IsSeparator(c) || c == u'(' || c == u'[' || c == u'{' || c == u'\u2014' ||
         c == u'\u2013' || c == u'-' || c == u'/';
}

}  // namespace

bool IsLetter(char16_t c) { return Classes().Has(c, kLetter); }
bool IsDigit(char16_t c) { return Classes().Has(c, kDigit); }
bool IsPunctuationMark(char16_t c) { return Classes().Has(c, kPunctuation); }

void SkipToToken(std::u16string_view text, int& position) {
  if (position < 1) position = 1;
  const int length = static_cast<int>(text.size());
  while (position <= length && IsSeparator(text[static_cast<std::size_t>(position - 1)])) {
    ++position;
  }
}

std::u16string ReadToken(std::u16string_view text, int& position) {
  if (position < 1) position = 1;
  const int length = static_cast<int>(text.size());
  const int start = position;
  auto at = [&](int pos) { return text[static_cast<std::size_t>(pos - 1)]; };
  auto token = [&]() {
    return std::u16string(text.substr(static_cast<std::size_t>(start - 1),
                                      static_cast<std::size_t>(position - start)));
  };
  if (start > length) return {};

  if (const std::size_t end = PathTokenEnd(text, static_cast<std::size_t>(start - 1));
      end > static_cast<std::size_t>(start - 1)) {
    position = static_cast<int>(end) + 1;
    return token();
  }
  if (IsAsciiAlnum(at(start))) {
    const std::size_t end = CompactTokenEnd(text, static_cast<std::size_t>(start - 1));
    if (end > static_cast<std::size_t>(start - 1)) {
      position = static_cast<int>(end) + 1;
      return token();
    }
  }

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
      return token();
    }
    --position;
    break;
  }
  if (position == start) {
    position = static_cast<int>(NumberEnd(text, static_cast<std::size_t>(start - 1))) + 1;
  }
  if (position == start && !IsSeparator(at(position))) {
    // Any other character is a token of its own; a character outside the basic plane is two
    // code units that stay together.
    ++position;
    if (at(start) >= 0xD800 && at(start) <= 0xDBFF && position <= length &&
        at(position) >= 0xDC00 && at(position) <= 0xDFFF) {
      ++position;
    }
  }
  return token();
}

bool IsAllDigits(std::u16string_view text) {
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

bool IsNumberToken(std::u16string_view token) {
  return !token.empty() && NumberEnd(token, 0) == token.size();
}

NumberCount CountOfNumber(std::u16string_view token) {
  NumberCount count;
  std::size_t i = 0;
  if (i < token.size() && token[i] == u'+') ++i;
  if (i < token.size() && IsCurrencySign(token[i])) ++i;
  bool fraction = false;
  bool stopped = false;
  for (; i < token.size() && !stopped; ++i) {
    const char16_t c = token[i];
    if (IsDigit(c)) {
      if (count.whole < 1000000000LL) count.whole = count.whole * 10 + (c - u'0');
      continue;
    }
    // A separator followed by exactly three digits groups thousands; any other ends the whole
    // part.
    const bool grouping = (c == u',' || c == u'.' || IsGroupSpace(c)) && i + 3 < token.size() &&
                          IsDigit(token[i + 1]) && IsDigit(token[i + 2]) && IsDigit(token[i + 3]) &&
                          (i + 4 == token.size() || !IsDigit(token[i + 4]));
    if (grouping) continue;
    fraction = c == u',' || c == u'.';
    stopped = true;
  }
  count.one = count.whole == 1 && !fraction;
  return count;
}

std::u16string TagQuotation(std::u16string_view text, std::size_t start, std::u16string token) {
  if (token.size() != 1) return token;
  const char16_t c = token[0];
  if ((c == u'\'' || c == u'\u2019') && start > 0 && start + 1 < text.size() &&
      IsLetter(text[start - 1]) && IsLetter(text[start + 1])) {
    token.insert(token.begin(), kJoiningTag);
    return token;
  }
  const bool quotation = c == u'"' || c == u'\u201E' || c == u'\u201C' || c == u'\u201D' ||
                         c == u'\u00AB' || c == u'\u00BB' || c == u'\u2039' || c == u'\u203A' ||
                         c == u'\u201F';
  if (!quotation) return token;
  const bool afterSpace = start == 0 || OpensBefore(text[start - 1]);
  const bool beforeSpace = start + 1 >= text.size() || IsSeparator(text[start + 1]);
  token.insert(token.begin(), afterSpace && !beforeSpace ? kOpeningTag : kClosingTag);
  return token;
}

std::u16string_view AnalysisForm(std::u16string_view token) {
  if (token.empty()) return token;
  std::u16string_view mark = token;
  if (mark[0] == kOpeningTag || mark[0] == kClosingTag || mark[0] == kJoiningTag) {
    mark.remove_prefix(1);
  }
  if (mark.size() != 1) return mark;
  switch (mark[0]) {
    case u'\u201E':
    case u'\u201C':
    case u'\u201D':
    case u'\u201F':
    case u'\u00AB':
    case u'\u00BB':
    case u'\u2039':
    case u'\u203A':
      return u"\"";
    case u'\u2018':
    case u'\u2019':
    case u'\u201A':
    case u'\u201B':
      return u"'";
    case u'\u2010':
    case u'\u2011':
    case u'\u2012':
    case u'\u2013':
    case u'\u2014':
    case u'\u2015':
    case u'\u2212':
      return u"-";
    default:
      return mark;
  }
}

}  // namespace lexmira
