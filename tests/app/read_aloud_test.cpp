// SPDX-License-Identifier: GPL-3.0-or-later
// The Read command as a user gives it: from the Edit menu or a box's pop-up menu, on the focused
// box only, with the question before a long text, off the user-interface thread, a second Read
// stopping the first, and a clear message where there is no speech engine or no audio output.
// The speech goes into WAV files; no audio device is needed.

#include "app/read_aloud.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <chrono>
#include <thread>

#include "app/main_form.h"
#include "app/speech_reader.h"
#include "app_test_support.h"
#include "base/error.h"
#include "filters/interface_language.h"
#include "tests/speech/wav_file.h"

namespace lexmira::testing {

// Answers the long-text question with OK or Cancel, noting its text.
class QuestionAnswerer : public QObject {
 public:
  explicit QuestionAnswerer(QMessageBox::StandardButton answer) : answer_(answer) {
    connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
    timer_.start(5);
  }
  QStringList texts;
  QStringList cancelCaptions;

 private:
  void Look() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr || !box->isVisible() || box->property("answered").toBool()) continue;
      box->setProperty("answered", true);
      texts << box->text();
      cancelCaptions << box->button(QMessageBox::Cancel)->text();
      box->button(answer_)->click();
    }
  }

  QMessageBox::StandardButton answer_;
  QTimer timer_;
};

// What the readings of one test did with their outputs.
struct Outputs {
  std::vector<std::string> files;     // one WAV file per reading, in order
  std::atomic<int> stoppedCloses{0};  // readings cut short
  std::atomic<int> writes{0};
};

// A WAV file that takes its time, as an audio device does while it plays.
class PacedOutput : public WavFileOutput {
 public:
  PacedOutput(std::string path, Outputs& outputs)
      : WavFileOutput(std::move(path)), outputs_(outputs) {}
  void Write(const std::int16_t* samples, std::size_t count) override {
    WavFileOutput::Write(samples, count);
    ++outputs_.writes;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  void Close(bool stopped) override {
    if (stopped) ++outputs_.stoppedCloses;
    WavFileOutput::Close(stopped);
  }

 private:
  Outputs& outputs_;
};

class ReadAloudTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<TestEngine> engine_;
  std::unique_ptr<Program> program_;
  Outputs outputs_;

  StartupOptions Options(bool paced = false) {
    MakeProgramDir(*dir_);
    StartupOptions options = TestOptions(*dir_, engine_.get());
    options.speechOutput = [this, paced]() -> std::unique_ptr<SoundOutput> {
      const std::string path =
          (dir_->path() / ("reading" + std::to_string(outputs_.files.size()) + ".wav")).string();
      outputs_.files.push_back(path);
      if (paced) return std::make_unique<PacedOutput>(path, outputs_);
      return std::make_unique<WavFileOutput>(path);
    };
    return options;
  }
  void Start(StartupOptions options) {
    program_ = std::make_unique<Program>(std::move(options));
    program_->Start({});
  }
  TMainForm& Form() { return *program_->MainForm(); }
  SpeechReader* Reader() { return Form().findChild<SpeechReader*>(); }
  QAction* Action(const char* name) {
    return Form().findChild<QAction*>(QString::fromLatin1(name));
  }
  void Focus(QWidget* widget) {
    QApplication::setActiveWindow(&Form());
    widget->setFocus();
    QTRY_VERIFY(widget->hasFocus());
  }
  // Reads the box through the menu item and waits for the reading to end.
  void ReadAndWait(QTextEdit* box, const char* item = "Read1") {
    Focus(box);
    QSignalSpy ended(Reader(), &SpeechReader::ReadingEnded);
    Action(item)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
  }

 private slots:
  void init() {
    ResetEngineState();
    dir_ = std::make_unique<TempDir>();
    engine_ = std::make_unique<TestEngine>();
    outputs_.files.clear();
    outputs_.stoppedCloses = 0;
    outputs_.writes = 0;
  }

  void cleanup() {
    program_.reset();
    ResetEngineState();
  }

  void theFocusedBoxIsReadByTheVoiceOfItsLanguage() {
    Start(Options());
    QVERIFY(Form().SpeechAvailable());
    Form().Input()->setPlainText(QStringLiteral("Утре сутринта ще отидем на пазара за плодове."));
    Form().OutPut()->setPlainText(
        QStringLiteral("Tomorrow morning we will go to the market for fruit."));
    ReadAndWait(Form().Input());
    ReadAndWait(Form().OutPut(), "Read");  // the pop-up menu's item
    QCOMPARE(outputs_.files.size(), 2u);
    for (const std::string& file : outputs_.files) {
      const WavFile wav = ReadWav(file);
      QVERIFY2(wav.valid, file.c_str());
      QVERIFY(wav.Seconds() > 1.0 && wav.Seconds() < 6.0);
      QVERIFY(wav.LoudShare() > 0.3);
    }
  }

  void withTheFocusElsewhereNothingIsRead() {
    Start(Options());
    Form().Input()->setPlainText(QStringLiteral("Нещо за четене."));
    Focus(Form().findChild<QComboBox*>(QStringLiteral("LangCombo")));
    Action("Read1")->trigger();
    QTest::qWait(100);
    QVERIFY(outputs_.files.empty());
    QVERIFY(!Reader()->Reading());
  }

