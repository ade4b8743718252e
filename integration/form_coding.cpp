// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/form_coding.h"

#include <algorithm>

#include "base/encoding.h"

namespace lexmira {

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

void SkipBlanks(std::string_view text, std::size_t& i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
}

// Reads the quoted field that starts at text[i] and leaves i just after its closing quote.
std::string ReadQuoted(std::string_view text, std::size_t& i) {
  std::string field;
  ++i;
  while (i < text.size()) {
    if (text[i] != kFieldQuote) {
      field.push_back(text[i++]);
    } else if (i + 1 < text.size() && text[i + 1] == kFieldQuote) {
      field.push_back(kFieldQuote);
      i += 2;
    } else {
      ++i;
      break;
    }
  }
  return field;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::vector<std::string> SplitDelimitedText(std::string_view text) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  SkipBlanks(text, i);
  while (i < text.size()) {
    if (text[i] == kFieldQuote) {
      fields.push_back(ReadQuoted(text, i));
    } else {
      const std::size_t start = i;
      while (i < text.size() && !IsBlank(text[i]) && text[i] != kFieldDelimiter) ++i;
      fields.emplace_back(text.substr(start, i - start));
    }
    SkipBlanks(text, i);
    if (i < text.size() && text[i] == kFieldDelimiter) {
      if (i + 1 == text.size()) fields.emplace_back();
      ++i;
      SkipBlanks(text, i);
    }
  }
  return fields;
}

std::string JoinDelimitedText(const std::vector<std::string>& fields) {
  if (fields.size() == 1 && fields[0].empty()) return {kFieldQuote, kFieldQuote};
  std::string out;
  for (std::size_t f = 0; f < fields.size(); ++f) {
    if (f > 0) out.push_back(kFieldDelimiter);
    const std::string& field = fields[f];
    bool quote = false;
    for (char c : field) {
      if (IsBlank(c) || c == kFieldQuote || c == kFieldDelimiter) {
        quote = true;
        break;
      }
    }
    if (!quote) {
      out += field;
      continue;
    }
    out.push_back(kFieldQuote);
    for (char c : field) {
      if (c == kFieldQuote) out.push_back(kFieldQuote);
      out.push_back(c);
    }
    out.push_back(kFieldQuote);
  }
  return out;
}

std::string UrlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '+') {
      out.push_back(' ');
      ++i;
    } else if (c != '%') {
      out.push_back(c);
      ++i;
    } else {
      const std::string_view escape = text.substr(i + 1, 2);
      i += 1 + escape.size();
      if (escape.size() < 2) continue;
      const int high = HexValue(escape[0]);
      const int low = HexValue(escape[1]);
      // A NUL byte would end the text for every C-string consumer behind the service.
      if (high < 0 || low < 0 || (high == 0 && low == 0)) continue;
      out.push_back(static_cast<char>(high * 16 + low));
    }
  }
  return out;
}

std::string PercentEncodeAll(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back('%');
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> DecodeUrlEncodedForm(std::string_view body) {
  std::vector<std::pair<std::string, std::string>> fields;
  while (!body.empty()) {
    const std::size_t end = std::min(body.find('&'), body.size());
    const std::string_view field = body.substr(0, end);
    body.remove_prefix(std::min(end + 1, body.size()));
    if (field.empty()) continue;
    const std::size_t equals = field.find('=');
    if (equals == std::string_view::npos) {
      fields.emplace_back(UrlDecode(field), "");
    } else {
      fields.emplace_back(UrlDecode(field.substr(0, equals)), UrlDecode(field.substr(equals + 1)));
    }
  }
  return fields;
}

FormField DecodeFormField(std::string_view field) {
  const std::u16string text = Utf8ToWide(UrlDecode(field));
  const std::size_t equals = text.find(u'=');
  if (equals == std::u16string::npos) return {u"", text};
  return {text.substr(0, equals + 1), text.substr(equals + 1)};
}

}  // namespace lexmira
