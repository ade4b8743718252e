// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven as a user drives it: typing, choosing the filter and the direction,
// translating, interrupting, loading and saving, the clipboard, and the start-up around it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QClipboard>
#include <QComboBox>
#include <QFileSystemModel>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <fstream>
#include <thread>

#include "app/application_messages.h"
#include "app/main_form.h"
#include "app/progress_dialog.h"
#include "app/run_state.h"
#include "app_test_support.h"
#include "base/error.h"

namespace lexmira::testing {

// Runs the whole program in-process against a test engine that returns Latin words in capitals, so
// a translation is recognised by its upper case. Each private slot below is a test; init gives it
// a new folder and engine, the test starts the program on them, finds widgets by object name and
// clicks or types, and cleanup takes the program down. Translation happens on a worker thread, so
// results are awaited through signals or retrying checks. Signal spies and the helpers that answer
// modal boxes have to exist before the click that needs them. Stop flag, target language and
// engine limits are process-wide, which is why they are reset around every test.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<TestEngine> engine_;
  // Declared last and so destroyed first: the start-up options carry a plain pointer to the
  // engine, which must outlive the program.
  std::unique_ptr<Program> program_;

  Program& Start(StartupOptions options, const QStringList& arguments = {}) {
    // The new Program is built before the assignment destroys the old one. A test that starts
    // twice therefore resets program_ first, so that two programs never exist together.
    program_ = std::make_unique<Program>(std::move(options));
    // The result is dropped here; a test that cares whether start-up succeeded calls
    // Program::Start itself.
    program_->Start(arguments);
    return *program_;
  }
  Program& StartWith(const std::vector<std::string>& plugins = {"libtxtfilter.so"}) {
    MakeProgramDir(*dir_, plugins);
    return Start(TestOptions(*dir_, engine_.get()));
  }
  TMainForm& Form() { return *program_->MainForm(); }
  template <typename T>
  T* Child(const char* name) {
    // Gives null when no child has both this name and this type, and the tests use the result
    // unchecked. Renaming a widget or changing its class therefore breaks them.
    return Form().findChild<T*>(QString::fromLatin1(name));
  }
  QToolButton* Translate() { return Child<QToolButton>("btnTranslate"); }
  QAction* Action(const char* name) {
    return Form().findChild<QAction*>(QString::fromLatin1(name));
  }
  QString PathIn(const char* name) const {
    return QString::fromStdString((dir_->path() / name).string());
  }
  void Focus(QWidget* widget) {
    // A widget gets the keyboard focus only inside the active window, so the window is activated
    // first. When the check fails it leaves this helper, not the test that called it.
    QApplication::setActiveWindow(&Form());
    widget->setFocus();
    QTRY_VERIFY(widget->hasFocus());
  }

 private slots:
  void init() {
    // Earlier tests leave these globals changed, for instance StopRequested after an interrupt or
    // after closing the window.
    ResetEngineState();
    StopRequested = false;
    dir_ = std::make_unique<TempDir>();
    engine_ = std::make_unique<TestEngine>();
  }

  void cleanup() {
    // A test that failed with the gate shut would leave its worker waiting inside the engine, so
    // the gate opens before the program is destroyed. The engine is null if init did not get that
    // far.
    if (engine_ != nullptr) engine_->OpenGate();
    program_.reset();
    ResetEngineState();
  }

  void typedTextIsTranslatedIntoOutPut() {
    StartWith({"libsrtfilter.so", "libtxtfilter.so"});
    auto* input = Child<QTextEdit>("Input");
    auto* output = Child<QTextEdit>("OutPut");
    auto* filters = Child<QComboBox>("FilterList");
    auto* direction = Child<QComboBox>("LangCombo");
    QCOMPARE(direction->currentText(), QStringLiteral("Бълг / Bulg"));
    QCOMPARE(TargetLanguage.load(), kBulgarian);
    QCOMPARE(filters->count(), 2);
    // Position 1 is the plain text filter, the preselected one although the subtitle filter comes
    // first in the list.
    QCOMPARE(filters->currentIndex(), 1);

    QTest::keyClicks(input, QStringLiteral("hello world"));
    // Return starts a new paragraph, which comes back as the line break in the expected result.
    QTest::keyClick(input, Qt::Key_Return);
    QTest::keyClicks(input, QStringLiteral("second line"));
    Focus(direction);
    // One step up goes from position 1, Bulgarian, to position 0, English. TargetLanguage has to
    // follow at once, before any translation starts.
    QTest::keyClick(direction, Qt::Key_Up);
    QCOMPARE(direction->currentText(), QStringLiteral("Англ / Eng"));
    QCOMPARE(TargetLanguage.load(), kEnglish);

    // English into English: the offer of the other direction is declined.
    MessageBoxAnswerer keep(QStringLiteral("NoBtn"));
    QSignalSpy ended(&Form(), &TMainForm::WorkerEnded);
    QTest::mouseClick(Translate(), Qt::LeftButton);
    QTRY_COMPARE(output->toPlainText(), QStringLiteral("HELLO WORLD\nSECOND LINE"));
    // The text can appear before the worker has ended. The checks below describe the state after
    // the end, so this second wait has to come before them.
    QTRY_COMPARE(ended.count(), 1);
    QVERIFY(Translate()->isEnabled());
    QVERIFY(!program_->ProgressDialog()->isVisible());
    QVERIFY(!program_->Filters().IsBound());
    // Every unit was translated into English.
    QVERIFY(!engine_->Directions().empty());
    for (std::int32_t direction : engine_->Directions()) QCOMPARE(direction, kEnglish);
  }

