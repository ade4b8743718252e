// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/field_batch.h"

#include <algorithm>

#include "base/text_utils.h"
#include "engine/service.h"

namespace lexmira {

// Gathers the indices of the texts that are not blank, then moves those texts through the batches
// and back to the same indices.
void TranslateFieldValues(std::vector<std::u16string>& texts) {
  std::vector<std::size_t> used;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!WideTrim(texts[i]).empty()) used.push_back(i);
  }
  constexpr auto kBatch = static_cast<std::size_t>(kMaxSegments);
  for (std::size_t start = 0; start < used.size(); start += kBatch) {
    // The last batch may be short: 250 texts at 100 a batch give 100, 100 and 50.
    const std::size_t count = std::min(kBatch, used.size() - start);
    SegmentBatch batch;
    for (std::size_t k = 0; k < count; ++k) batch[k] = std::move(texts[used[start + k]]);
    TranslateSegments(batch);
    for (std::size_t k = 0; k < count; ++k) texts[used[start + k]] = std::move(batch[k]);
  }
}

}  // namespace lexmira
