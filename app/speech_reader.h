// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reading aloud off the user-interface thread. Each reading runs on a thread of its own; a new
// one raises the stop flag of the one before, which ends within a sound buffer, so the newest
// text is always the one heard. Failures come back as a queued signal, only for the newest
// reading: a reading that was replaced has nothing left to tell the user.

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "integration/speech/speech_engine.h"

namespace lexmira {

class SpeechThread;

class SpeechReader : public QObject {
  Q_OBJECT

 public:
  using OutputFactory = std::function<std::unique_ptr<SoundOutput>()>;

  SpeechReader(OutputFactory output, SpeechVoices voices, QObject* parent = nullptr);
  // Stops the reading and waits for its thread.
  ~SpeechReader() override;

  // Starts reading text, stopping whatever is being read.
  void Read(std::u16string text);
  void Stop();
  // A reading has not ended yet.
  bool Reading() const;

 signals:
  // The newest reading has ended, spoken to the end or stopped.
  void ReadingEnded();
  // The newest reading failed; noAudioDevice: there is no audio output to play it on.
  void ReadingFailed(const QString& reason, bool noAudioDevice);

 private:
  OutputFactory output_;
  SpeechVoices voices_;
  std::vector<SpeechThread*> threads_;  // the newest last
};

}  // namespace lexmira
