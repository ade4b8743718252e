// SPDX-License-Identifier: GPL-3.0-or-later

#include "inflect_collocation.h"

#include "database/inflexions.h"
#include "database/word_store.h"
#include "base/text_utils.h"
#include "base/unicode_case.h"

namespace lexmira {

// Builds a collocation's text by inflecting its words in order and joining them. For each word,
// the entry's own values, the agreement values from the context and the base form's category are
// gathered into one list, which selects the inflexion and then the letter case.
std::u16string InflectCollocation(const Collocation& c, const AttributeSet& context) {
  if (c.wordIds.empty()) return c.text;
  std::u16string result;
  for (std::size_t k = 0; k < c.wordIds.size(); ++k) {
    WordArray values;
    // A record read from a damaged entry may hold fewer lists than words.
    if (k < c.wordAttributes.size()) MergeAttributes(values, c.wordAttributes[k]);
    if (k < c.agreementTypes.size()) {
      for (std::int32_t group : c.agreementTypes[k]) {
        // A group without a value in the context adds nothing, so the word keeps what its entry
        // gave it.
        const std::int32_t v = GroupValueInSet(context, group);
        if (v >= 0) SetAttribute(values, v);
      }
    }
    const InflexionData d = GetBaseForm(c.wordIds[k]);
    SetAttribute(values, d.category);
    SortAttributes(values);
    std::u16string form = MakeInflectedForm(d.form, d.group, ChooseInflexion(d.wordClass, values));
    // Case is applied after inflexion so that the new ending is covered too.
    const std::int32_t letterCase = FindGroupValue(values, kLetterCaseGroup);
    if (letterCase == kCapitalFirst) {
      form = Capitalize(form);
    } else if (letterCase == kAllCapitals) {
      form = UpperCase(form);
    }
    result = WideTrim(result + u" " + form);
  }
  return result;
}

}  // namespace lexmira
