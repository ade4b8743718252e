// SPDX-License-Identifier: GPL-3.0-or-later

#include "wide_alloc.h"

#include <cstring>
#include <new>

namespace lexmira {

// Measures, copies and frees NUL-terminated UTF-16 buffers; WideDup adds one to WideLen for the
// terminator, so "ab" takes three units, and it returns nullptr when allocation fails.
std::size_t WideLen(const char16_t* buf) {
  if (buf == nullptr) return 0;
  std::size_t n = 0;
  while (buf[n] != 0) ++n;
  return n;
}

char16_t* WideDup(const char16_t* buf) {
  if (buf == nullptr) return nullptr;
  const std::size_t n = WideLen(buf) + 1;
  auto* copy = new (std::nothrow) char16_t[n];
  if (copy != nullptr) std::memcpy(copy, buf, n * sizeof(char16_t));
  return copy;
}

void WideFree(char16_t* buf) { delete[] buf; }

}  // namespace lexmira
