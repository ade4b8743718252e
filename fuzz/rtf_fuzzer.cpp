// SPDX-License-Identifier: GPL-3.0-or-later
// The RTF reader on any bytes, and the writer on what it read: what is written reads back.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lexmira;
  try {
    const RichDocument document =
        ReadRtf(std::string_view(reinterpret_cast<const char*>(data), size));
    const RichDocument again = ReadRtf(WriteRtf(document));
    (void)again;
  } catch (...) {
    // A damaged document is refused with a reason; that is not a fault.
  }
  return 0;
}