  void aLongTextIsReadOnlyAfterTheQuestion() {
    Start(Options());
    const QString sentence = QStringLiteral("Дълъг текст. ");       // 13 characters
    QString exactly = sentence.repeated(23) + QStringLiteral("x");  // 300
    QCOMPARE(exactly.size(), 300);

    {
      QuestionAnswerer answers(QMessageBox::Cancel);
      Form().Input()->setPlainText(exactly);
      ReadAndWait(Form().Input());
      QVERIFY(answers.texts.isEmpty());
      QCOMPARE(outputs_.files.size(), 1u);

      // One character more, and a character outside the BMP is one character.
      Form().Input()->setPlainText(exactly + QString::fromUtf8("😀"));
      Focus(Form().Input());
      Action("Read1")->trigger();
      QCOMPARE(answers.texts,
               QStringList{QStringLiteral(
                   "Текстът е над 300 знака. Наистина ли желаете да бъде прочетен?")});
      QCOMPARE(answers.cancelCaptions, QStringList{QStringLiteral("Отказ")});
      QTest::qWait(100);
      QCOMPARE(outputs_.files.size(), 1u);  // cancelled: nothing read
    }
    {
      QuestionAnswerer answers(QMessageBox::Ok);
      Form().Input()->setPlainText(exactly + QStringLiteral("y"));
      ReadAndWait(Form().Input());
      QCOMPARE(answers.texts.size(), 1);
      QCOMPARE(outputs_.files.size(), 2u);
      QVERIFY(ReadWav(outputs_.files.back()).Seconds() > 10.0);
    }
    InterfaceLanguage = kEnglish;
    {
      QuestionAnswerer answers(QMessageBox::Cancel);
      Form().Input()->setPlainText(exactly + QStringLiteral("y"));
      Focus(Form().Input());
      Action("Read1")->trigger();
      QCOMPARE(answers.texts,
               QStringList{QStringLiteral(
                   "The text is over 300 characters long. Do you really want it to be read?")});
      QCOMPARE(answers.cancelCaptions, QStringList{QStringLiteral("Cancel")});
    }
  }

  void readingLeavesTheWindowFreeAndASecondReadStopsTheFirst() {
    Start(Options(true));
    Form().Input()->setPlainText(
        QStringLiteral("Това е дълъг разказ, който би се чел много дълго, ако никой не го спре. ")
            .repeated(3));
    Focus(Form().Input());
    Action("Read1")->trigger();
    // The command has returned while the reading goes on.
    QVERIFY(Reader()->Reading());
    QTRY_VERIFY(outputs_.writes.load() >= 2);
    QCOMPARE(outputs_.stoppedCloses.load(), 0);

    Form().Input()->setPlainText(QStringLiteral("Кратко."));
    QSignalSpy ended(Reader(), &SpeechReader::ReadingEnded);
    Action("Read1")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    QCOMPARE(outputs_.stoppedCloses.load(), 1);  // the first, cut short
    QCOMPARE(outputs_.files.size(), 2u);
    const WavFile second = ReadWav(outputs_.files[1]);
    QVERIFY(second.valid && second.Seconds() > 0.3 && second.Seconds() < 3.0);
    QVERIFY(!Reader()->Reading());

    // Closing the program in the middle of a reading stops it rather than waiting it out.
    Form().Input()->setPlainText(
        QStringLiteral("Още един дълъг разказ, който никой не дочаква. ").repeated(5));
    Focus(Form().Input());
    const int writtenBefore = outputs_.writes.load();
    Action("Read1")->trigger();
    QTRY_VERIFY(outputs_.writes.load() > writtenBefore);
    program_.reset();
    QCOMPARE(outputs_.stoppedCloses.load(), 2);
  }

  void withoutAnAudioOutputReadSaysSo() {
    MessageBoxAnswerer boxes;
    StartupOptions options = Options();
    options.speechOutput = [] { return std::make_unique<AudioDeviceOutput>("lexmira-no-such"); };
    Start(std::move(options));
    Form().Input()->setPlainText(QStringLiteral("Няма кой да чуе това."));
    Focus(Form().Input());
    Action("Read1")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.Texts(), QStringList{Q(NoAudioOutputMessage(false))}, 10000);
    QTRY_VERIFY(!Reader()->Reading());
  }

  void withoutVoicesReadSaysTheEngineIsMissing() {
    MessageBoxAnswerer boxes;
    StartupOptions options = Options();
    options.countVoices = [] { return 0; };
    Start(std::move(options));
    QVERIFY(!Form().SpeechAvailable());
    Focus(Form().Input());
    Action("Read1")->trigger();
    InterfaceLanguage = kEnglish;
    Action("Read")->trigger();
    QCOMPARE(boxes.Texts(),
             (QStringList{
                 QStringLiteral("За да бъде прочетен текста, трябва да имате инсталиран espeak-ng"),
                 QStringLiteral("espeak-ng should be installed for the text to be read")}));
    QVERIFY(outputs_.files.empty());

    program_.reset();
    dir_ = std::make_unique<TempDir>();
    options = Options();
    options.countVoices = []() -> std::int32_t { throw Error("espeak-ng: no data"); };
    Start(std::move(options));  // the probe's failure is no start-up failure
    QVERIFY(!Form().SpeechAvailable());
    QVERIFY(!program_->Terminated());
  }
};

}  // namespace lexmira::testing

QTEST_MAIN(lexmira::testing::ReadAloudTest)
#include "read_aloud_test.moc"
