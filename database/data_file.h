#pragma once

// The three framings of the data files. Plain record files are read whole; sized payloads are an
// int32 length L followed by L bytes, inside the masked gzip container; slot tables are a 4-byte
// header (ignored) and a fixed number of int32 slots, also inside the container.
//
// A missing file raises "File not found: …". A damaged file does not raise: what could not be
// read stays zero-filled, as the loaders expect, and ReadReport says what happened.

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

// The L payload bytes of a sized payload; a short or damaged stream leaves the rest zero.
std::string ReadSizedPayload(const std::string& programDir, const std::string& relativeName,
                             ReadReport* report = nullptr);

// slotCount int32 slots; slots that could not be read stay 0.
std::vector<std::int32_t> ReadSlotTable(const std::string& programDir,
                                        const std::string& relativeName, std::size_t slotCount,
                                        ReadReport* report = nullptr);

// Everything the container delivers, for tests and tools.
std::string ReadMaskedGzipStream(const std::string& path, ReadReport* report = nullptr);

}  // namespace lexmira
