// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/speech_reader.h"

#include <QThread>
#include <algorithm>

#include "base/error.h"

namespace lexmira {

// Speaks each text on a thread of its own and keeps the running threads in a list, newest last. A
// SpeechThread owns its output, text and voices, and the stop flag is what the reader changes from
// outside. Its signals are handled on the reader's thread, because the reader is the context of
// both connections, so the list needs no lock. Stop only raises flags; a thread leaves the list
// when its finished signal is handled.
class SpeechThread : public QThread {
  Q_OBJECT

 public:
  SpeechThread(std::unique_ptr<SoundOutput> output, std::u16string text, SpeechVoices voices)
      : output_(std::move(output)), text_(std::move(text)), voices_(std::move(voices)) {}

  void Stop() { stop_ = true; }

 signals:
  void Failed(const QString& reason, bool noAudioDevice);

 protected:
  void run() override {
    try {
      Speak(text_, *output_, stop_, voices_);
    } catch (const NoAudioDevice& e) {
      emit Failed(QString::fromUtf8(e.what()), true);
    } catch (...) {
      emit Failed(QString::fromStdString(CurrentExceptionMessage()), false);
    }
    // The output is destroyed on the thread that used it, before finished is emitted.
    output_.reset();
  }

 private:
  std::unique_ptr<SoundOutput> output_;
  std::u16string text_;
  SpeechVoices voices_;
  std::atomic<bool> stop_{false};
};

SpeechReader::SpeechReader(OutputFactory output, SpeechVoices voices, QObject* parent)
    : QObject(parent), output_(std::move(output)), voices_(std::move(voices)) {}

SpeechReader::~SpeechReader() {
  for (SpeechThread* thread : threads_) thread->Stop();
  // Every flag is up before the first wait, so the threads wind down together. The finished
  // handlers will not run for a reader being destroyed, so the threads are deleted here.
  for (SpeechThread* thread : threads_) {
    thread->wait();
    delete thread;
  }
}

void SpeechReader::Read(std::u16string text) {
  Stop();
  std::unique_ptr<SoundOutput> output;
  try {
    output = output_();
  } catch (...) {
    // The factory runs on the caller's thread, so this signal is emitted before Read returns.
    emit ReadingFailed(QString::fromStdString(CurrentExceptionMessage()), false);
    return;
  }
  auto* thread = new SpeechThread(std::move(output), std::move(text), voices_);
  threads_.push_back(thread);
  connect(thread, &SpeechThread::Failed, this,
          [this, thread](const QString& reason, bool noAudioDevice) {
            if (!threads_.empty() && threads_.back() == thread) {
              emit ReadingFailed(reason, noAudioDevice);
            }
          });
  connect(thread, &QThread::finished, this, [this, thread] {
    // Must come before the erase, after which the list may be empty and back() invalid.
    const bool newest = threads_.back() == thread;
    threads_.erase(std::find(threads_.begin(), threads_.end(), thread));
    thread->deleteLater();
    if (newest) emit ReadingEnded();
  });
  thread->start();
}

void SpeechReader::Stop() {
  for (SpeechThread* thread : threads_) thread->Stop();
}

// Stays true after Stop until the last finished signal has been handled.
bool SpeechReader::Reading() const { return !threads_.empty(); }

}  // namespace lexmira

#include "speech_reader.moc"
