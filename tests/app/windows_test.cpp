// SPDX-License-Identifier: GPL-3.0-or-later
// The secondary windows: Options, Dictionary, the message box, About, Filters and the progress
// dialog, each reached the way the user reaches it.

#include <QAction>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/about_form.h"
#include "app/dictionary_form.h"
#include "app/filters_form.h"
#include "app/main_form.h"
#include "app/message_box.h"
#include "app/options_form.h"
#include "app/progress_dialog.h"
#include "app/run_state.h"
#include "app/version.h"
#include "app_test_support.h"
#include "base/encoding.h"
#include "filters/interface_language.h"

namespace lexmira::testing {

// Takes the addresses the program opens instead of the desktop's browser.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  // Kept in the order of opening, so a test can compare the sequence as well as the addresses.
  QList<QUrl> opened;

 public slots:
  // QDesktopServices finds this by the name "Open" given to setUrlHandler, which is why it must be
  // a slot taking a QUrl.
  void Open(const QUrl& url) { opened << url; }
};

// Qt Test runs each private slot below as a test of its own, with init before it and cleanup after
// it. A test calls Options to fill the program directory, changes what it needs in the result, and
// passes it to Start. After that the windows are driven through menu actions and widgets looked up
// by object name.
class WindowsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<TestEngine> engine_;
  // Declared last, so it is destroyed before the engine and the directory it works with. The
  // options hold a plain pointer to the engine, which must therefore live longer than the program.
  std::unique_ptr<Program> program_;

  void Start(StartupOptions options) {
    program_ = std::make_unique<Program>(std::move(options));
    QVERIFY(program_->Start({}));
  }
  StartupOptions Options(const std::vector<std::string>& plugins = {"libtxtfilter.so"}) {
    // The directory has to be filled before Start, because the plugins named here are the ones the
    // program finds when it starts.
    MakeProgramDir(*dir_, plugins);
    return TestOptions(*dir_, engine_.get());
  }
  template <typename T>
  T* In(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    // A wrong name ends the whole run with that name in the message, so callers can use the result
    // without a null check.
    if (found == nullptr) qFatal("no %s", name);
    return found;
  }
  QAction* Action(const char* name) { return In<QAction>(program_->MainForm(), name); }
  QSettings Stored() const { return QSettings(SettingsFileIn(*dir_), QSettings::IniFormat); }

  // Opens the Options dialog from the menu and lets act work in it while it is shown.
  void InOptions(const std::function<void(TEoptionsForm&)>& act) {
    TEoptionsForm* form = program_->OptionsForm();
    bool acted = false;
    // The menu action does not return until the dialog closes, so the work is queued beforehand
    // and runs inside the dialog's own event loop. For the same reason act must close the form, by
    // Cancel or OK, or the trigger below never comes back.
    QTimer::singleShot(0, form, [&] {
      QTRY_VERIFY(form->isVisible());
      act(*form);
      acted = true;
    });
    Action("Options")->trigger();
    // Stays false if the form never became visible, because a failed QTRY_VERIFY leaves the lambda
    // before act is called.
    QVERIFY(acted);
    QVERIFY(!form->isVisible());
  }

 private slots:
  void init() {
    ResetEngineState();
    // A process-wide flag that the interrupt test leaves set, so it is cleared here for whichever
    // test comes next.
    StopRequested = false;
    dir_ = std::make_unique<TempDir>();
    engine_ = std::make_unique<TestEngine>();
  }
  void cleanup() {
    // The program goes first, while its engine and directory still exist; the global engine state
    // is reset only once nothing uses it any more.
    program_.reset();
    ResetEngineState();
  }

  void optionsTryComplexityAtOnceAndStoreOnlyOnSave() {
    StartupOptions options = Options();
    options.logs = LogSwitches{false, true};
    Start(std::move(options));
    InOptions([&](TEoptionsForm& form) {
      QCOMPARE(In<QLabel>(&form, "MainDirLabel")->text(), QString::fromStdString(dir_->dir()));
      QCOMPARE(In<QSlider>(&form, "TimeBar")->value(), 25);
      QCOMPARE(In<QLabel>(&form, "lSec")->text(), QStringLiteral("25"));
      QCOMPARE(In<QSlider>(&form, "ComplexBar")->value(), 5);
      In<QSlider>(&form, "ComplexBar")->setValue(20);
      QCOMPARE(In<QLabel>(&form, "lComp")->text(), QStringLiteral("20"));
      QCOMPARE(Complexity.load(), 20);  // before anything is confirmed
      // The beam is four times the complexity: 20 gives 80 here, and the 12 chosen in the second
      // dialog gives 48.
      QCOMPARE(CurrentLimits().midSpanBeam, 80);
      QTest::mouseClick(In<QPushButton>(&form, "CancelBtn"), Qt::LeftButton);
    });
    // Cancel does not take back a value already tried. The engine keeps 20, while the settings
    // object and the file stay at 5, and the next dialog starts from that 5.
    QCOMPARE(Complexity.load(), 20);
    QCOMPARE(program_->UserSettings().complexity, 5);
    QCOMPARE(Stored().value("Complexity").toInt(), 5);

    InOptions([&](TEoptionsForm& form) {
      // The stored values again, whatever was tried.
      QCOMPARE(In<QSlider>(&form, "ComplexBar")->value(), 5);
      In<QSlider>(&form, "TimeBar")->setValue(40);
      QCOMPARE(In<QLabel>(&form, "lSec")->text(), QStringLiteral("40"));
      In<QSlider>(&form, "ComplexBar")->setValue(12);
      QTest::mouseClick(In<QPushButton>(&form, "okBtn"), Qt::LeftButton);
    });
    QCOMPARE(Stored().value("Max Plans").toInt(), 40);
    QCOMPARE(Stored().value("Complexity").toInt(), 12);
    // OK puts the plan limit in force as well as storing it, and the active start limit follows
    // it, 40 for 40.
    QCOMPARE(MaxPlans.load(), 40);
    QCOMPARE(CurrentLimits().activeStartLimit, 40);
    QCOMPARE(CurrentLimits().midSpanBeam, 48);

    // The event log is closed around each dialog and noted before it.
    std::ifstream in(dir_->path() / "Log" / "LX.LOG", std::ios::binary);
    // Read as raw bytes, since the log is in code page 1251; the phrases searched for are
    // converted to the same encoding first.
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    const std::string note = WideToCp1251(u"Променяне на Обкръжение.\r\n");
    const std::string closed = WideToCp1251(u"Дневникът за събития затворен на ");
    const std::string started = WideToCp1251(u"Дневникът за събития стартиран на ");
    // Each search starts where the previous one matched, which proves the order note, closed,
    // started. The last search begins just past the first note and so finds the note of the second
    // dialog.
    const std::size_t first = log.find(note);
    QVERIFY(first != std::string::npos);
    QVERIFY(log.find(closed, first) != std::string::npos);
    QVERIFY(log.find(started, log.find(closed, first)) != std::string::npos);
    QVERIFY(log.find(note, first + note.size()) != std::string::npos);
  }

  void theDictionaryLooksUpOnEnter() {
    StartupOptions options = Options();
    // Filled by the fake look-up below, which holds it by reference, so it has to stay alive as
    // long as the program may ask for a word.
    std::vector<std::pair<std::u16string, std::int32_t>> asked;
    options.lookUpWord = [&asked](const std::u16string& text, std::int32_t language) {
      asked.emplace_back(text, language);
      return u"\r\n\"" + text +
             u"\" (n) преведено от Английски означава на Български:\r\n     къща\r\n";
    };
    Start(std::move(options));
    Action("DictionaryMI")->trigger();
    TDictionaryForm* form = program_->DictionaryForm();
    QVERIFY(form->isVisible());
    QCOMPARE(In<QLabel>(form, "WordLabel")->text(),
             QStringLiteral("Въведете дума или словосъчетание:"));

    auto* word = In<QLineEdit>(form, "WordEdit");
    auto* card = In<QPlainTextEdit>(form, "TranMemo");
    QTest::keyClicks(word, QStringLiteral("house"));
    QVERIFY(card->toPlainText().isEmpty());  // typing alone looks nothing up
    QTest::keyClick(word, Qt::Key_Return);
    // The fake answers with CR LF line ends, while the text edit gives its lines back separated by
    // a single LF, hence the different expected text. The comparison is retried because the card
    // need not be filled by the time the key press returns.
    QTRY_COMPARE(card->toPlainText(),
                 QStringLiteral(
                     "\n\"house\" (n) преведено от Английски означава на Български:\n     къща\n"));
    // Five letters and one Enter led to a single question.
    QCOMPARE(asked.size(), 1u);
    QCOMPARE(asked[0].second, kBulgarian);

    // The window keeps its word and card between uses.
    form->close();
    Action("DictionaryMI")->trigger();
    QCOMPARE(word->text(), QStringLiteral("house"));
    QVERIFY(card->toPlainText().contains(QStringLiteral("къща")));
  }

  void aMinimisedDictionaryComesBackFromTheMenu() {
    Start(Options());
    TDictionaryForm* form = program_->DictionaryForm();
    Action("DictionaryMI")->trigger();
    form->showMinimized();
    QVERIFY(form->isMinimized());
    Action("DictionaryMI")->trigger();
    QVERIFY(form->isVisible());
    // Qt counts a minimised window as visible, so the check above would pass even if the menu did
    // nothing; this one shows that the window was restored.
    QVERIFY(!form->isMinimized());
  }

  void everyWindowBearsTheProgramsIcon() {
    Start(Options());
    for (QWidget* window : program_->Windows()) {
      QVERIFY2(!window->windowIcon().isNull(), qPrintable(window->objectName()));
    }
    // The message box is built on the spot rather than taken from the program's window list, so it
    // is checked separately.
    TMsgDlg box;
    QVERIFY(!box.windowIcon().isNull());
  }

  void withoutALookUpTheCardStaysAsItIs() {
    StartupOptions options = Options();
    // An empty function stands for a program without a dictionary look-up.
    options.lookUpWord = {};
    Start(std::move(options));
    TDictionaryForm* form = program_->DictionaryForm();
    Action("DictionaryMI")->trigger();
    In<QPlainTextEdit>(form, "TranMemo")->setPlainText(QStringLiteral("earlier card"));
    QTest::keyClicks(In<QLineEdit>(form, "WordEdit"), QStringLiteral("house"));
    QTest::keyClick(In<QLineEdit>(form, "WordEdit"), Qt::Key_Return);
    // Nothing can signal that a change did not happen, so the event loop gets 50 ms in which a
    // deferred look-up could still touch the card.
    QTest::qWait(50);
    QCOMPARE(In<QPlainTextEdit>(form, "TranMemo")->toPlainText(), QStringLiteral("earlier card"));
  }

  // The kind picks the title and icon, and the buttons are bits: 1 shows Yes, 2 shows No and 4
  // shows OK. So 6 is OK with No, 7 is all three, and 0 leaves the box without buttons.
  void theMessageBoxShowsItsKindAndItsButtons() {
    struct Case {
      int kind;
      int buttons;
      QString title;
      QString icon;
      QStringList shown;
    };
    const std::vector<Case> cases = {
        {0,
         4,
         QStringLiteral(" Warning "),
         QStringLiteral("WarningIcon"),
         {QStringLiteral("OKBtn")}},
        {1,
         6,
         QStringLiteral(" Error "),
         QStringLiteral("ErrorIcon"),
         {QStringLiteral("OKBtn"), QStringLiteral("NoBtn")}},
        {2, 0, QStringLiteral(" Information "), QStringLiteral("InfoIcon"), {}},
        {3,
         7,
         QStringLiteral(" Confirmation "),
         QStringLiteral("ConfirmIcon"),
         {QStringLiteral("OKBtn"), QStringLiteral("NoBtn"), QStringLiteral("YesBtn")}},
    };
    for (const Case& c : cases) {
      TMsgDlg box;
      box.Prepare(u"text", c.kind, c.buttons);
      QCOMPARE(box.windowTitle(), c.title);
      QStringList shown;
      for (const char* name : {"OKBtn", "NoBtn", "YesBtn"}) {
        // The box is never shown in this loop, so isVisible would be false for every child.
        // isVisibleTo tells whether the button would appear if the box were shown.
        if (In<QPushButton>(&box, name)->isVisibleTo(&box)) shown << QString::fromLatin1(name);
      }
      QCOMPARE(shown, c.shown);
      for (const char* icon : {"ErrorIcon", "WarningIcon", "InfoIcon", "ConfirmIcon"}) {
        QCOMPARE(In<QLabel>(&box, icon)->isVisibleTo(&box), c.icon == QLatin1String(icon));
      }
      QVERIFY(box.minimumWidth() >= 292 && box.minimumHeight() >= 119);
    }

    // The answer is the button pressed, or Cancel for a box closed without one.
    {
      // The answerer must exist before the call, because ShowMessageBox blocks until the box is
      // closed. Each one lives in its own block so that it does not answer the next box too.
      MessageBoxAnswerer no(QStringLiteral("NoBtn"));
      QCOMPARE(ShowMessageBox(u"Go on?", kConfirmationMessage, kYesButton | kNoButton), kNoResult);
    }
    {
      MessageBoxAnswerer yes(QStringLiteral("YesBtn"));
      QCOMPARE(ShowMessageBox(u"Go on?", kConfirmationMessage, kYesButton | kNoButton), kYesResult);
    }
    {
      MessageBoxAnswerer any;
      QCOMPARE(ShowMessageBox(u"No buttons", kInformationMessage, 0), kCancelResult);
    }
  }

  void aWorkersMessageIsShownOnTheWindowThreadAndWaitsForTheUser() {
    Start(Options());
    MessageBoxAnswerer boxes;
    int answer = 0;
    std::thread worker(
        [&answer] { answer = ShowMessageBox(u"from a worker", kErrorMessage, kOkButton); });
    // This wait keeps the window thread handling events, which the worker needs for its box to
    // appear. Joining first would deadlock: the worker would wait for the window thread, and the
    // window thread for the worker.
    QVERIFY(QTest::qWaitFor([&] { return !boxes.SeenBoxes().empty(); }));
    worker.join();
    // Read only after the join, so the worker's write to answer is complete.
    QCOMPARE(answer, kOkResult);
    QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("from a worker")});
  }

  void aboutShowsTheVersionAndOpensTheWebSite() {
    Start(Options());
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "Open");
    TAboutForm* about = program_->AboutForm();
    // The lambda only gathers results, and they are compared after the dialog has closed. A
    // failing comparison inside it would return before OK is clicked and leave the dialog open.
    QString version;
    bool underlined = false;
    QTimer::singleShot(0, about, [&] {
      version = In<QLabel>(about, "Version")->text();
      QLabel* link = In<QLabel>(about, "Label4");
      // The event is sent straight to the label, so the hover underline is tested without moving a
      // real pointer.
      QEvent enter(QEvent::Enter);
      QApplication::sendEvent(link, &enter);
      underlined = link->font().underline();
      QTest::mouseClick(link, Qt::LeftButton);
      QTest::mouseClick(In<QPushButton>(about, "OKButton"), Qt::LeftButton);
    });
    Action("About")->trigger();
    // The handler is registered for the whole process, so it is removed before the comparisons,
    // where a failure would leave the function early.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(version, QStringLiteral("Версия 2.5.0:12"));
    QVERIFY(underlined);
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl(Q(kWebSite))});
  }

  void theWebCommandsOpenTheSiteInTheInterfaceLanguage() {
    Start(Options());
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "Open");
    Action("N6")->trigger();
    // The program starts in Bulgarian, so the first address ends in lang=bg and the one opened
    // after this switch in lang=en.
    program_->SwitchLanguage();
    Action("WebSiteMI")->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(recorder.opened,
             (QList<QUrl>{QUrl(Q(kWebSite) + QStringLiteral("news.asp?current=1&lang=bg")),
                          QUrl(Q(kWebSite) + QStringLiteral("?lang=en"))}));
  }

  void theFiltersWindowListsTheInstalledFilters() {
    Start(Options({"libsrtfilter.so", "libtxtfilter.so"}));
    Action("FiltersMI")->trigger();
    TdlgFilters* window = program_->FiltersForm();
    QVERIFY(window->isVisible());
    auto* grid = In<QTableWidget>(window, "FilterGrid");
    QStringList header;
    for (int c = 0; c < grid->columnCount(); ++c) header << grid->horizontalHeaderItem(c)->text();
    QCOMPARE(header, (QStringList{QStringLiteral("Номер"), QStringLiteral("Име"),
                                  QStringLiteral("Описание"), QStringLiteral("Автор"),
                                  QStringLiteral("е-поща")}));
    QCOMPARE(grid->rowCount(), 2);
    const std::vector<FilterRecord>& filters = program_->Filters().Filters();
    for (int row = 0; row < 2; ++row) {
      // Rows keep the order of the filter records, but the number shown counts from 1: record 0 is
      // listed as 1.
      QCOMPARE(grid->item(row, 0)->text(), QString::number(row + 1));
      QCOMPARE(grid->item(row, 1)->text(), Q(filters[static_cast<std::size_t>(row)].name));
      QCOMPARE(grid->item(row, 2)->text(), Q(filters[static_cast<std::size_t>(row)].description));
    }
    // Every column shows its heading and its texts whole, and is at least as wide as designed.
    const std::vector<int> designed = {64, 64, 64, 64, 385};
    for (int c = 0; c < grid->columnCount(); ++c) {
      QVERIFY(grid->columnWidth(c) >= designed[static_cast<std::size_t>(c)]);
      for (int row = 0; row < grid->rowCount(); ++row) {
        // Strictly wider than the text, because a cell also needs some room around it; a column of
        // exactly the text's width would cut it short.
        QVERIFY(grid->columnWidth(c) >
                grid->fontMetrics().horizontalAdvance(grid->item(row, c)->text()));
      }
      QVERIFY(grid->columnWidth(c) >= grid->horizontalHeader()->sectionSizeHint(c));
    }
    // Shows that the column really grew past its designed 64, which the loop above would not
    // insist on.
    QVERIFY(grid->columnWidth(1) > 64);  // the names, "DivX Subtitles" and the like
    QTest::mouseClick(In<QPushButton>(window, "BitBtn1"), Qt::LeftButton);
    QVERIFY(!window->isVisible());
  }

  void interruptWithoutARunOnlySetsTheFlagsAndTheButton() {
    Start(Options());
    auto* translate = In<QToolButton>(program_->MainForm(), "btnTranslate");
    // Disabled by hand, as no run is started here, so that the check below can tell that the click
    // enabled it again.
    translate->setEnabled(false);
    QTest::mouseClick(In<QPushButton>(program_->ProgressDialog(), "BitBtn1"), Qt::LeftButton);
    QVERIFY(StopRequested.load());
    QVERIFY(!TranThreadRunning.load());
    QVERIFY(translate->isEnabled());
    // With no translation under way, the interrupt must not write anything into the output pane.
    QVERIFY(program_->MainForm()
                ->findChild<QTextEdit*>(QStringLiteral("OutPut"))
                ->toPlainText()
                .isEmpty());
  }
};

}  // namespace lexmira::testing

// Supplies main with a QApplication and runs the slots. The moc output is included after it
// because the Q_OBJECT classes are declared in this source file.
QTEST_MAIN(lexmira::testing::WindowsTest)
#include "windows_test.moc"
