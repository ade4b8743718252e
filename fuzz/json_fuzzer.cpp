// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON translation API on any body, over the small data set.

#include <cstdint>
#include <string_view>

#include "engine/engine_state.h"
#include "fuzz/fuzz_support.h"
#include "integration/translate_api.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lexmira;
  fuzz::SmallDataSet(/*load=*/true);
  const ApiAnswer answer = ApiTranslate(std::string_view(reinterpret_cast<const char*>(data), size),
                                        [] { return std::int32_t{kBulgarian}; });
  (void)answer;
  return 0;
}
