// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/window/control_text.h"

#include "engine/service.h"

namespace lexmira {

namespace {

bool IsCyrillicCapital(char16_t c) { return c >= u'\u0400' && c <= u'\u042F'; }
bool IsCyrillicSmall(char16_t c) { return c >= u'\u0430' && c <= u'\u045F'; }
bool IsLatinCapital(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool IsLatinSmall(char16_t c) { return c >= u'a' && c <= u'z'; }

char16_t LowerCyrillic(char16_t c) {
  if (c >= u'\u0410') return static_cast<char16_t>(c + 0x20);  // А..Я
  return static_cast<char16_t>(c + 0x50);                      // Ѐ..Џ
}

bool IsCapital(char16_t c) { return IsCyrillicCapital(c) || IsLatinCapital(c); }
bool IsLetter(char16_t c) {
  return IsCapital(c) || IsCyrillicSmall(c) || IsLatinSmall(c) ||
         (c >= u'\u00C0' && c <= u'\u024F');
}

// Calls visit(start, end) for every run of letters.
template <typename Visit>
void ForEachWord(std::u16string_view text, Visit visit) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsLetter(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && IsLetter(text[end])) ++end;
    visit(i, end);
    i = end;
  }
}

bool AllCapitals(std::u16string_view word) {
  for (char16_t c : word) {
    if (!IsCapital(c)) return false;
  }
  return true;
}

bool HoldsAbbreviation(std::u16string_view text) {
  bool found = false;
  ForEachWord(text, [&](std::size_t start, std::size_t end) {
    if (end - start >= 2 && AllCapitals(text.substr(start, end - start))) found = true;
  });
  return found;
}

}  // namespace

std::u16string StripAccelerators(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c != u'&') out += c;
  }
  return out;
}

ShortcutSplit SplitShortcut(std::u16string_view text) {
  const std::size_t tab = text.find(u'\t');
  if (tab == std::u16string_view::npos) return {std::u16string(text), {}};
  return {std::u16string(text.substr(0, tab)), std::u16string(text.substr(tab))};
}

std::u16string LowerTail(std::u16string_view translation, std::u16string_view source) {
  std::u16string out(translation);
  if (HoldsAbbreviation(source)) return out;
  ForEachWord(translation, [&](std::size_t start, std::size_t end) {
    if (!AllCapitals(translation.substr(start, end - start))) return;
    for (std::size_t i = start; i < end; ++i) {
      if (i > 0 && IsCyrillicCapital(out[i])) out[i] = LowerCyrillic(out[i]);
    }
  });
  return out;
}

namespace {

constexpr std::u16string_view kNotTranslatedMark = u"!!! Not Translated";

bool Blank(std::u16string_view text) {
  return text.find_first_not_of(u" \t\r\n") == std::u16string_view::npos;
}

std::optional<std::u16string> Translated(const std::u16string& head, std::u16string_view tail,
                                         std::u16string_view source,
                                         const TextTranslator& translate, bool lowerTail) {
  if (Blank(head)) return std::nullopt;
  std::u16string translated;
  try {
    translated = translate(head);
  } catch (...) {
    return std::nullopt;
  }
  // The service's error piece, however its spaces were tidied ("!!! Not Translated!!!").
  if (Blank(translated) || translated.find(kNotTranslatedMark) != std::u16string::npos) {
    return std::nullopt;
  }
  std::u16string result = lowerTail ? LowerTail(translated, head) : translated;
  result += tail;
  if (result == source) return std::nullopt;
  return result;
}

}  // namespace

std::optional<std::u16string> TranslateControlText(std::u16string_view source,
                                                   const TextTranslator& translate) {
  const ShortcutSplit split = SplitShortcut(StripAccelerators(source));
  return Translated(split.head, split.tail, source, translate, true);
}

std::optional<std::u16string> TranslateContentText(std::u16string_view source,
                                                   const TextTranslator& translate) {
  return Translated(std::u16string(source), {}, source, translate, false);
}

}  // namespace lexmira
