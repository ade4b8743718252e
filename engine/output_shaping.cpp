// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/output_shaping.h"

#include <vector>

#include "base/english_article.h"
#include "base/transliteration.h"
#include "base/unicode_case.h"
#include "engine/engine_state.h"
#include "engine/tokenizer.h"

namespace lexmira {

namespace {

// What may stand before a sentence's first letter.
bool IsOpeningMark(char16_t c) {
  return c == u' ' || c == u'"' || c == u'\'' || c == u'(' || c == u'[' || c == u'{' ||
         c == u'\u201E' || c == u'\u201C' || c == u'\u00AB' || c == u'\u2039' || c == u'\u2018' ||
         c == u'-' || c == u'\u2013' || c == u'\u2014' || c == u'\u00BF' || c == u'\u00A1';
}

// What may stand between a sentence's last mark and the space after it.
bool IsClosingMark(char16_t c) {
  return c == u'"' || c == u'\'' || c == u')' || c == u']' || c == u'}' || c == u'\u201C' ||
         c == u'\u201D' || c == u'\u00BB' || c == u'\u203A' || c == u'\u2019';
}

bool EndsSentence(char16_t c) { return c == u'.' || c == u'!' || c == u'?' || c == u'\u2026'; }

// Upper-cases the letter the sentence starting at `at` opens with, if it opens with a letter.
void CapitalizeFrom(std::u16string& text, std::size_t at) {
  while (at < text.size() && IsOpeningMark(text[at])) ++at;
  if (at < text.size() && IsLetter(text[at])) text[at] = UpperCaseChar(text[at]);
}

void CapitalizeSentences(std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!EndsSentence(text[i])) continue;
    std::size_t j = i + 1;
    while (j < text.size() && (IsClosingMark(text[j]) || EndsSentence(text[j]))) ++j;
    if (j >= text.size() || text[j] != u' ') continue;
    CapitalizeFrom(text, j);
  }
}

bool IsArticle(std::u16string_view w) { return w == u"a" || w == u"an" || w == u"A" || w == u"An"; }

bool IsCyrillicLower(char16_t c) { return c >= u'\u0430' && c <= u'\u045F'; }

std::u16string_view EnglishOrdinalSuffix(std::u16string_view digits) {
  const char16_t last = digits.back();
  const bool teen = digits.size() >= 2 && digits[digits.size() - 2] == u'1';
  if (!teen && last == u'1') return u"st";
  if (!teen && last == u'2') return u"nd";
  if (!teen && last == u'3') return u"rd";
  return u"th";
}

std::u16string_view BulgarianOrdinalSuffix(std::u16string_view digits) {
  const char16_t last = digits.back();
  const bool teen = digits.size() >= 2 && digits[digits.size() - 2] == u'1';
  if (!teen && last == u'1') return u"-ви";
  if (!teen && last == u'2') return u"-ри";
  if (!teen && (last == u'7' || last == u'8')) return u"-ми";
  return u"-ти";
}

// Ordinals and decades in the target language's way of writing them: "15-ти" is "15th" and
// "70-те" "70s" in English, "21st" is "21-ви" and "1980s" "1980-те" in Bulgarian. The digits stay
// as the user wrote them.
void WriteOrdinals(std::u16string& text, std::int32_t targetLanguage) {
  std::u16string out;
  out.reserve(text.size() + 8);
  std::size_t i = 0;
  bool changed = false;
  while (i < text.size()) {
    if (!IsDigit(text[i]) || (i > 0 && (IsLetter(text[i - 1]) || IsDigit(text[i - 1])))) {
      out += text[i++];
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && IsDigit(text[j])) ++j;
    const std::u16string_view digits = std::u16string_view(text).substr(i, j - i);
    std::size_t k = j;
    std::u16string_view replacement;
    if (targetLanguage == kEnglish && k + 1 < text.size() && text[k] == u'-' &&
        IsCyrillicLower(text[k + 1])) {
      ++k;
      while (k < text.size() && IsCyrillicLower(text[k])) ++k;
      const std::u16string_view suffix = std::u16string_view(text).substr(j + 1, k - j - 1);
      if (k - j <= 4 && (k >= text.size() || !IsLetter(text[k]))) {
        replacement = suffix == u"те" ? u"s" : EnglishOrdinalSuffix(digits);
      }
    } else if (targetLanguage == kBulgarian && k < text.size() && IsLetter(text[k])) {
      while (k < text.size() && IsLetter(text[k])) ++k;
      const std::u16string_view suffix = std::u16string_view(text).substr(j, k - j);
      if (suffix == u"st" || suffix == u"nd" || suffix == u"rd" || suffix == u"th") {
        replacement = BulgarianOrdinalSuffix(digits);
      } else if (suffix == u"s" && digits.back() == u'0') {
        replacement = u"-те";
      }
    }
    out.append(digits);
    if (!replacement.empty()) {
      out.append(replacement);
      changed = true;
      i = k;
    } else {
      i = j;
    }
  }
  if (changed) text = std::move(out);
}

}  // namespace

bool OpensWithCapital(std::u16string_view source) {
  for (char16_t c : source) {
    if (c <= u' ' || IsOpeningMark(c)) continue;
    if (!IsLetter(c)) return true;
    return UpperCaseChar(c) == c;
  }
  return true;
}

void FixEnglishArticles(std::u16string& text) {
  // Words are what the spaces delimit; the article fixes look only at whole words.
  std::vector<std::u16string_view> words;
  const std::u16string_view view(text);
  std::size_t i = 0;
  bool changed = false;
  for (;;) {
    std::size_t j = view.find(u' ', i);
    if (j == std::u16string_view::npos) j = view.size();
    words.push_back(view.substr(i, j - i));  // the last may be empty: the text ends in a space
    if (j == view.size()) break;
    i = j + 1;
  }
  std::vector<std::u16string_view> kept;
  kept.reserve(words.size());
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::u16string_view w = words[k];
    if (IsArticle(w) && !kept.empty() && IsArticle(kept.back())) {
      // "a a little": the grammar's article and the one the phrase brings. One stays, and the
      // sound of the next word chooses its form again.
      kept.back() = kept.back()[0] == u'A' ? u"A" : u"a";
      changed = true;
      continue;
    }
    if (IsArticle(w) && !kept.empty() && IsNumberToken(kept.back()) && k + 1 < words.size()) {
      changed = true;  // a counted noun takes no article: "1 idea"
      continue;
    }
    kept.push_back(w);
  }
  if (changed) {
    std::u16string joined;
    joined.reserve(text.size());
    for (std::size_t k = 0; k < kept.size(); ++k) {
      if (k > 0) joined += u' ';
      joined.append(kept[k]);
    }
    text = std::move(joined);
  }
  FixIndefiniteArticles(text);
}

void ShapeOutput(std::u16string& text, std::int32_t targetLanguage, bool capitalFirst) {
  WriteOrdinals(text, targetLanguage);
  if (targetLanguage == kEnglish) {
    // English readers cannot read Cyrillic: a Bulgarian word the engine kept is spelt in Latin.
    if (HasCyrillic(text)) text = TransliterateBulgarian(text);
    FixEnglishArticles(text);
  }
  if (capitalFirst) CapitalizeFrom(text, 0);
  CapitalizeSentences(text);
}

}  // namespace lexmira
