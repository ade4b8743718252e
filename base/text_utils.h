// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Text routines shared by the program and, as their own compiled copies, by the filter plug-ins.
// Two string kinds live side by side: UTF-16 for everything the user sees or the engine works on,
// single-byte (code page 1251 in practice) for data-file keys, numbers and file names.
// Positions are 1-based, as everywhere else in the system.

#include <cstdint>
#include <string>
#include <string_view>

namespace lexmira {

// --- UTF-16 ---

// The characters start … start+count−1, count cut to what the text holds; empty when start is
// past the end or count <= 0. A start below 1 counts from 1, the text's first character.
std::u16string WideCopy(std::u16string_view text, int start, int count);

// 1-based position of the first occurrence of needle, 0 when absent; 1 for an empty needle.
int WidePos(std::u16string_view needle, std::u16string_view text);

// Every occurrence of old replaced by replacement, scanning on after each replacement.
std::u16string WideReplaceAll(std::u16string_view text, std::u16string_view old,
                              std::u16string_view replacement);

// Bytes 0xC0..0xFF become U+0410..U+044F; any other byte b becomes U+00bb. This is not a full
// code-page conversion (0xA8 stays U+00A8): it widens the letter tables, which hold only А..я.
std::u16string Cp1251LettersToWide(std::string_view text);

// Trim of everything up to U+0020 at both ends: spaces, line breaks and control characters.
std::u16string WideTrim(std::u16string_view text);

// --- single-byte ---

// Upper-case hexadecimal, most significant digit first, zero-padded.
std::string HexWord(std::uint16_t value);
std::string HexLong(std::uint32_t value);

// Bytes 0x61..0x7A, 0xA0..0xBF and 0xE0..0xFF lowered by 0x20 (upper-cases Latin and the
// Cyrillic А..я in code page 1251); every other byte stays.
std::string UpperAnsi(std::string_view text);

// Pairs of hexadecimal digits (either case) to bytes, high digit first; an odd last digit is
// ignored and a character that is not a hexadecimal digit counts as 0.
std::string HexPairsToBytes(std::string_view text);

std::string ReplaceAllAnsi(std::string_view text, std::string_view old,
                           std::string_view replacement);

// Leading spaces skipped, optional sign, decimal digits, or hexadecimal after "$", "x" or "0x";
// the value read before the first invalid character (0 when there is none). Wraps at 32 bits.
std::int32_t ParseInt(std::string_view text);

}  // namespace lexmira
