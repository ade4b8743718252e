// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Plain text files as the main window reads and writes them. Text files on this desktop are
// mostly UTF-8, but files from older systems are code page 1251, and some editors write UTF-16
// with a byte-order mark; the bytes say which one a file is, and a translated file is written
// back the way its source came.

#include <string>
#include <string_view>

#include "filters/document_encoding.h"

namespace lexmira {

// How a text reached the source box: from a file, with its encoding and line ends, or typed and
// pasted, which is saved as UTF-8 with LF.
struct PlainTextFormat {
  TextEncoding encoding = TextEncoding::kUtf8;
  LineEnd lineEnd = LineEnd::kLf;
};

struct PlainTextFile {
  std::u16string text;  // lines ended by LF, as the edit box holds them
  PlainTextFormat format;
};

// A byte-order mark decides (UTF-8, UTF-16 LE or BE) and is dropped; otherwise valid UTF-8 is
// UTF-8 and anything else code page 1251. NUL characters are dropped: the edit box cannot show
// them and they would cut the text short on its way through the filters.
PlainTextFile ReadPlainText(std::string_view bytes);

// text (lines ended by LF) as a file in format; a text that code page 1251 cannot hold whole as
// UTF-8 with a byte-order mark instead, and *changed (when given) says so.
std::string WritePlainText(std::u16string_view text, const PlainTextFormat& format,
                           bool* changed = nullptr);

// The file extension a filter's name announces, "srt" for "DivX Subtitles (.srt)"; empty when
// the name announces none. name without the announcement goes to *bareName.
std::u16string FilterFileExtension(std::u16string_view name, std::u16string* bareName = nullptr);

}  // namespace lexmira
