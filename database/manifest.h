// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The manifest of a data set: one line per file of DATA/ with its size and CRC-32, written by the
// data compiler beside the files and checked by the readers as they read each file, so that a
// truncated, emptied or altered file stops start-up with its name instead of loading as a
// smaller store.
//
//   # Lexmira data set manifest
//   ATTRS.DAT 2880 1c291ca3
//   cols.HDR 1204 00ff12a0
//
// Names are the file names inside DATA/, compared without regard to letter case; the size is
// decimal, the CRC-32 (zlib's) eight hexadecimal digits.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexmira {

inline constexpr std::string_view kManifestFileName = "MANIFEST.TXT";

struct ManifestEntry {
  std::string name;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};

// What one data file's bytes measure; accumulated by the readers as the bytes go by.
struct FileDigest {
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  void Add(const void* data, std::size_t n);
};

std::string FormatManifest(const std::vector<ManifestEntry>& entries);
// Raises an Error naming the manifest and the line for a line that does not parse.
std::vector<ManifestEntry> ParseManifest(std::string_view text);

// Checks a data file just read against the manifest in its directory. Raises an Error
// "damaged (…)" when size or checksum differ (the caller names the file), and one naming the
// manifest when the manifest itself is damaged.
// A directory without a manifest (a hand-made data set) checks nothing; the loader warns of it
// once, see CheckManifestPresent.
void CheckAgainstManifest(const std::filesystem::path& file, const FileDigest& digest);

// Whether programDir's DATA/ has a manifest; warns once on standard error when it has none.
bool CheckManifestPresent(const std::string& programDir);

}  // namespace lexmira
