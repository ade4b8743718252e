// SPDX-License-Identifier: GPL-3.0-or-later
// TranslateText on any text over the small data set, towards the language the first byte picks.

#include <cstdint>

#include "engine/engine_state.h"
#include "engine/service.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lexmira;
  if (size == 0) return 0;
  fuzz::SmallDataSet(/*load=*/true);
  TargetLanguage = data[0] % 2 == 0 ? kBulgarian : kEnglish;
  ResetEngine();
  TranslateText(fuzz::AsText(data + 1, size - 1));
  return 0;
}