  void withoutFiltersTranslateOnlyReenablesItself() {
    // Created before the start, because the box about the filters comes up during start-up and is
    // modal.
    MessageBoxAnswerer boxes;
    StartWith({});
    QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("Не са намерени никакви филтри!")});
    QCOMPARE(Child<QComboBox>("FilterList")->count(), 0);
    Child<QTextEdit>("Input")->setPlainText(QStringLiteral("text"));
    Child<QTextEdit>("OutPut")->setPlainText(QStringLiteral("untouched"));
    QTest::mouseClick(Translate(), Qt::LeftButton);
    // Nothing signals that no run took place, so the test lets the event loop run for a moment and
    // then looks for changes.
    QTest::qWait(50);
    QCOMPARE(Child<QTextEdit>("OutPut")->toPlainText(), QStringLiteral("untouched"));
    QVERIFY(Translate()->isEnabled());
    // Still the one box from start-up: the click did not add another.
    QCOMPARE(boxes.SeenBoxes().size(), 1u);
    QVERIFY(engine_->Tokens().empty());
  }

  void anEmptyInputGivesAnEmptyOutPut() {
    StartWith();
    Child<QTextEdit>("OutPut")->setPlainText(QStringLiteral("old result"));
    QSignalSpy finished(&Form(), &TMainForm::TranslationFinished);
    QTest::mouseClick(Translate(), Qt::LeftButton);
    // The finish is signalled for an empty document too. The old result is cleared although the
    // engine was never asked for a word.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(Child<QTextEdit>("OutPut")->toPlainText(), QString());
    QVERIFY(engine_->Tokens().empty());
  }

  void interruptEndsTheWaitAndKeepsTheFinishedPart() {
    StartWith();
    Child<QTextEdit>("Input")->setPlainText(QStringLiteral("first unit\nsecond unit"));
    Child<QTextEdit>("OutPut")->setPlainText(QStringLiteral("earlier result"));
    // With the gate shut the engine holds the worker in the middle of the first unit, which makes
    // the moment of the interrupt repeatable.
    engine_->CloseGate();
    QSignalSpy ended(&Form(), &TMainForm::WorkerEnded);
    QTest::mouseClick(Translate(), Qt::LeftButton);
    // Without this wait the interrupt could arrive before the first unit had begun, and the result
    // would hold no translated part.
    QTRY_VERIFY(engine_->Waiting());
    QVERIFY(!Translate()->isEnabled());
    QVERIFY(program_->ProgressDialog()->isVisible());

    // The window stops waiting at once; the box is not emptied meanwhile.
    QTest::mouseClick(
        program_->ProgressDialog()->findChild<QPushButton*>(QStringLiteral("BitBtn1")),
        Qt::LeftButton);
    // No waiting check stands between the click and these lines: the window has to be usable again
    // by the time the click returns, while the worker is still held at the gate.
    QVERIFY(StopRequested.load());
    QVERIFY(Translate()->isEnabled());
    QVERIFY(!program_->ProgressDialog()->isVisible());
    QCOMPARE(Child<QTextEdit>("OutPut")->toPlainText(), QStringLiteral("earlier result"));
    QVERIFY(program_->Filters().IsBound());  // the worker still uses it

    engine_->OpenGate();
    // The worker releases its filter by the time it reports its end, so the binding is checked
    // after this signal.
    QTRY_COMPARE(ended.count(), 1);
    QVERIFY(!program_->Filters().IsBound());
    // The unit in hand was finished, the second never started: the document comes back with the
    // finished unit translated and the rest as it was.
    QCOMPARE(engine_->Tokens(), (std::vector<std::u16string>{u"first", u"unit"}));
    QCOMPARE(Child<QTextEdit>("OutPut")->toPlainText(), QStringLiteral("FIRST UNIT\nsecond unit"));

    // The next run is a whole one.
    QTest::mouseClick(Translate(), Qt::LeftButton);
    QTRY_COMPARE(Child<QTextEdit>("OutPut")->toPlainText(),
                 QStringLiteral("FIRST UNIT\nSECOND UNIT"));
  }

  // Goes through a table of texts. Where the text is already in the target language a question
  // must come, and its answer decides the direction; otherwise the run must start without one. In
  // the first row Bulgarian text meets position 1, Bulgarian; Yes turns the run to English and
  // moves the box to position 0.
  void textAlreadyInTheTargetLanguageOffersTheOtherDirection() {
    struct Case {
      QString text;
      int direction;     // LangCombo's position before Translate
      QString answer;    // the button pressed, empty when no question may come
      int translatedTo;  // the direction of the run
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Добър ден, свят! 42"), 1, QStringLiteral("YesBtn"), kEnglish},
        {QStringLiteral("Добър ден"), 1, QStringLiteral("NoBtn"), kBulgarian},
        {QStringLiteral("good morning"), 0, QStringLiteral("YesBtn"), kBulgarian},
        // A Latin name in Bulgarian text, text of the other language, no letters at all.
        {QStringLiteral("Здравей, Bob"), 1, QString(), kBulgarian},
        {QStringLiteral("good morning"), 1, QString(), kBulgarian},
        {QStringLiteral("12:30 - 14:00"), 1, QString(), kBulgarian},
    };
    StartWith();
    for (const Case& c : cases) {
      // Set anew for each row, since a Yes in the row before has moved the box.
      Child<QComboBox>("LangCombo")->setCurrentIndex(c.direction);
      Child<QTextEdit>("Input")->setPlainText(c.text);
      // Where no question is expected a helper still stands by with No, so an unexpected box is
      // closed and counted instead of blocking the test.
      MessageBoxAnswerer boxes(c.answer.isEmpty() ? QStringLiteral("NoBtn") : c.answer);
      QSignalSpy finished(&Form(), &TMainForm::TranslationFinished);
      QSignalSpy ended(&Form(), &TMainForm::WorkerEnded);
      QTest::mouseClick(Translate(), Qt::LeftButton);
      QTRY_COMPARE(finished.count(), 1);
      // The next row changes the widgets and starts another run, so this worker has to be gone
      // first.
      QTRY_COMPARE(ended.count(), 1);
      if (c.answer.isEmpty()) {
        QVERIFY2(boxes.SeenBoxes().empty(), qPrintable(c.text));
      } else {
        QCOMPARE(boxes.SeenBoxes().size(), 1u);
        QCOMPARE(boxes.SeenBoxes()[0].title, QStringLiteral(" Confirmation "));
        QCOMPARE(boxes.SeenBoxes()[0].buttons,
                 (QStringList{QStringLiteral("NoBtn"), QStringLiteral("YesBtn")}));
        QCOMPARE(boxes.Texts()[0], c.direction == 1
                                       ? QStringLiteral("Текстът вече е на български. Да бъде ли "
                                                        "преведен на английски?")
                                       : QStringLiteral("Текстът вече е на английски. Да бъде ли "
                                                        "преведен на български?"));
      }
      QCOMPARE(TargetLanguage.load(), c.translatedTo);
      // Positions count from 0 and the language constants from 1, hence the difference of one.
      QCOMPARE(Child<QComboBox>("LangCombo")->currentIndex(), c.translatedTo - 1);
      // The engine collects directions over all rows, so the last entry is the one to compare.
      QCOMPARE(engine_->Directions().back(), c.translatedTo);
    }
  }

  // Interrupts a run whose worker is held at the gate and starts another immediately. The second
  // click must wait for the old worker while still handling events, because the timer that opens
  // the gate fires during that wait.
  void aRunStartedRightAfterInterruptWaitsForTheStoppedWorker() {
    StartWith();
    Child<QTextEdit>("Input")->setPlainText(QStringLiteral("first unit\nsecond unit"));
    engine_->CloseGate();
    QTest::mouseClick(Translate(), Qt::LeftButton);
    QTRY_VERIFY(engine_->Waiting());
    program_->ProgressDialog()->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    QVERIFY(Translate()->isEnabled());

    // The stopped worker still holds its filter; the new run may bind it only once it has ended.
    QSignalSpy ended(&Form(), &TMainForm::WorkerEnded);
    QTimer::singleShot(100, &Form(), [this] {
      QVERIFY(program_->Filters().IsBound());
      QVERIFY(!Form().Running());
      engine_->OpenGate();
    });
    // Returns after the old worker has ended, which is why the next line can expect a count of 1
    // without retrying.
    QTest::mouseClick(Translate(), Qt::LeftButton);
    QCOMPARE(ended.count(), 1);
    QTRY_COMPARE(Child<QTextEdit>("OutPut")->toPlainText(),
                 QStringLiteral("FIRST UNIT\nSECOND UNIT"));
    QTRY_COMPARE(ended.count(), 2);
  }

  void loadsRichAndPlainTextAndAlwaysSavesRichText() {
    MessageBoxAnswerer boxes;
    StartWith();
    auto* input = Child<QTextEdit>("Input");
    auto* output = Child<QTextEdit>("OutPut");
    const QString rtf = PathIn("in.rtf");
    // The escapes c4 and e0 are the letters Да in code page 1251, which the header of the document
    // declares.
    std::ofstream(rtf.toStdString(), std::ios::binary)
        << "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 \\'c4\\'e0 {\\b bold}\\par}";
    QVERIFY(Form().LoadFile(rtf));
    QCOMPARE(input->toPlainText(), QStringLiteral("Да bold"));
    QTextCursor cursor(input->document());
    // A cursor reports the format of the character before it. In "Да bold" position 5 follows the
    // "o", which lies inside the bold word.
    cursor.setPosition(5);
    QVERIFY(cursor.charFormat().fontWeight() >= QFont::Bold);

    const QString text = PathIn("in.txt");
    // These bytes are UTF-8: D0 94 D0 B0 is "Да" and C3 A9 is "é". Code page 1251 has no "é", so
    // reading the file in that code page would give another text.
    std::ofstream(text.toStdString(), std::ios::binary) << "\xD0\x94\xD0\xB0\n\xC3\xA9";
    QVERIFY(Form().LoadFile(text));
    QCOMPARE(input->toPlainText(), QStringLiteral("Да\né"));

    // A ".txt" name still gets rich text, and it reads back with its formatting.
    output->setHtml(QStringLiteral("Кой <b>е</b> там?"));
    const QString saved = PathIn("out.txt");
    QVERIFY(Form().SaveFile(saved));
    std::ifstream in(saved.toStdString(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    QVERIFY(bytes.starts_with("{\\rtf1"));
    QVERIFY(Form().LoadFile(saved));
    QCOMPARE(input->toPlainText(), QStringLiteral("Кой е там?"));
    cursor = QTextCursor(input->document());
    // In "Кой е там?" position 5 comes right after the bold "е" at index 4.
    cursor.setPosition(5);
    QVERIFY(cursor.charFormat().fontWeight() >= QFont::Bold);
    QVERIFY(boxes.SeenBoxes().empty());

    // Files that cannot be read are reported, and the box keeps its text.
    const QString broken = PathIn("broken.rtf");
    // The header announces 999 bytes of binary data, but just three characters follow.
    std::ofstream(broken.toStdString(), std::ios::binary) << "{\\rtf1 {\\pict\\bin999 x}}";
    QVERIFY(!Form().LoadFile(broken));
    // A ZIP package (a Word document) is no text for the box; the message says where it goes.
    const QString package = PathIn("letter.docx");
    std::ofstream(package.toStdString(), std::ios::binary)
        << std::string("PK\x03\x04\x14\0\0\0", 8);
    QVERIFY(!Form().LoadFile(package));
    QVERIFY(!Form().LoadFile(PathIn("missing.txt")));
    QVERIFY(!Form().SaveFile(PathIn("no/such/x.rtf")));
    QCOMPARE(input->toPlainText(), QStringLiteral("Кой е там?"));
    // One box for each of the four failures, in the order of the calls: broken, package, the
    // absent file, the save into an absent folder.
    QCOMPARE(boxes.SeenBoxes().size(), 4u);
    QVERIFY(boxes.Texts()[1].contains(QStringLiteral("lexmira-cli translate")));
    QVERIFY(boxes.Texts()[0].startsWith(QStringLiteral("Файлът \"") + broken));
    QVERIFY(boxes.Texts()[0].contains(QStringLiteral("binary data runs past the end")));
    QCOMPARE(boxes.SeenBoxes()[1].title, QStringLiteral(" Error "));
  }

  // Takes a subtitle file through loading, translating and saving, then compares every byte.
  // Numbers, times, tags, blank lines, CR LF and the code page have to survive; the Latin words
  // alone change.
  void aTranslatedSubtitleFileIsSavedAsTheSubtitleFileItWas() {
    MessageBoxAnswerer boxes;
    StartWith({"libsrtfilter.so", "libtxtfilter.so"});
    // Code page 1251 with CR LF, as Bulgarian subtitles mostly come.
    const QString source = PathIn("film.srt");
    std::ofstream(source.toStdString(), std::ios::binary)
        << "1\r\n00:00:01,000 --> 00:00:03,000\r\n<i>hello there,\r\nmy friend</i>\r\n\r\n"
           "2\r\n00:00:04,000 --> 00:00:06,500\r\n- \xC4\xE0 yes\r\n- no\r\n\r\n";
    QCOMPARE(Child<QComboBox>("FilterList")->currentIndex(), 1);  // plain text, the default
    QVERIFY(Form().LoadFile(source));
    // The file's name chose its filter.
    QCOMPARE(Child<QComboBox>("FilterList")->currentText(),
             QStringLiteral("DivX Subtitles (.srt)"));
    QSignalSpy finished(&Form(), &TMainForm::TranslationFinished);
    QTest::mouseClick(Translate(), Qt::LeftButton);
    QTRY_COMPARE(finished.count(), 1);

    const QString saved = PathIn("translated");
    {
      // The helper has to exist before the click, as the dialog is modal and the click returns
      // after it has closed. The block ends its life before the saved file is read.
      FileDialogAnswerer answer(saved);
      QTest::mouseClick(Child<QToolButton>("btnSave"), Qt::LeftButton);
      // The pattern of the document's own filter comes first, ahead of rich text.
      QCOMPARE(answer.filters, (QStringList{QStringLiteral("DivX Subtitles (*.srt)"),
                                            QStringLiteral("RichText файлове (*.rtf)"),
                                            QStringLiteral("Всички файлове (*)")}));
    }
    const std::string file = saved.toStdString() + ".srt";  // the filter's own extension
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    QCOMPARE(bytes, std::string("1\r\n00:00:01,000 --> 00:00:03,000\r\n<i>HELLO THERE,\r\nMY "
                                "FRIEND</i>\r\n\r\n2\r\n00:00:04,000 --> 00:00:06,500\r\n- "
                                "\xC4\xE0 YES\r\n- NO\r\n\r\n"));
    // And a SubRip parser that is none of ours reads the same subtitles in it.
    const std::string command = "/usr/bin/python3 '" + std::string(LEXMIRA_SOURCE_DIR) +
                                "/tests/filters/srt_cues.py' '" + file + "' cp1251";
    FILE* pipe = popen(command.c_str(), "r");
    QVERIFY(pipe != nullptr);
    std::string cues;
    char buffer[512];
    // Reads until the script closes its output. The text may arrive in pieces, so they are joined
    // before the comparison.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      cues.append(buffer, n);
    }
    // Zero means that the script ran and ended without an error; its output is worth comparing
    // only then.
    QCOMPARE(pclose(pipe), 0);
    // Both cues keep their number and times, and the last field is 2 for each, matching their two
    // lines of text.
    QCOMPARE(cues,
             std::string("1\t00:00:01,000\t00:00:03,000\t2\n2\t00:00:04,000\t00:00:06,500\t2\n"));
    QVERIFY(boxes.SeenBoxes().empty());
  }

  // The same path for a web page. The unquoted attribute, the link target and the script have to
  // come back unchanged, and the text inside the link is translated without losing the link.
  void aTranslatedWebPageIsSavedAsAPageWithItsMarkUp() {
    MessageBoxAnswerer boxes;
    StartWith({"libhtmlfilter.so", "libtxtfilter.so"});
    const QString source = PathIn("page.htm");
    std::ofstream(source.toStdString(), std::ios::binary)
        << "<html><body>\n<p class=x>hello there</p>\n<p><a href=\"a.html\">friend</a></p>\n"
           "<script>var s = \"not text\";</script>\n</body></html>\n";
    QVERIFY(Form().LoadFile(source));
    QCOMPARE(Child<QComboBox>("FilterList")->currentText(), QStringLiteral("Web Pages (.html)"));
    QSignalSpy finished(&Form(), &TMainForm::TranslationFinished);
    QTest::mouseClick(Translate(), Qt::LeftButton);
    QTRY_COMPARE(finished.count(), 1);

    const QString saved = PathIn("translated");
    {
      FileDialogAnswerer answer(saved);
      QTest::mouseClick(Child<QToolButton>("btnSave"), Qt::LeftButton);
      QCOMPARE(answer.filters.constFirst(), QStringLiteral("Web Pages (*.html)"));
    }
    // The name was given without an extension, and the page's own one was added.
    std::ifstream in(saved.toStdString() + ".html", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    QCOMPARE(QString::fromStdString(bytes),
             QStringLiteral("<html><body>\n<p class=x>HELLO THERE</p>\n<p><a href=\"a.html\">"
                            "FRIEND</a></p>\n<script>var s = \"not text\";</script>\n"
                            "</body></html>\n"));
    QVERIFY(boxes.SeenBoxes().empty());
  }

  void theFileDialogsSpeakTheInterfaceLanguage() {
    StartWith();
    const QString file = PathIn("typed.txt");
    std::ofstream(file.toStdString()) << "from a file";
    {
      FileDialogAnswerer answer(file);
      QTest::mouseClick(Child<QToolButton>("btnLoad"), Qt::LeftButton);
      QCOMPARE(answer.title, QStringLiteral("Укажете файл за зареждане"));
      QCOMPARE(answer.filters, (QStringList{QStringLiteral("Текстови файлове (*.txt)"),
                                            QStringLiteral("RichText файлове (*.rtf)"),
                                            QStringLiteral("Всички файлове (*)")}));
    }
    QCOMPARE(Child<QTextEdit>("Input")->toPlainText(), QStringLiteral("from a file"));

    // The interface starts in Bulgarian, so one switch brings English, and the next dialog has to
    // show it without a restart.
    program_->SwitchLanguage();
    const QString saved = PathIn("saved");
    {
      FileDialogAnswerer answer(saved);
      QTest::mouseClick(Child<QToolButton>("btnSave"), Qt::LeftButton);
      QCOMPARE(answer.title, QStringLiteral("Specify a filename to save the text to"));
      // After a plain text file the offer starts with rich text; no pattern for the loaded kind is
      // added, unlike with subtitles and web pages.
      QCOMPARE(answer.filters, (QStringList{QStringLiteral("RichText files (*.rtf)"),
                                            QStringLiteral("All files (*)")}));
    }
    QVERIFY(std::filesystem::exists(saved.toStdString() + ".rtf"));  // the default extension
  }

  void theTextFilesPatternFindsNamesInAnyLetterCase() {
    for (const char* name : {"lower.txt", "UPPER.TXT", "other.rtf"}) {
      std::ofstream(dir_->path() / name) << "x";
    }
    QFileDialog dialog;
    // A native dialog would not contain the Qt file model that the test looks up below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("Text files (*.txt)"));
    dialog.setDirectory(QString::fromStdString(dir_->dir()));
    auto* model = dialog.findChild<QFileSystemModel*>();
    QVERIFY(model != nullptr);
    const QModelIndex root = model->index(QString::fromStdString(dir_->path().string()));
    // What the filter does not match is hidden or disabled; the rest is listed.
    auto shown = [&] {
      QStringList names;
      for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex index = model->index(row, 0, root);
        if (model->flags(index) & Qt::ItemIsEnabled) names << index.data().toString();
      }
      // The sort is by character code, so capitals come first: "UPPER.TXT" stands before
      // "lower.txt" in the expected list.
      names.sort();
      return names;
    };
    // The file model reads the folder in the background. The retrying check calls the lambda again
    // until the names have arrived.
    QTRY_COMPARE(shown(), (QStringList{QStringLiteral("UPPER.TXT"), QStringLiteral("lower.txt")}));
  }

  void theWindowsPlaceAndTheLastFolderAreRememberedBetweenRuns() {
    StartWith();
    Form().show();
    Form().resize(720, 530);
    auto* splitter = Child<QSplitter>("Splitter1");
    splitter->setSizes({200, 300});
    // The splitter fits the requested sizes to the room it has, so the test remembers what it
    // really set rather than 200 and 300.
    const QList<int> sizes = splitter->sizes();
    const std::filesystem::path folder = dir_->path() / "texts";
    std::filesystem::create_directories(folder);
    const QString file = QString::fromStdString((folder / "a.txt").string());
    std::ofstream(file.toStdString()) << "a";
    {
      FileDialogAnswerer answer(file);
      QTest::mouseClick(Child<QToolButton>("btnLoad"), Qt::LeftButton);
    }
    QVERIFY(Form().close());
    // The first program has to be gone before the second starts; otherwise both would exist while
    // the second is being built.
    program_.reset();

    // Start is used because the program folder is already there, along with what the first run
    // stored.
    Start(TestOptions(*dir_, engine_.get()));
    Form().show();
    QCOMPARE(Form().size(), QSize(720, 530));
    QCOMPARE(Child<QSplitter>("Splitter1")->sizes(), sizes);
    FileDialogAnswerer answer(PathIn("texts/none.rtf"));
    QTest::mouseClick(Child<QToolButton>("btnSave"), Qt::LeftButton);
    // The folder was last used by the load dialog of the first run, and the save dialog of the
    // second opens in it: the two dialogs share one remembered place.
    QCOMPARE(answer.folder, QString::fromStdString(folder.string()));
  }

  void clipboardCommandsActOnlyOnTheTwoBoxes() {
    StartWith();
    Form().show();
    auto* input = Child<QTextEdit>("Input");
    auto* output = Child<QTextEdit>("OutPut");
    input->setPlainText(QStringLiteral("source"));
    input->selectAll();
    Focus(input);
    Action("CopyMI")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("source"));

    QApplication::clipboard()->setText(QStringLiteral("clip"));
    // The input box still has its text selected. A command that ignored the focus would copy
    // "source" over the clipboard, or paste into or cut from the box.
    Focus(Child<QComboBox>("FilterList"));
    Action("CopyMI")->trigger();
    Action("Paste")->trigger();
    Action("Cut")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("clip"));
    QCOMPARE(input->toPlainText(), QStringLiteral("source"));

    Focus(output);
    Action("N2")->trigger();  // the popup menu's Paste
    QCOMPARE(output->toPlainText(), QStringLiteral("clip"));
    output->selectAll();
    Action("N3")->trigger();
    QCOMPARE(output->toPlainText(), QString());
  }

  // Checks the positions as distances from the right edge. With a panel 640 wide, translate stands
  // at 640 - 23 - 3 = 614, save at 614 - 24 = 590 and load at 590 - 24 = 566.
  void theToolButtonsKeepToTheRightEdge() {
    StartWith();
    Form().show();
    for (int width : {480, 640, 1000}) {
      Form().resize(width, 400);
      // The panel follows the window's new size with a delay, so the positions are read after both
      // widths agree.
      QTRY_COMPARE(Child<QWidget>("Panel1")->width(), Form().centralWidget()->width());
      const int w = Child<QWidget>("Panel1")->width();
      auto* translate = Translate();
      auto* save = Child<QToolButton>("btnSave");
      auto* load = Child<QToolButton>("btnLoad");
      QCOMPARE(translate->width(), 23);
      QCOMPARE(translate->height(), 22);
      QCOMPARE(translate->x(), w - 23 - 3);
      QCOMPARE(save->x(), translate->x() - 23 - 1);
      QCOMPARE(load->x(), save->x() - 23 - 1);
      QVERIFY(load->isVisible());
    }
  }

  // The first round measures the Bulgarian captions, the second the English ones after a switch.
  // The window's minimum width has to be right for each, because captions differ in length.
  void atTheNarrowestWidthEverythingFitsInBothLanguages() {
    StartWith();
    Form().show();
    QMenuBar* bar = Form().menuBar();
    auto* lngButton = Child<QToolButton>("LngButton");
    for (int round = 0; round < 2; ++round) {
      if (round == 1) {
        // Switched in a wide window, which need not change its size for it.
        Form().resize(1000, 400);
        QTRY_COMPARE(Form().width(), 1000);
        program_->SwitchLanguage();
        // The switch happens in a wide window, which must keep its width even though its minimum
        // may change.
        QCOMPARE(Form().width(), 1000);
        QVERIFY(lngButton->width() >= lngButton->sizeHint().width());
      }
      Form().resize(100, 400);  // held at the minimum
      QTRY_COMPARE(Form().width(), Form().minimumWidth());
      QTRY_COMPARE(Child<QWidget>("Panel1")->width(), Form().centralWidget()->width());
      // The language button shows its whole caption, after a switch too.
      QVERIFY(lngButton->width() >= lngButton->sizeHint().width());
      // The right edge of a Qt rectangle is its last pixel, x + width - 1, so a value below the
      // bar's width means the button ends inside it.
      QVERIFY(lngButton->geometry().right() < bar->width());
      // The direction box ends before the load button starts.
      QVERIFY(Child<QComboBox>("LangCombo")->geometry().right() <
              Child<QToolButton>("btnLoad")->x());
      // No item is folded away behind the menu bar's extension button, none runs under the corner.
      auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
      QVERIFY(extension == nullptr || !extension->isVisible());
      for (QAction* action : bar->actions()) {
        const QRect item = bar->actionGeometry(action);
        // An empty rectangle would mean that the menu item was given no place, and the comparison
        // after it would prove nothing.
        QVERIFY(!item.isEmpty());
        QVERIFY2(item.right() < lngButton->x(), qPrintable(action->text()));
      }
    }
  }

  // The argument is accepted in any letter case, and another argument has no such effect. The
  // window must be hidden when Start returns and appear once events are handled.
  void hideKeepsTheWindowBackUntilTheEventLoopRuns() {
    const std::vector<std::pair<QString, bool>> cases = {{QStringLiteral("HIDE"), false},
                                                         {QStringLiteral("hide"), false},
                                                         {QStringLiteral("Hide"), false},
                                                         {QStringLiteral("other"), true},
                                                         {QString(), true}};
    for (const auto& [argument, shownAtOnce] : cases) {
      TempDir dir;
      MakeProgramDir(dir);
      Start(TestOptions(dir, engine_.get()),
            argument.isEmpty() ? QStringList{} : QStringList{argument});
      // Looked at before any event is handled. The retrying check after it runs the event loop,
      // which is what brings a hidden window up.
      QCOMPARE(Form().isVisible(), shownAtOnce);
      QTRY_VERIFY(Form().isVisible());
      // The folder of this round is removed at the end of the loop body, so the program that uses
      // it goes first.
      program_.reset();
    }
  }

  void aFileOnTheCommandLineIsLoadedWithItsFilter() {
    // As the desktop starts the program for "Open with Lexmira"; after HIDE too. A name that is
    // no file is not a document.
    for (const bool hidden : {false, true}) {
      TempDir dir;
      MakeProgramDir(dir, {"libsrtfilter.so", "libtxtfilter.so"});
      const std::string film = (dir.path() / "film.srt").string();
      std::ofstream(film, std::ios::binary) << "1\n00:00:01,000 --> 00:00:03,000\nhello\n";
      // The name that is no file comes first on purpose: it has to be skipped, not end the search
      // for a document.
      QStringList arguments{QStringLiteral("missing.srt"), QString::fromStdString(film)};
      if (hidden) arguments.prepend(QStringLiteral("HIDE"));
      Start(TestOptions(dir, engine_.get()), arguments);
      QCOMPARE(Child<QTextEdit>("Input")->toPlainText(),
               QStringLiteral("1\n00:00:01,000 --> 00:00:03,000\nhello\n"));
      QCOMPARE(Child<QComboBox>("FilterList")->currentText(),
               QStringLiteral("DivX Subtitles (.srt)"));
      program_.reset();
    }
  }

  void aDatabaseErrorIsShownAndEndsTheProgram() {
    MessageBoxAnswerer boxes;
    MakeProgramDir(*dir_);
    StartupOptions options = TestOptions(*dir_, engine_.get());
    // Replaces the database loader by one that fails, so the error path runs without a damaged
    // file.
    options.loadDatabase = [](const std::string&) { throw Error("DATA\\ATTRS.DAT is damaged"); };
    Start(std::move(options));
    // The end may be requested after Start has returned, so the test waits for it before reading
    // the exit code.
    QTRY_VERIFY(program_->Terminated());
    QCOMPARE(program_->ExitCode(), 1);
    QCOMPARE(boxes.SeenBoxes().size(), 1u);
    QCOMPARE(boxes.SeenBoxes()[0].title, QStringLiteral(" Error "));
    QCOMPARE(boxes.SeenBoxes()[0].text,
             QStringLiteral(
                 "Грешка \"DATA\\ATTRS.DAT is damaged\" при инициализиране на базата данни!"));
  }

  void withoutInterfaceTextsStartUpEnds() {
    MessageBoxAnswerer boxes;
    // The folder is made by hand with an empty filter directory, so that neither filters nor
    // interface texts are found. Start-up survives the first lack and ends at the second.
    std::filesystem::create_directories(dir_->path() / "Filter");
    program_ = std::make_unique<Program>(TestOptions(*dir_, engine_.get()));
    QVERIFY(!program_->Start({}));
    QVERIFY(program_->Terminated());
    QCOMPARE(program_->ExitCode(), 1);
    QCOMPARE(boxes.SeenBoxes().size(), 2u);  // no filters, then no texts
    QVERIFY(boxes.Texts()[1].startsWith(QStringLiteral("LoadTranslations:File not found")));
  }

  void startUpHandsTheStoredSettingsToTheEngine() {
    MakeProgramDir(*dir_);
    const QString file = SettingsFileIn(*dir_);
    std::filesystem::create_directories(std::filesystem::path(file.toStdString()).parent_path());
    // QSettings stores a space in a key as %20, so this line sets "Max Plans". Nothing else is
    // given, and the other settings have to come from defaults.
    std::ofstream(file.toStdString()) << "[General]\nMax%20Plans=40\n";
    Start(TestOptions(*dir_, engine_.get()));
    QCOMPARE(MaxPlans.load(), 40);
    QCOMPARE(Complexity.load(), 5);
    // The limit the engine works with follows the stored 40, not a default.
    QCOMPARE(CurrentLimits().activeStartLimit, 40);
    // Read while the program still runs: start-up has kept the stored value and already written
    // the defaults for the other keys.
    QSettings key(file, QSettings::IniFormat);
    QCOMPARE(key.value("Max Plans").toInt(), 40);
    QCOMPARE(key.value("Complexity").toInt(), 5);
    QCOMPARE(key.value("InterfaceLanguage").toInt(), 2);
  }

  // An ordinary close raises both stop flags, so work in progress can end, and finishes with code
  // 0, unlike the failed starts, which give 1.
  void closingTheWindowStopsEverythingAndEndsTheProgram() {
    StartWith();
    Form().show();
    QVERIFY(Form().close());
    QVERIFY(StopRequested.load());
    QVERIFY(AbortFlag.load());
    QVERIFY(program_->Terminated());
    QCOMPARE(program_->ExitCode(), 0);
  }

  void applicationMessagesReachTheirHandlerOnTheWindowThread() {
    StartWith();
    QThread* handledOn = nullptr;
    Form().MessageHook()->SetHandler(kWordRequestMessage,
                                     [&] { handledOn = QThread::currentThread(); });
    std::thread poster([] { PostApplicationMessage(kWordRequestMessage); });
    // The message is posted and the posting thread is gone before this thread handles any event,
    // so the message has to stay queued until the check below runs the loop.
    poster.join();
    PostApplicationMessage(kBrowserRequestMessage);  // no handler: dropped
    QTRY_VERIFY(handledOn != nullptr);
    QCOMPARE(handledOn, QApplication::instance()->thread());
  }

  void theHttpServiceTranslatesInTheWindowsDirection() {
    MakeProgramDir(*dir_);
    StartupOptions options = TestOptions(*dir_, engine_.get());
    // Port 0 lets the system pick a free one, so the test cannot collide with another service;
    // ServerPort then gives the real number.
    options.httpPort = 0;
    Start(std::move(options));
    QVERIFY(Form().ServerPort() > 0);
    // Position 0 is English. The request names no direction, so the service has to take it from
    // the window.
    Child<QComboBox>("LangCombo")->setCurrentIndex(0);

    const int port = Form().ServerPort();
    std::string answer;
    // The client blocks in recv, so it has a thread of its own while this one keeps handling
    // events.
    std::thread client([port, &answer] {
      const int s = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<std::uint16_t>(port));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // The announced length 7 is that of the body "a=hello". The request asks for the
        // connection to be closed, and that is what ends the reading loop.
        const std::string request = "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                    "\r\nContent-Length: 7\r\nConnection: close\r\n\r\na=hello";
        send(s, request.data(), request.size(), 0);
        char buffer[4096];
        for (ssize_t n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;) {
          answer.append(buffer, static_cast<std::size_t>(n));
        }
      }
      ::close(s);
    });
    QTRY_VERIFY_WITH_TIMEOUT(!engine_->Directions().empty(), 10000);
    // The answer is written by the client thread, so it is read only after the join.
    client.join();
    // The reply escapes every byte of the text: 48 45 4C 4C 4F are the codes of HELLO.
    QVERIFY2(answer.find("a=%48%45%4C%4C%4F") != std::string::npos, answer.c_str());
    QCOMPARE(engine_->Directions().front(), kEnglish);
  }

  void aTakenPortIsReportedInTheStatusLineAndTheLog() {
    // Another program listens on the port.
    const int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port field was left at zero, so the system chooses a free port, and getsockname tells
    // which one it became.
    QCOMPARE(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    QCOMPARE(listen(holder, 1), 0);
    socklen_t length = sizeof address;
    getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);

    MakeProgramDir(*dir_);
    StartupOptions options = TestOptions(*dir_, engine_.get());
    options.httpPort = port;
    options.logs = LogSwitches{false, true};
    // The holder keeps listening until Start has returned, so the program's own attempt to use the
    // port has to fail.
    Start(std::move(options));
    ::close(holder);
    // Zero means that the service is off. The program itself goes on, since translating in the
    // window does not need the port.
    QCOMPARE(Form().ServerPort(), 0);
    QVERIFY(!program_->Terminated());
    auto* status = Form().findChild<QStatusBar*>(QStringLiteral("StatusLine"));
    QVERIFY(status != nullptr && status->isVisible());
    const QString prefix =
        QStringLiteral("Локалната услуга за превод не можа да започне работа на порт ") +
        QString::number(port) + QStringLiteral(" и е изключена: ");
    // Just the beginning is compared, because the reason after the colon depends on the system.
    QVERIFY2(status->currentMessage().startsWith(prefix), qPrintable(status->currentMessage()));
    // The program is still running, so the entry has to be in the file without the log being
    // closed.
    std::ifstream in(dir_->path() / "Log" / "LX.LOG", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    QVERIFY2(log.find("HTTP: HttpServer: cannot listen on 127.0.0.1:" + std::to_string(port)) !=
                 std::string::npos,
             log.c_str());
  }

  void aServiceThatStartsLeavesTheStatusLineAway() {
    MakeProgramDir(*dir_);
    StartupOptions options = TestOptions(*dir_, engine_.get());
    options.httpPort = 0;
    Start(std::move(options));
    // A child of a hidden window counts as invisible in any case, so the window is shown first to
    // make the last check mean something.
    Form().show();
    QVERIFY(Form().ServerPort() > 0);
    QVERIFY(!Form().findChild<QStatusBar*>(QStringLiteral("StatusLine"))->isVisible());
  }

  void aDoubleClickOnTheTrayBringsTheWindowAndTheProgressBack() {
    StartWith();
    // The main window is hidden and the progress window open, as with a program sent to the tray
    // during a translation. Restoring has to show the first without losing the second.
    Form().hide();
    program_->ProgressDialog()->show();
    Form().RestoreFromTray();
    QVERIFY(Form().isVisible());
    QVERIFY(program_->ProgressDialog()->isVisible());
  }
};

}  // namespace lexmira::testing

// Creates the application object the widgets need and runs the slots. The generated file is
// included after it because the class with Q_OBJECT is declared in this source file, not in a
// header.
QTEST_MAIN(lexmira::testing::MainWindowTest)
#include "main_window_test.moc"
