// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the translation service makes of some runs handed to it as one batch: what each of those
// runs must come back as when the word processor's runs are translated together.

#include <string>
#include <vector>

#include "base/encoding.h"
#include "engine/service.h"

namespace lexmira::testing {

inline std::vector<std::string> TranslatedAsOneBatch(const std::vector<std::string>& runs) {
  SegmentBatch batch;
  for (std::size_t i = 0; i < runs.size(); ++i) batch[i] = Utf8ToWide(runs[i]);
  TranslateSegments(batch);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < runs.size(); ++i) out.push_back(WideToUtf8(batch[i]));
  return out;
}

}  // namespace lexmira::testing
