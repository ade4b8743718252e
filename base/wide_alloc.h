// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// NUL-terminated UTF-16 buffers that cross a shared-library boundary. Each side of a plug-in
// boundary frees only what it allocated, so these routines are compiled into every plug-in as
// well as into the program; this unit must therefore depend on nothing else of ours.

#include <cstddef>

namespace lexmira {

// A new copy of buf including its terminating NUL; nullptr for nullptr.
char16_t* WideDup(const char16_t* buf);

// Length in code units up to the NUL; 0 for nullptr.
std::size_t WideLen(const char16_t* buf);

// Releases a buffer made by WideDup (nullptr is accepted).
void WideFree(char16_t* buf);

}  // namespace lexmira
