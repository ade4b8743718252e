// SPDX-License-Identifier: GPL-3.0-or-later

#include "delimited_text.h"

#include "base/error.h"

namespace lexmira {

namespace {

// Splits text into fields, reads integer lists from such fields and quotes text for writing. The
// integer parser relies on the splitter, and the quoting mirrors the splitter's rules, so a change
// to what ends a field must be made in both.
constexpr char kQuote = '"';

// NUL is not a blank, and neither are bytes from 128 up, so UTF-8 letters never end a field.
bool IsBlank(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

}  // namespace

// With '|' as separator, the text a b|"c|d"| gives four fields: a, b, c|d and an empty one.
std::vector<std::string> SplitDelimited(std::string_view text, char separator) {
  // A NUL ends the text, as it ends an entry in the text block.
  text = text.substr(0, text.find('\0'));
  std::vector<std::string> fields;
  std::size_t p = 0;
  const std::size_t n = text.size();
  while (p < n && IsBlank(text[p])) ++p;
  while (p < n) {
    std::string field;
    if (text[p] == kQuote) {
      ++p;
      while (p < n) {
        if (text[p] == kQuote) {
          if (p + 1 < n && text[p + 1] == kQuote) {
            field.push_back(kQuote);
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        field.push_back(text[p++]);
      }
    } else {
      // When a separator stands where a field should begin, the field is empty and the separator
      // is consumed below, so a||b gives a, an empty field and b.
      const std::size_t start = p;
      while (p < n && !IsBlank(text[p]) && text[p] != separator) ++p;
      field.assign(text.substr(start, p - start));
    }
    fields.push_back(std::move(field));
    while (p < n && IsBlank(text[p])) ++p;
    if (p < n && text[p] == separator) {
      // Only a separator that is the very last character counts; with a blank after it, no empty
      // field is added.
      if (p + 1 == n) fields.emplace_back();
      ++p;
      while (p < n && IsBlank(text[p])) ++p;
    }
  }
  return fields;
}

WordArray ParseIntegerList(std::string_view text) {
  WordArray list;
  for (const std::string& item : SplitDelimited(text, ';')) {
    std::size_t i = 0;
    bool negative = false;
    if (i < item.size() && (item[i] == '+' || item[i] == '-')) negative = item[i++] == '-';
    // Catches an empty item as well as a lone sign.
    if (i == item.size()) throw Error("'" + item + "' is not a valid integer value");
    std::int64_t value = 0;
    for (; i < item.size(); ++i) {
      if (item[i] < '0' || item[i] > '9')
        throw Error("'" + item + "' is not a valid integer value");
      value = value * 10 + (item[i] - '0');
      // Checking after each digit keeps the 64-bit value from overflowing on long items. One more
      // than INT32_MAX passes here because -2147483648 needs it; the range check after the sign
      // refuses it when positive.
      if (value > std::int64_t{INT32_MAX} + 1)
        throw Error("'" + item + "' is not a valid integer value");
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
      throw Error("'" + item + "' is not a valid integer value");
    list.push_back(static_cast<std::int32_t>(value));
  }
  return list;
}

std::string QuoteDelimited(std::string_view text, char separator) {
  // A quote mark matters only at the front, since the splitter takes later ones in an unquoted
  // field literally: a"b stays as it is, while "x becomes """x".
  bool plain = text.empty() || text.front() != kQuote;
  for (char c : text) {
    if (IsBlank(c) || c == separator) plain = false;
  }
  if (plain) return std::string(text);
  std::string out(1, kQuote);
  for (char c : text) {
    out.push_back(c);
    if (c == kQuote) out.push_back(kQuote);
  }
  out.push_back(kQuote);
  return out;
}

}  // namespace lexmira
