// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What happens to one text of another program's window between reading it and writing it back:
// accelerator marks dropped, a menu entry's shortcut text kept apart, the translation fetched and
// Cyrillic capitals that only echo a shouted source lowered.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lexmira {

// The text without any "&" (accelerator marks are dropped, not kept).
std::u16string StripAccelerators(std::u16string_view text);

// A menu entry's text cut at its first TAB: the part before it is translated, the part from the
// TAB on (the shortcut text, TAB included) stays as it is. Without a TAB the tail is empty.
struct ShortcutSplit {
  std::u16string head;
  std::u16string tail;
};
ShortcutSplit SplitShortcut(std::u16string_view text);

// Lowers the Cyrillic capitals after the first character of the translation that only echo
// capitals of the program's own (a menu titled "FILE" comes back "Файл"). A word of mixed case
// (a name: "София") is left alone, and when the source itself holds a word of two or more
// capitals (an abbreviation such as "USA") the translation keeps every capital ("САЩ").
std::u16string LowerTail(std::u16string_view translation, std::u16string_view source);

using TextTranslator = std::function<std::u16string(const std::u16string&)>;

// The text a control is to show instead of source: accelerators dropped, the shortcut tail kept,
// the head translated and LowerTail applied. Nothing (nullopt) when there is nothing worth writing:
// an empty head, an empty or failed translation, or one equal to what the control shows already.
std::optional<std::u16string> TranslateControlText(std::u16string_view source,
                                                   const TextTranslator& translate);
// The same for the content of a field or a document, which is the user's own text: every "&",
// TAB and capital in it is the user's, so the whole text is translated and nothing is lowered.
std::optional<std::u16string> TranslateContentText(std::u16string_view source,
                                                   const TextTranslator& translate);

}  // namespace lexmira
