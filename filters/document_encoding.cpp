// SPDX-License-Identifier: GPL-3.0-or-later

#include "filters/document_encoding.h"

#include "base/encoding.h"

namespace lexmira {

namespace {

// Turns a file's bytes into UTF-16 text and the encoding they were in, turns text back into bytes,
// and finds or changes line breaks. Decoding tries the byte-order marks first, then UTF-8, and
// leaves code page 1251 for the rest. The marks cut off there are put back on encoding, so the
// encoding value has to travel with the text.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string out;
  out.reserve(bytes.size() / 2);
  // An odd last byte forms no unit and is left out. Surrogate pairs pass through as two units.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Unsigned, since a byte from 0x80 up could turn negative and spoil the upper bits of the
    // result. Little-endian 0x16 0x04 gives 0x0416.
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    out.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
  }
  return out;
}

std::string EncodeUtf16(std::u16string_view text, bool bigEndian) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char16_t c : text) {
    const auto high = static_cast<char>(c >> 8);
    const auto low = static_cast<char>(c & 0xFF);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
  }
  return out;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace

DecodedDocument DecodeDocument(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Bom)) {
    return {Utf8ToWide(bytes.substr(kUtf8Bom.size())), TextEncoding::kUtf8WithBom};
  }
  if (bytes.starts_with(kUtf16LeBom)) {
    return {DecodeUtf16(bytes.substr(2), false), TextEncoding::kUtf16Le};
  }
  if (bytes.starts_with(kUtf16BeBom)) {
    return {DecodeUtf16(bytes.substr(2), true), TextEncoding::kUtf16Be};
  }
  bool valid = true;
  std::u16string utf8 = Utf8ToWide(bytes, &valid);
  // Plain ASCII is valid UTF-8 too, so such a file is reported as UTF-8.
  if (valid) return {std::move(utf8), TextEncoding::kUtf8};
  return {Cp1251ToWide(bytes), TextEncoding::kCp1251};
}

std::string EncodeDocument(std::u16string_view text, TextEncoding encoding, std::size_t* lost) {
  // Set before the switch, because the Unicode cases return without counting.
  if (lost != nullptr) *lost = 0;
  switch (encoding) {
    case TextEncoding::kUtf8:
      return WideToUtf8(text);
    case TextEncoding::kUtf8WithBom:
      return std::string(kUtf8Bom) + WideToUtf8(text);
    case TextEncoding::kUtf16Le:
      return std::string(kUtf16LeBom) + EncodeUtf16(text, false);
    case TextEncoding::kUtf16Be:
      return std::string(kUtf16BeBom) + EncodeUtf16(text, true);
    case TextEncoding::kCp1251:
      break;
  }
  // A character without a place in the code page comes back from it as something else.
  std::string bytes = WideToCp1251(text);
  if (lost != nullptr) {
    const std::u16string back = Cp1251ToWide(bytes);
    // Compared position by position: "Ж語" comes back as "Ж?" and counts one lost, while a "?" that
    // was in the text comes back equal and does not count.
    for (std::size_t i = 0; i < text.size() && i < back.size(); ++i) {
      if (back[i] != text[i]) ++*lost;
    }
  }
  return bytes;
}

std::string EncodeDocumentWhole(std::u16string_view text, TextEncoding encoding,
                                TextEncoding* written) {
  std::size_t lost = 0;
  std::string bytes = EncodeDocument(text, encoding, &lost);
  if (lost > 0) {
    // Changes the parameter itself so that *written reports the encoding really used.
    encoding = TextEncoding::kUtf8WithBom;
    bytes = EncodeDocument(text, encoding);
  }
  if (written != nullptr) *written = encoding;
  return bytes;
}

LineEnd DetectLineEnd(std::u16string_view text) {
  const std::size_t at = text.find_first_of(u"\r\n");
  if (at == std::u16string_view::npos || text[at] == u'\r') {
    // Only the first break decides: "a\rb\n" gives kCr. The test for the end of the text must come
    // before the look at the next unit.
    return at != std::u16string_view::npos && (at + 1 == text.size() || text[at + 1] != u'\n')
               ? LineEnd::kCr
               : LineEnd::kCrLf;
  }
  return LineEnd::kLf;
}

std::u16string WithLineEnds(std::u16string_view text, LineEnd lineEnd) {
  const std::u16string_view brk = lineEnd == LineEnd::kCrLf ? u"\r\n"
                                  : lineEnd == LineEnd::kLf ? u"\n"
                                                            : u"\r";
  std::u16string out;
  // Leaves some room for LF growing into CR LF; the string still grows further if needed.
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      // Steps over the LF of a pair, which would otherwise give a second break.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += brk;
    } else if (text[i] == u'\n') {
      out += brk;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

bool ParseTextEncoding(std::string_view name, TextEncoding& encoding) {
  std::string lower;
  for (char c : name) lower.push_back(AsciiLower(c));
  if (lower == "utf-8" || lower == "utf8") {
    encoding = TextEncoding::kUtf8;
  } else if (lower == "cp1251" || lower == "windows-1251") {
    encoding = TextEncoding::kCp1251;
  } else if (lower == "utf-16" || lower == "utf16") {
    // The plain name means little-endian; no name here selects big-endian.
    encoding = TextEncoding::kUtf16Le;
  } else {
    // The caller's encoding is left unchanged for an unknown name.
    return false;
  }
  return true;
}

}  // namespace lexmira
