// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/read_aloud.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>

#include "app/logs.h"
#include "app/main_form.h"
#include "app/message_box.h"
#include "app/program.h"
#include "app/speech_reader.h"
#include "filters/interface_language.h"

namespace lexmira {

namespace {

// Reads the text of the focused edit box aloud, or tells the user why it can't. ProbeSpeech finds
// out whether there are voices and creates the reader; ReadClick depends on both, so the probe has
// to run first. ReadClick then takes the box's plain text, asks ConfirmReading about a long one
// and hands it to the reader. A failure comes back through the ReadingFailed signal, which is
// logged and shown in the interface language of that moment.
QString Q(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)); }

bool English() { return InterfaceLanguage.load() == kEnglish; }

}  // namespace

std::u16string_view NoSpeechEngineMessage(bool english) {
  return english ? u"espeak-ng should be installed for the text to be read"
                 : u"За да бъде прочетен текста, трябва да имате инсталиран espeak-ng";
}

std::u16string_view LongTextQuestion(bool english) {
  return english ? u"The text is over 300 characters long. Do you really want it to be read?"
                 : u"Текстът е над 300 знака. Наистина ли желаете да бъде прочетен?";
}

std::u16string_view NoAudioOutputMessage(bool english) {
  return english ? u"There is no audio output to read the text on. Connect a sound device or "
                   u"start the sound server, then try again."
                 : u"Няма звуков изход, на който да бъде прочетен текстът. Свържете звуково "
                   u"устройство или стартирайте звуковия сървър и опитайте отново.";
}

std::u16string ReadingFailedMessage(bool english, std::u16string_view reason) {
  return (english ? std::u16string(u"The text could not be read: ")
                  : std::u16string(u"Текстът не може да бъде прочетен: ")) +
         std::u16string(reason);
}

std::size_t CharacterCount(std::u16string_view text) {
  std::size_t count = 0;
  for (char16_t c : text) {
    // Skips the low half of a surrogate pair, so U+1F600, stored as D83D DE00, counts once through
    // its high half.
    if (c < 0xDC00 || c > 0xDFFF) ++count;
  }
  return count;
}

bool ConfirmReading(QWidget* parent, std::u16string_view text, bool english) {
  // Exactly 300 characters still pass without a question; 301 bring up the box.
  if (CharacterCount(text) <= kLongTextThreshold) return true;
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmation"),
                  Q(LongTextQuestion(english)), QMessageBox::Ok | QMessageBox::Cancel, parent);
  box.setObjectName(QStringLiteral("ReadConfirmation"));
  box.button(QMessageBox::Cancel)
      ->setText(english ? QStringLiteral("Cancel") : QStringLiteral("Отказ"));
  box.setDefaultButton(QMessageBox::Ok);
  return box.exec() == QMessageBox::Ok;
}

void TMainForm::ProbeSpeech() {
  const StartupOptions& options = program_.Options();
  // Cleared first, so a missing countVoices or one that throws leaves reading switched off.
  speechAvailable_ = false;
  try {
    if (options.countVoices) speechAvailable_ = options.countVoices() > 0;
  } catch (...) {
    // Without a usable speech engine the program simply cannot read aloud.
  }
  // A repeated probe only refreshes speechAvailable_. Connecting again would show each failure
  // twice.
  if (speechReader_ != nullptr) return;
  speechReader_ = new SpeechReader(options.speechOutput, options.speechVoices, this);
  connect(speechReader_, &SpeechReader::ReadingFailed, this,
          [](const QString& reason, bool noAudioDevice) {
            // The log keeps the reason even when the message shown is the general one about audio
            // output, which leaves it out.
            WriteLog(u"Read: " + reason.toStdU16String(), false);
            ShowMessageBox(noAudioDevice ? std::u16string(NoAudioOutputMessage(English()))
                                         : ReadingFailedMessage(English(), reason.toStdU16String()),
                           kErrorMessage, kOkButton);
          });
}

void TMainForm::ReadClick() {
  if (!speechAvailable_) {
    ShowMessageBox(NoSpeechEngineMessage(English()), kErrorMessage, kOkButton);
    return;
  }
  QTextEdit* box = FocusedBox();
  if (box == nullptr) return;
  std::u16string text = box->toPlainText().toStdU16String();
  if (!ConfirmReading(this, text, English())) return;
  speechReader_->Read(std::move(text));
}

void TMainForm::Read1Click() { ReadClick(); }

}  // namespace lexmira
