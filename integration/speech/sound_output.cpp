// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/speech/sound_output.h"

#include <pcaudiolib/audio.h>

#include <algorithm>
#include <array>
#include <limits>

namespace lexmira {

namespace {

// Delivers 16-bit mono samples to an audio device through pcaudiolib or to a WAV file. Both
// outputs are used in the order Open, Write for each buffer, Close. The device object is created
// by the first Open, survives Close for reuse and is destroyed with its owner. The file starts
// with a header that counts no samples; Write adds up the bytes, and Close writes the header again
// with the total.
constexpr char kApplicationName[] = "Lexmira";
constexpr char kStreamDescription[] = "Reading aloud";

std::string AudioMessage(audio_object* audio, int error) {
  const char* text = audio_object_strerror(audio, error);
  return text != nullptr ? std::string(text) : "error " + std::to_string(error);
}

// Little-endian fields of the WAV header.
void Put16(std::array<char, 44>& header, std::size_t at, std::uint16_t value) {
  header[at] = static_cast<char>(value & 0xFF);
  header[at + 1] = static_cast<char>(value >> 8);
}
void Put32(std::array<char, 44>& header, std::size_t at, std::uint32_t value) {
  // Lowest byte first on any host: 44100 (0xAC44) is stored as 44 AC 00 00.
  for (std::size_t i = 0; i < 4; ++i) header[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The canonical 44-byte header: "RIFF" size "WAVE", a 16-byte "fmt " chunk, then "data" size.
std::array<char, 44> WavHeader(int sampleRate, std::uint32_t dataBytes) {
  constexpr std::uint16_t kChannels = 1;
  constexpr std::uint16_t kBitsPerSample = 16;
  std::array<char, 44> header{};
  const auto rate = static_cast<std::uint32_t>(sampleRate);
  std::copy_n("RIFF", 4, header.begin());
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
  Put32(header, 4, 36 + dataBytes);
  std::copy_n("WAVEfmt ", 8, header.begin() + 8);
  Put32(header, 16, 16);
  Put16(header, 20, 1);  // PCM
  Put16(header, 22, kChannels);
  Put32(header, 24, rate);
  // Bytes per second: a rate of 22050 gives 44100.
  Put32(header, 28, rate * kChannels * kBitsPerSample / 8);
  Put16(header, 32, kChannels * kBitsPerSample / 8);
  Put16(header, 34, kBitsPerSample);
  std::copy_n("data", 4, header.begin() + 36);
  Put32(header, 40, dataBytes);
  return header;
}

}  // namespace

AudioDeviceOutput::AudioDeviceOutput(std::string device) : device_(std::move(device)) {}

AudioDeviceOutput::~AudioDeviceOutput() {
  if (audio_ == nullptr) return;
  if (open_) audio_object_close(audio_);
  audio_object_destroy(audio_);
}

void AudioDeviceOutput::Open(int sampleRate) {
  if (audio_ == nullptr) {
    audio_ = create_audio_device_object(device_.empty() ? nullptr : device_.c_str(),
                                        kApplicationName, kStreamDescription);
    if (audio_ == nullptr) throw NoAudioDevice("no audio output is available");
  }
  const int error = audio_object_open(audio_, AUDIO_OBJECT_FORMAT_S16LE,
                                      static_cast<std::uint32_t>(sampleRate), 1);
  if (error != 0) throw NoAudioDevice(AudioMessage(audio_, error));
  // Set only after success, so that Close and the destructor don't close a device that failed to
  // open.
  open_ = true;
}

void AudioDeviceOutput::Write(const std::int16_t* samples, std::size_t count) {
  // The library takes the length in bytes, not in samples.
  const int error = audio_object_write(audio_, samples, count * sizeof(std::int16_t));
  if (error != 0) throw Error("audio output: " + AudioMessage(audio_, error));
}

void AudioDeviceOutput::Close(bool stopped) {
  if (!open_) return;
  // Flushing drops the queued sound, draining waits until it has been played; either must come
  // before the device is closed.
  if (stopped) {
    audio_object_flush(audio_);
  } else {
    audio_object_drain(audio_);
  }
  audio_object_close(audio_);
  open_ = false;
}

WavFileOutput::WavFileOutput(std::string path) : path_(std::move(path)) {}

void WavFileOutput::Open(int sampleRate) {
  file_.open(path_, std::ios::binary | std::ios::trunc);
  const std::array<char, 44> header = WavHeader(sampleRate, 0);
  file_.write(header.data(), header.size());
  // Also catches a failed open, since the stream's error state stays set.
  if (!file_) throw Error("cannot write \"" + path_ + "\"");
  dataBytes_ = 0;
  sampleRate_ = sampleRate;
}

void WavFileOutput::Write(const std::int16_t* samples, std::size_t count) {
  const std::size_t bytes = count * sizeof(std::int16_t);
  // Subtracting from the limit avoids overflow in the sum. The check precedes the writing, so a
  // refused buffer leaves the file and dataBytes_ unchanged.
  if (bytes > std::numeric_limits<std::uint32_t>::max() - 44 - dataBytes_) {
    throw Error("\"" + path_ + "\" would outgrow the WAV format");
  }
  for (std::size_t i = 0; i < count; ++i) {
    const auto value = static_cast<std::uint16_t>(samples[i]);
    const char bytes2[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    file_.write(bytes2, 2);
  }
  dataBytes_ += static_cast<std::uint32_t>(bytes);
  if (!file_) throw Error("cannot write \"" + path_ + "\"");
}

void WavFileOutput::Close(bool) {
  // Without an open file, as after an earlier Close, there is no header to complete.
  if (!file_.is_open()) return;
  const std::array<char, 44> header = WavHeader(sampleRate_, dataBytes_);
  file_.seekp(0);
  file_.write(header.data(), header.size());
  file_.close();
  // Tested after closing, because buffered bytes may fail to reach the disk only then; an earlier
  // write error shows here too.
  if (file_.fail()) throw Error("cannot write \"" + path_ + "\"");
}

}  // namespace lexmira
