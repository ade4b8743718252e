// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Many short texts translated as connected text, for the HTTP service's fields and the JSON
// API's arrays: the texts go through TranslateSegments in their order, up to 100 to a batch.

#include <string>
#include <vector>

namespace lexmira {

// Replaces every text that is not blank by its translation (with the one trailing space the
// batch gives each segment). Blank texts (empty or only characters up to U+0020) are left as
// they are and kept out of the batches: the batch would stop at the first of them and leave
// every later text untranslated, or, for one holding only spaces, give the later texts empty
// translations. More than 100 texts take further batches in order. The caller chooses the
// direction; hold ServiceLock around this call to keep one direction for all batches.
void TranslateFieldValues(std::vector<std::u16string>& texts);

}  // namespace lexmira
