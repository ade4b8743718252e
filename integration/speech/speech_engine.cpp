// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/speech/speech_engine.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <exception>
#include <mutex>

#include "integration/speech/espeak_phonemes.h"
#include "integration/speech/speech_markup.h"

namespace lexmira {

namespace {

std::mutex& SynthesiserLock() {
  static std::mutex lock;
  return lock;
}

bool initialised = false;

std::string StatusMessage(espeak_ng_STATUS status) {
  char buffer[512] = {};
  espeak_ng_GetStatusCodeMessage(status, buffer, sizeof buffer);
  return buffer;
}

// Under the lock. Retried on the next call when it fails, so installing the data later helps
// without a restart. espeak-ng sets LC_CTYPE to a UTF-8 locale here, which its letter tests need.
void Initialise() {
  if (initialised) return;
  espeak_ng_InitializePath(nullptr);
  espeak_ng_ERROR_CONTEXT context = nullptr;
  espeak_ng_STATUS status = espeak_ng_Initialize(&context);
  espeak_ng_ClearErrorContext(&context);
  if (status != ENS_OK) throw Error("espeak-ng: " + StatusMessage(status));
  // Synchronous: synthesis runs on the calling thread and hands every buffer to the callback,
  // which plays it and can stop the reading.
  status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
  if (status != ENS_OK) throw Error("espeak-ng: " + StatusMessage(status));
  initialised = true;
}

// The reading in progress, for the callback; set under the lock.
struct Reading {
  SoundOutput* output;
  const std::atomic<bool>* stop;
  std::exception_ptr failure;
};
Reading* current = nullptr;

int TakeSound(short* samples, int count, espeak_EVENT*) {
  Reading* reading = current;
  if (reading == nullptr) return 1;
  if (samples != nullptr && count > 0) {
    try {
      reading->output->Write(reinterpret_cast<const std::int16_t*>(samples),
                             static_cast<std::size_t>(count));
    } catch (...) {
      reading->failure = std::current_exception();
      return 1;
    }
  }
  return reading->stop->load() ? 1 : 0;
}

// A voice's languages: a priority byte, then a NUL-terminated name, repeated; an empty name ends.
bool SpeaksLanguage(const espeak_VOICE& voice, std::string_view language) {
  const char* at = voice.languages;
  if (at == nullptr) return false;
  while (*at != 0) {
    const std::string_view name(at + 1);
    if (name == language) return true;
    at += 1 + name.size() + 1;
  }
  return false;
}

void CloseQuietly(SoundOutput& output) {
  try {
    output.Close(true);
  } catch (...) {
    // The reading has failed already; that failure is the one to report.
  }
}

}  // namespace

SpeechPlan PlanSpeech(std::u16string_view text, bool bulgarianVoiceInstalled,
                      const SpeechVoices& voices) {
  SpeechPlan plan;
  if (!ContainsCyrillic(text)) {
    plan.voice = voices.english;
    plan.input = EscapeSpeechText(text);
  } else if (bulgarianVoiceInstalled) {
    plan.voice = voices.bulgarian;
    plan.input = EscapeSpeechText(text);
  } else {
    plan.voice = voices.english;
    plan.input = MarkupToEspeakInput(MakeSpeechMarkup(text));
    plan.phonemeInput = true;
    plan.markupFallback = true;
  }
  return plan;
}

std::int32_t CountVoices() {
  std::lock_guard lock(SynthesiserLock());
  Initialise();
  std::int32_t count = 0;
  for (const espeak_VOICE** voice = espeak_ListVoices(nullptr); voice != nullptr && *voice;
       ++voice) {
    ++count;
  }
  return count;
}

bool VoiceInstalled(std::string_view languageOrName) {
  std::lock_guard lock(SynthesiserLock());
  Initialise();
  for (const espeak_VOICE** voice = espeak_ListVoices(nullptr); voice != nullptr && *voice;
       ++voice) {
    if (SpeaksLanguage(**voice, languageOrName)) return true;
    if ((*voice)->name != nullptr && languageOrName == (*voice)->name) return true;
  }
  return false;
}

SpeechEnd Speak(std::u16string_view text, SoundOutput& output, const std::atomic<bool>& stop,
                const SpeechVoices& voices) {
  return Speak(PlanSpeech(text, VoiceInstalled(voices.bulgarian), voices), output, stop);
}

SpeechEnd Speak(const SpeechPlan& plan, SoundOutput& output, const std::atomic<bool>& stop) {
  std::lock_guard lock(SynthesiserLock());
  // A reading replaced by a newer one before it could start is not started at all.
  if (stop.load()) return SpeechEnd::kStopped;
  Initialise();
  espeak_ng_STATUS status = espeak_ng_SetVoiceByName(plan.voice.c_str());
  if (status != ENS_OK) {
    throw Error("Speak: espeak-ng has no voice \"" + plan.voice + "\": " + StatusMessage(status));
  }
  output.Open(espeak_ng_GetSampleRate());

  Reading reading{&output, &stop, nullptr};
  current = &reading;
  espeak_SetSynthCallback(TakeSound);
  unsigned flags = espeakCHARS_UTF8 | espeakSSML;
  if (plan.phonemeInput) flags |= espeakPHONEMES;
  status = espeak_ng_Synthesize(plan.input.c_str(), plan.input.size() + 1, 0, POS_CHARACTER, 0,
                                flags, nullptr, nullptr);
  current = nullptr;

  if (reading.failure != nullptr) {
    CloseQuietly(output);
    std::rethrow_exception(reading.failure);
  }
  if (status == ENS_SPEECH_STOPPED) {
    output.Close(true);
    return SpeechEnd::kStopped;
  }
  if (status != ENS_OK) {
    CloseQuietly(output);
    throw Error("Speak: espeak-ng: " + StatusMessage(status));
  }
  output.Close(false);
  return SpeechEnd::kFinished;
}

}  // namespace lexmira
