// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A WAV file as the speech tests read it back: the header's fields and the 16-bit samples.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lexmira::testing {

// The defaults double as the result for a file that is refused: not valid, no samples, and 0 from
// both methods.
struct WavFile {
  bool valid = false;
  std::uint32_t sampleRate = 0;
  std::uint16_t channels = 0;
  std::uint16_t bitsPerSample = 0;
  std::vector<std::int16_t> samples;

  // For one channel, 8000 samples at a rate of 16000 give 0.5.
  double Seconds() const { return sampleRate == 0 ? 0 : double(samples.size()) / sampleRate; }
  // The share of samples louder than a whisper: speech has plenty, silence none.
  double LoudShare() const {
    if (samples.empty()) return 0;
    std::size_t loud = 0;
    for (std::int16_t s : samples) {
      if (s > 1000 || s < -1000) ++loud;
    }
    return double(loud) / samples.size();
  }
};

inline WavFile ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
  // Each byte is widened before its shift, since a high byte of 128 or more shifted by 24 would
  // overflow an int.
  auto u32 = [&](std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
           std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
  };
  auto u16 = [&](std::size_t at) { return std::uint16_t(bytes[at] | bytes[at + 1] << 8); };
  WavFile wav;
  // The length test must come first: a missing file gives no bytes, and the later tests index up
  // to byte 43. Both size fields must match exactly, so a file of 1044 bytes needs 1036 at offset
  // 4 and 1000 at offset 40.
  if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
      std::string(bytes.begin() + 8, bytes.begin() + 16) != "WAVEfmt " ||
      std::string(bytes.begin() + 36, bytes.begin() + 40) != "data" || u32(4) != bytes.size() - 8 ||
      u32(40) != bytes.size() - 44 || u16(20) != 1) {
    return wav;
  }
  wav.valid = true;
  wav.channels = u16(22);
  wav.sampleRate = u32(24);
  wav.bitsPerSample = u16(34);
  // An odd last byte is left out, as a sample needs two.
  for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) {
    wav.samples.push_back(static_cast<std::int16_t>(u16(at)));
  }
  return wav;
}

}  // namespace lexmira::testing
