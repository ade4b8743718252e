// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/speech/speech_markup.h"

#include <array>
#include <vector>

#include "base/encoding.h"

namespace lexmira {

namespace {

constexpr char16_t kCapitalA = u'А';
constexpr char16_t kCapitalYa = u'Я';
constexpr char16_t kSmallA = u'а';
constexpr char16_t kSmallYa = u'я';
constexpr char16_t kCaseOffset = kSmallA - kCapitalA;

constexpr std::string_view kWordGap = R"(<PRON SYM = "_"/>)";

struct PairRule {
  char16_t first;
  char16_t second;
  std::string_view element;
};

// In this order, each over the whole text: "джн" is "д" + "жн", "ьой" is "ь" + "ой".
constexpr std::array<PairRule, 8> kPairRules{{
    {u'щ', u'е', R"(<PRON SYM = "sh t eh 2"/>)"},
    {u'о', u'й', R"(<PRON SYM = "oy"/>)"},
    {u'и', u'а', R"(<PRON SYM = "iy ah"/>)"},
    {u'и', u'я', R"(<PRON SYM = "iy ah"/>)"},
    {u'ь', u'о', R"(<PRON SYM = "y uh"/>)"},
    {u'ж', u'н', R"(<PRON SYM = "zh _ n"/>)"},
    {u'д', u'ж', R"(<PRON SYM = "jh"/>)"},
    {u'д', u'з', R"(<PRON SYM = "d z"/>)"},
}};

// а..я in alphabetical order; ы and э have no element and stay as they are.
constexpr std::array<std::string_view, 32> kLetterRules{{
    R"(<PRON SYM = "aa 1"/>)",  // а
    R"(<PRON SYM = "b"/>)",     // б
    R"(<PRON SYM = "v"/>)",     // в
    R"(<PRON SYM = "g"/>)",     // г
    R"(<PRON SYM = "d"/>)",     // д
    R"(<PRON SYM = "eh"/>)",    // е
    R"(<PRON SYM = "zh"/>)",    // ж
    R"(<PRON SYM = "z"/>)",     // з
    R"(<PRON SYM = "y"/>)",     // и
    R"(<PRON SYM = "y"/>)",     // й
    R"(<PRON SYM = "k"/>)",     // к
    R"(<PRON SYM = "l"/>)",     // л
    R"(<PRON SYM = "m"/>)",     // м
    R"(<PRON SYM = "n"/>)",     // н
    R"(<PRON SYM = "ao 1"/>)",  // о
    R"(<PRON SYM = "p"/>)",     // п
    R"(<PRON SYM = "r"/>)",     // р
    R"(<PRON SYM = "s"/>)",     // с
    R"(<PRON SYM = "t"/>)",     // т
    R"(<PRON SYM = "uh"/>)",    // у
    R"(<PRON SYM = "f"/>)",     // ф
    R"(<PRON SYM = "h"/>)",     // х
    R"(<PRON SYM = "t s"/>)",   // ц
    R"(<PRON SYM = "ch"/>)",    // ч
    R"(<PRON SYM = "sh"/>)",    // ш
    R"(<PRON SYM = "sh t"/>)",  // щ
    R"(<PRON SYM = "aa"/>)",    // ъ
    "",                         // ы
    R"(<PRON SYM = "ih"/>)",    // ь
    "",                         // э
    R"(<PRON SYM = "y uh"/>)",  // ю
    R"(<PRON SYM = "y aa"/>)",  // я
}};

// One place of the text being rewritten: a character of the user's text, or an element put in
// its place. An element is never looked into again, so no later rule can match inside one.
struct Piece {
  char16_t letter = 0;
  std::string_view element;
};

void AppendEscaped(std::u16string_view text, std::string& out) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'<' && c != u'&') continue;
    out += WideToUtf8(text.substr(start, i - start));
    out += c == u'<' ? "&lt;" : "&amp;";
    start = i + 1;
  }
  out += WideToUtf8(text.substr(start));
}

}  // namespace

bool ContainsCyrillic(std::u16string_view text) {
  for (char16_t c : text) {
    if (c >= kCapitalA && c <= kSmallYa) return true;
  }
  return false;
}

std::string EscapeSpeechText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(text, out);
  return out;
}

std::string MakeSpeechMarkup(std::u16string_view text) {
  if (!ContainsCyrillic(text)) return EscapeSpeechText(text);

  std::vector<Piece> pieces;
  pieces.reserve(text.size());
  for (char16_t c : text) {
    if (c >= kCapitalA && c <= kCapitalYa) c = static_cast<char16_t>(c + kCaseOffset);
    if (c == u' ') {
      pieces.push_back({0, kWordGap});
    } else {
      pieces.push_back({c, {}});
    }
  }

  for (const PairRule& rule : kPairRules) {
    std::vector<Piece> next;
    next.reserve(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i + 1 < pieces.size() && pieces[i].element.empty() && pieces[i + 1].element.empty() &&
          pieces[i].letter == rule.first && pieces[i + 1].letter == rule.second) {
        next.push_back({0, rule.element});
        ++i;
      } else {
        next.push_back(pieces[i]);
      }
    }
    pieces = std::move(next);
  }

  std::string out;
  out.reserve(pieces.size() * 16);
  std::u16string plain;  // a run of copied characters, escaped and converted as one
  for (const Piece& piece : pieces) {
    std::string_view element = piece.element;
    if (element.empty() && piece.letter >= kSmallA && piece.letter <= kSmallYa) {
      element = kLetterRules[piece.letter - kSmallA];
    }
    if (element.empty()) {
      plain.push_back(piece.letter);
      continue;
    }
    AppendEscaped(plain, out);
    plain.clear();
    out += element;
  }
  AppendEscaped(plain, out);
  return out;
}

}  // namespace lexmira
