// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The masked gzip container of the data files: a gzip stream whose every byte is stored XOR-ed
// with a mask byte that depends only on its offset in the file. Shared by the reader and by the
// data compiler, which must agree on the two constants.

#include <cstdint>

namespace lexmira {

inline constexpr std::int32_t kMaskMultiplier = 1103515245;  // M
inline constexpr std::int32_t kMaskModulus = 2147483629;     // N

// Low 8 bits of (p × M, as a wrapping signed 32-bit product) mod N, the remainder taking the
// sign of the dividend.
constexpr std::uint8_t MaskByte(std::uint32_t offset) {
  const auto product = static_cast<std::int32_t>(offset * static_cast<std::uint32_t>(kMaskMultiplier));
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(product % kMaskModulus) & 0xFF);
}

inline constexpr unsigned char kGzipId1 = 0x1F;
inline constexpr unsigned char kGzipId2 = 0x8B;
inline constexpr unsigned char kGzipDeflate = 8;
inline constexpr unsigned char kGzipFlagText = 0x01;
inline constexpr unsigned char kGzipFlagHeaderCrc = 0x02;
inline constexpr unsigned char kGzipFlagExtra = 0x04;
inline constexpr unsigned char kGzipFlagName = 0x08;
inline constexpr unsigned char kGzipFlagComment = 0x10;
inline constexpr unsigned char kGzipFlagReserved = 0xE0;

// The reader takes the file forward in blocks of this size.
inline constexpr int kMaskedGzipBlock = 16384;

}  // namespace lexmira
