// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/plain_text.h"

#include <algorithm>

namespace lexmira {

// Converts between the bytes of a text file and the LF-only text of the edit box, carrying
// encoding and line ends along in PlainTextFormat, and separately picks the file extension out of
// a filter's name.
PlainTextFile ReadPlainText(std::string_view bytes) {
  DecodedDocument document = DecodeDocument(bytes);
  PlainTextFile file;
  file.format.encoding = document.encoding;
  // Detected before WithLineEnds makes them all LF, after which the file's own kind could not be
  // told.
  file.format.lineEnd = DetectLineEnd(document.text);
  std::u16string& text = document.text;
  text.erase(std::remove(text.begin(), text.end(), u'\0'), text.end());
  file.text = WithLineEnds(text, LineEnd::kLf);
  return file;
}

std::string WritePlainText(std::u16string_view text, const PlainTextFormat& format, bool* changed) {
  TextEncoding written = format.encoding;
  std::string bytes =
      EncodeDocumentWhole(WithLineEnds(text, format.lineEnd), format.encoding, &written);
  if (changed != nullptr) *changed = written != format.encoding;
  return bytes;
}

std::u16string FilterFileExtension(std::u16string_view name, std::u16string* bareName) {
  const std::size_t open = name.rfind(u"(.");
  if (open == std::u16string_view::npos || !name.ends_with(u')')) return {};
  // For "DivX Subtitles (.srt)" open is 15 and the size 21, so 3 characters from 17 give "srt".
  std::u16string extension(name.substr(open + 2, name.size() - open - 3));
  // A rejected name leaves *bareName untouched.
  if (extension.empty() || extension.find_first_of(u" ()./") != std::u16string::npos) return {};
  if (bareName != nullptr) {
    std::u16string_view bare = name.substr(0, open);
    while (!bare.empty() && bare.back() == u' ') bare.remove_suffix(1);
    *bareName = std::u16string(bare);
  }
  return extension;
}

}  // namespace lexmira
