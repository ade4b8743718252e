// SPDX-License-Identifier: GPL-3.0-or-later
// The tokenizer walks any text to its end, always moving forward.

#include <cstdint>
#include <cstdlib>

#include "engine/tokenizer.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lexmira;
  const std::u16string text = fuzz::AsText(data, size);
  int position = 1;
  for (std::size_t tokens = 0; position <= static_cast<int>(text.size()); ++tokens) {
    const int before = position;
    SkipToToken(text, position);
    ReadToken(text, position);
    if (position <= before || tokens > text.size()) std::abort();
  }
  return 0;
}
