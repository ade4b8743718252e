// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The language of the program's own windows and messages: 1 English, 2 Bulgarian (the default).
// Code that chooses a text tests for 1 and takes Bulgarian otherwise. It sits with the filter
// host, its first user, until the desktop program, which reads it from the user's settings, takes
// it over.

#include <atomic>
#include <cstdint>

namespace lexmira {

extern std::atomic<std::int32_t> InterfaceLanguage;

}  // namespace lexmira
