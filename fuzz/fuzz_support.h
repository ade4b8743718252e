// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the harnesses share: a small data set compiled once per process by our own compiler into
// a temporary program directory, and the fuzzer's bytes taken as text.

#include <cstddef>
#include <cstdint>
#include <string>

namespace lexmira::fuzz {

// The program directory (ending in "/") holding the compiled small data set; compiled and
// written the first time it is asked for. With load, the translator is loaded from it too.
const std::string& SmallDataSet(bool load);

// The bytes as UTF-16 text without NUL characters (what reaches the engine and the filters):
// valid UTF-8 is decoded, anything else is taken byte by byte.
std::u16string AsText(const std::uint8_t* data, std::size_t size);

}  // namespace lexmira::fuzz
