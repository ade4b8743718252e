// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The three framings of the data files. Plain record files are read whole; sized payloads are an
// int32 length L followed by L bytes, inside the masked gzip container; slot tables are a 4-byte
// header (ignored) and a fixed number of int32 slots, also inside the container.
//
// A missing file raises "File not found: …". A damaged file (a stream that ends early or fails
// its CRC-32, a file that differs from the data set's manifest) raises an error naming the file,
// "DATA/WORDS.DAT: CRC mismatch"; a caller that passes a ReadReport gets what could be read and
// the report instead. Nothing is made up for what the file does not hold.

#include <cstdint>
#include <string>
#include <vector>

namespace lexmira {

// L is trusted, within reason: a length beyond this is treated as damage, not allocated.
inline constexpr std::int64_t kMaxPayloadBytes = std::int64_t{256} << 20;

struct ReadReport {
  bool complete = true;  // false when the stream ended early or had a data error
  std::string problem;
};

// The whole file, unmasked and unframed.
std::string ReadPlainFile(const std::string& programDir, const std::string& relativeName);

// The L payload bytes of a sized payload (fewer, with a report, when the stream is short). The
// stream is read to its end, so that its checksums are verified; what follows L is not used.
std::string ReadSizedPayload(const std::string& programDir, const std::string& relativeName,
                             ReadReport* report = nullptr);

// slotCount int32 slots; with a report, slots that could not be read are -1 (empty).
std::vector<std::int32_t> ReadSlotTable(const std::string& programDir,
                                        const std::string& relativeName, std::size_t slotCount,
                                        ReadReport* report = nullptr);

// Everything the container delivers, for tests and tools.
std::string ReadMaskedGzipStream(const std::string& path, ReadReport* report = nullptr);

}  // namespace lexmira
