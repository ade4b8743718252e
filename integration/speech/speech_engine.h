// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reading aloud through espeak-ng. Bulgarian text (any letter А..я) goes to the Bulgarian voice;
// when that voice is not installed, its speech mark-up goes to the English voice as phonemes.
// Other text goes to the English voice as it stands. Everything is handed over as UTF-8 SSML,
// the user's "<" and "&" escaped.
//
// espeak-ng is one synthesiser per process: every call below takes its lock, so readings on
// different threads follow one another. A reading is stopped between two sound buffers (a few
// tens of milliseconds) once its stop flag is raised.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "integration/speech/sound_output.h"

namespace lexmira {

// The espeak-ng voices, by name or language.
struct SpeechVoices {
  std::string bulgarian = "bg";
  std::string english = "en";
};

// What espeak-ng is given for one text.
struct SpeechPlan {
  std::string voice;
  std::string input;            // UTF-8 SSML
  bool phonemeInput = false;    // [[…]] groups in input are phonemes of the voice
  bool markupFallback = false;  // Bulgarian read through the speech mark-up
};

SpeechPlan PlanSpeech(std::u16string_view text, bool bulgarianVoiceInstalled,
                      const SpeechVoices& voices = {});

enum class SpeechEnd { kFinished, kStopped };

// The number of voices espeak-ng offers. Throws Error when espeak-ng cannot start (its data is
// missing).
std::int32_t CountVoices();

// An installed voice speaks this language ("bg", "en-us") or has this name.
bool VoiceInstalled(std::string_view languageOrName);

// Reads text into output and returns when the speech has been played out, or when stop was
// raised. Throws NoAudioDevice when output cannot open, Error for anything else.
SpeechEnd Speak(std::u16string_view text, SoundOutput& output, const std::atomic<bool>& stop,
                const SpeechVoices& voices = {});
SpeechEnd Speak(const SpeechPlan& plan, SoundOutput& output, const std::atomic<bool>& stop);

}  // namespace lexmira
