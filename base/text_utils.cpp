// SPDX-License-Identifier: GPL-3.0-or-later

#include "text_utils.h"

namespace lexmira {

// Searches, cuts, replaces and converts strings, each time returning a new value and keeping no
// state. The 1-based positions callers use are shifted to the library's 0-based ones inside
// WideCopy and WidePos. Malformed numbers are not reported: HexPairsToBytes reads a bad digit as
// 0, and ParseInt stops at it. HexPairsToBytes runs its input through UpperAnsi first, which is
// why HexDigitValue knows only capital letters.
std::u16string WideCopy(std::u16string_view text, int start, int count) {
  if (start < 1) start = 1;
  const auto size = static_cast<long long>(text.size());
  if (count <= 0 || start > size) return {};
  // At least 1 here, since start lies within the text. With 5 characters and start 4 it is 5 - 3 =
  // 2, so a count of 10 is cut to 2.
  const long long available = size - (start - 1);
  const long long n = count < available ? count : available;
  return std::u16string(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n)));
}

int WidePos(std::u16string_view needle, std::u16string_view text) {
  if (needle.empty()) return 1;
  const auto at = text.find(needle);
  return at == std::u16string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::u16string WideReplaceAll(std::u16string_view text, std::u16string_view old,
                              std::u16string_view replacement) {
  // An empty old would match at every index without moving i, and the loop below would not end.
  if (old.empty()) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // Near the end compare sees a shorter tail, which cannot equal old. The output is not scanned
    // again: replacing "aa" by "a" in "aaa" gives "aa".
    if (text.compare(i, old.size(), old) == 0) {
      out.append(replacement);
      i += old.size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

std::u16string Cp1251LettersToWide(std::string_view text) {
  std::u16string out(text.size(), u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    out[i] = b >= 0xC0 ? static_cast<char16_t>(0x0410 + (b - 0xC0)) : static_cast<char16_t>(b);
  }
  return out;
}

std::u16string WideTrim(std::u16string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && text[first] <= u' ') ++first;
  while (last > first && text[last - 1] <= u' ') --last;
  return std::u16string(text.substr(first, last - first));
}

std::string HexWord(std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(4, '0');
  // Filled from the last digit backwards, because the lowest four bits are taken first.
  for (int i = 3; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    value = static_cast<std::uint16_t>(value >> 4);
  }
  return out;
}

std::string HexLong(std::uint32_t value) {
  return HexWord(static_cast<std::uint16_t>(value >> 16)) +
         HexWord(static_cast<std::uint16_t>(value & 0xFFFF));
}

std::string UpperAnsi(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 0x61 && b <= 0x7A) || (b >= 0xA0 && b <= 0xBF) || b >= 0xE0) {
      c = static_cast<char>(b - 0x20);
    }
  }
  return out;
}

namespace {
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}
}  // namespace

std::string HexPairsToBytes(std::string_view text) {
  const std::string upper = UpperAnsi(text);
  std::string out;
  out.reserve(upper.size() / 2);
  // Needs a whole pair, so "4A6" yields the one byte 4 * 16 + 10 = 0x4A.
  for (std::size_t i = 0; i + 1 < upper.size(); i += 2) {
    out.push_back(static_cast<char>(HexDigitValue(upper[i]) * 16 + HexDigitValue(upper[i + 1])));
  }
  return out;
}

std::string ReplaceAllAnsi(std::string_view text, std::string_view old,
                           std::string_view replacement) {
  // Guards against the same endless loop as in WideReplaceAll.
  if (old.empty()) return std::string(text);
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, old.size(), old) == 0) {
      out.append(replacement);
      i += old.size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

std::int32_t ParseInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // Steps over either sign, but only a minus sets negative.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint32_t value = 0;
  // Gives the index just after a hexadecimal prefix. That is at least 1, which leaves 0 free to
  // mean decimal. The prefix has to be looked for first, or "0x1F" would read as the decimal 0.
  const auto hexStart = [&]() -> std::size_t {
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) return i + 1;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
      return i + 2;
    }
    return 0;
  }();
  if (hexStart != 0) {
    for (i = hexStart; i < text.size(); ++i) {
      const char c = text[i];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else break;
      value = value * 16u + static_cast<std::uint32_t>(d);
    }
  } else {
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    }
  }
  // Negated while still unsigned, so overflow wraps instead of being undefined: "-1" becomes
  // 0xFFFFFFFF and then -1, the same result as for "$FFFFFFFF".
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

}  // namespace lexmira
