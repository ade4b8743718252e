// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The writing side of the data-file container and framings: the exact inverse of the readers in
// database/, sharing their constants.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexmira::datac {

// XOR with the offset-dependent mask, offsets counted from the start of the file.
std::string MaskBytes(std::string_view data);

struct GzipOptions {
  int members = 1;            // the data is cut into this many concatenated members
  std::string fileName;       // written as the optional name field when not empty
  std::string comment;        // written as the optional comment field when not empty
  std::string extra;          // written as the optional extra field when not empty
  bool headerCrc = false;     // writes the optional header check
};

// An unmasked gzip stream of real deflate members.
std::string Gzip(std::string_view data, const GzipOptions& options = {});

// Gzip, then masked: what the loaders open as a masked gzip file.
std::string MaskedGzip(std::string_view data, const GzipOptions& options = {});

// An int32 length L followed by the L payload bytes.
std::string SizedPayload(std::string_view payload);

// A 4-byte header (0) followed by the slots.
std::string SlotTable(const std::vector<std::int32_t>& slots);

}  // namespace lexmira::datac
