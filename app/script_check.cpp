// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/script_check.h"

#include <QChar>

#include "engine/engine_state.h"

namespace lexmira {

// Checks a text letter by letter against one Unicode script and words the question that offers to
// swap the direction. Any language other than kEnglish is tested as Cyrillic.
bool AllLettersInScriptOf(std::u16string_view text, std::int32_t language) {
  const QChar::Script script = language == kEnglish ? QChar::Script_Latin : QChar::Script_Cyrillic;
  bool anyLetter = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A letter beyond U+FFFF takes two units, which are joined and passed over together. An
    // unpaired surrogate is no letter and is skipped.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1])) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    if (!QChar::isLetter(c)) continue;
    if (QChar::script(c) != script) return false;
    anyLetter = true;
  }
  // Empty text or "123" gets here without a letter and gives false.
  return anyLetter;
}

std::u16string SwitchDirectionQuestion(std::int32_t target, bool englishInterface) {
  const bool toEnglish = target == kEnglish;
  if (englishInterface) {
    return toEnglish ? u"The text is already in English. Translate it into Bulgarian instead?"
                     : u"The text is already in Bulgarian. Translate it into English instead?";
  }
  return toEnglish ? u"Текстът вече е на английски. Да бъде ли преведен на български?"
                   : u"Текстът вече е на български. Да бъде ли преведен на английски?";
}

}  // namespace lexmira
