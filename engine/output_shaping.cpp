#include "engine/output_shaping.h"

#include <vector>

#include "engine/base/english_article.h"
#include "engine/base/transliteration.h"
#include "engine/base/unicode_case.h"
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
  while (i < view.size()) {
    std::size_t j = view.find(u' ', i);
    if (j == std::u16string_view::npos) j = view.size();
    words.push_back(view.substr(i, j - i));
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
  if (targetLanguage == kEnglish) {
    // English readers cannot read Cyrillic: a Bulgarian word the engine kept is spelt in Latin.
    if (HasCyrillic(text)) text = TransliterateBulgarian(text);
    FixEnglishArticles(text);
  }
  if (capitalFirst) CapitalizeFrom(text, 0);
  CapitalizeSentences(text);
}

}  // namespace lexmira
