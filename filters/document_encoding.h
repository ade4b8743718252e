// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How a document file is stored, so that a translated document goes back the way it came.
// Text files on this desktop are mostly UTF-8, but subtitles and older files are often code page
// 1251, and some editors write UTF-16 with a byte-order mark; the bytes say which one a file is.
// The desktop program and lexmira-cli read files alike through here.

#include <string>
#include <string_view>

namespace lexmira {

enum class TextEncoding {
  kUtf8,
  kUtf8WithBom,
  kUtf16Le,  // always written with its byte-order mark, as it was read
  kUtf16Be,
  kCp1251,
};

enum class LineEnd { kCrLf, kLf, kCr };

struct DecodedDocument {
  std::u16string text;  // without the byte-order mark; the encoding says whether there was one
  TextEncoding encoding = TextEncoding::kUtf8;
};

// A byte-order mark decides (UTF-8, UTF-16 LE or BE); otherwise valid UTF-8 is UTF-8 and
// anything else code page 1251. NUL characters are kept.
DecodedDocument DecodeDocument(std::string_view bytes);

// text in encoding, with the byte-order mark the encoding asks for. *lost (when given) counts
// the characters code page 1251 has no place for; they are written as "?".
std::string EncodeDocument(std::u16string_view text, TextEncoding encoding,
                           std::size_t* lost = nullptr);

// text in encoding, unless code page 1251 cannot hold it whole: then as UTF-8 with a byte-order
// mark, which players and editors recognise, rather than with characters lost. *written (when
// given) is the encoding used.
std::string EncodeDocumentWhole(std::u16string_view text, TextEncoding encoding,
                                TextEncoding* written = nullptr);

// The first line break of text; CR LF for a text without any.
LineEnd DetectLineEnd(std::u16string_view text);

// Every line break of text (CR LF, LF or a CR alone) as lineEnd.
std::u16string WithLineEnds(std::u16string_view text, LineEnd lineEnd);

// "utf-8", "cp1251", "utf-16" (either case); false for any other name.
bool ParseTextEncoding(std::string_view name, TextEncoding& encoding);

}  // namespace lexmira
