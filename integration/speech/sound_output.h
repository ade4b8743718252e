// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Where synthesised speech goes: 16-bit mono samples at the synthesiser's rate, handed over in
// the order they are made. The default audio output plays them; a WAV file keeps them.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "base/error.h"

struct audio_object;

namespace lexmira {

// There is no audio output to play speech on (a server, a machine without a sound card or
// sound server).
class NoAudioDevice : public Error {
 public:
  using Error::Error;
};

class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Before the first samples. Throws Error (NoAudioDevice for a missing device).
  virtual void Open(int sampleRate) = 0;
  virtual void Write(const std::int16_t* samples, std::size_t count) = 0;
  // After the last samples. stopped: the reading was cut short and what is still queued for
  // playing is dropped.
  virtual void Close(bool stopped) = 0;
};

// The audio device through pcaudio, the audio library espeak-ng itself plays through, so speech
// reaches the same sound server or card as espeak-ng's own. Writing blocks while the device
// plays, so a reading lasts as long as it sounds.
class AudioDeviceOutput : public SoundOutput {
 public:
  // device: a device name of the sound server or ALSA; empty: the default output.
  explicit AudioDeviceOutput(std::string device = {});
  ~AudioDeviceOutput() override;
  AudioDeviceOutput(const AudioDeviceOutput&) = delete;
  AudioDeviceOutput& operator=(const AudioDeviceOutput&) = delete;

  void Open(int sampleRate) override;
  void Write(const std::int16_t* samples, std::size_t count) override;
  void Close(bool stopped) override;

 private:
  std::string device_;
  audio_object* audio_ = nullptr;
  bool open_ = false;
};

// A RIFF/WAVE file of 16-bit mono PCM; the sizes in its header are filled in by Close.
class WavFileOutput : public SoundOutput {
 public:
  explicit WavFileOutput(std::string path);

  void Open(int sampleRate) override;
  void Write(const std::int16_t* samples, std::size_t count) override;
  void Close(bool stopped) override;

 private:
  std::string path_;
  std::ofstream file_;
  int sampleRate_ = 0;
  std::uint32_t dataBytes_ = 0;
};

}  // namespace lexmira
