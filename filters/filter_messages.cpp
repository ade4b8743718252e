// SPDX-License-Identifier: GPL-3.0-or-later

#include "filters/filter_messages.h"

#include "engine/engine_state.h"
#include "filters/interface_language.h"

namespace lexmira {

// Builds the texts the filter host reports to the user. The first two read InterfaceLanguage on
// each call and use Bulgarian for any value but kEnglish; the two that take a path are Bulgarian
// in either case and put it in brackets unchanged.
std::u16string NoFiltersMessage() {
  if (InterfaceLanguage.load() == kEnglish) return u"No filters are found!";
  return u"Не са намерени никакви филтри!";
}

std::u16string FilterStalledMessage() {
  if (InterfaceLanguage.load() == kEnglish) {
    return u"The filter does not advance through the document; the translation was stopped.";
  }
  return u"Филтърът не напредва в документа; преводът е спрян.";
}

std::u16string FilterLoadErrorMessage(std::u16string_view path) {
  return u"Грешка при зареждане на филтър [" + std::u16string(path) + u"].";
}

std::u16string FilterOptionsErrorMessage(std::u16string_view path) {
  return u"Грешка при зареждане на SetOptions от филтър [" + std::u16string(path) + u"].";
}

}  // namespace lexmira
