// SPDX-License-Identifier: GPL-3.0-or-later

#include "encoding.h"

#include <array>
#include <cstdint>

namespace lexmira {

namespace {

// Code page 1251, bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F and below 0x80 is ASCII.
constexpr std::array<char16_t, 64> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Expects a code point up to 0x10FFFF that is not a surrogate, which Utf8ToWide checks first.
// Above 0xFFFF it writes a pair: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give 0xD83D
// and whose low ten bits 0x200 give 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace

// Decodes one sequence per turn of the loop. No byte yields more than one UTF-16 unit, so the
// reserved size is enough. Empty text counts as valid.
std::u16string Utf8ToWide(std::string_view text, bool* valid) {
  std::u16string out;
  out.reserve(text.size());
  bool ok = true;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    int extra;
    char32_t cp;
    char32_t min;
    // The lead byte fixes how many continuation bytes follow; min is the smallest code point that
    // needs that length, so that overlong forms are refused: C0 80 decodes to 0, below 0x80.
    if ((b0 & 0xE0) == 0xC0) {
      extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
      // A continuation byte without a lead, or a byte from 0xF8 up, costs one U+FFFD and one byte.
      ok = false;
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    for (; j <= i + static_cast<std::size_t>(extra); ++j) {
      // Stops on the first byte that does not continue the sequence and leaves j there, so that
      // byte is decoded afresh.
      if (j >= text.size() || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) break;
      cp = (cp << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
    }
    if (j != i + 1 + static_cast<std::size_t>(extra) || cp < min || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      ok = false;
      out.push_back(0xFFFD);
      // One U+FFFD stands for all the bytes consumed: E2 82 41 gives U+FFFD and then "A", and the
      // complete but forbidden ED A0 80 gives a single U+FFFD.
      i = j > i + 1 ? j : i + 1;
      continue;
    }
    AppendUtf16(out, cp);
    i = j;
  }
  if (valid != nullptr) *valid = ok;
  return out;
}

std::string WideToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // The bound on i + 1 comes before the read, so a high surrogate at the very end falls through
    // to the unpaired case below.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      // The low half is used up here; without this step it would be written again as U+FFFD.
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::u16string Cp1251ToWide(std::string_view text) {
  std::u16string out(text.size(), u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) out[i] = b;
    else if (b < 0xC0) out[i] = kCp1251High[b - 0x80];
    else out[i] = static_cast<char16_t>(0x0410 + (b - 0xC0));
  }
  return out;
}

// The result starts out filled with the replacement, so only characters that have a byte are
// written over it. It has one byte for each UTF-16 unit, which means a surrogate pair turns into
// two replacements.
std::string WideToCp1251(std::u16string_view text, char replacement) {
  std::string out(text.size(), replacement);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x80) {
      out[i] = static_cast<char>(c);
    } else if (c >= 0x0410 && c <= 0x044F) {
      out[i] = static_cast<char>(0xC0 + (c - 0x0410));
    } else {
      // The index in the table is the byte's distance from 0x80: U+20AC stands at index 8 and
      // becomes 0x88.
      for (std::size_t k = 0; k < kCp1251High.size(); ++k) {
        if (kCp1251High[k] == c) {
          out[i] = static_cast<char>(0x80 + k);
          break;
        }
      }
    }
  }
  return out;
}

}  // namespace lexmira
