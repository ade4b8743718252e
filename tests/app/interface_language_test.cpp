// SPDX-License-Identifier: GPL-3.0-or-later
// The interface language on the real windows: the texts put on at start-up, the switch in the
// menu, its record in the settings, and the texts that code chooses by the language.

#include "filters/interface_language.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <fstream>

#include "app/about_form.h"
#include "app/artwork.h"
#include "app/main_form.h"
#include "app/options_form.h"
#include "app/progress_dialog.h"
#include "app_test_support.h"
#include "tools/datac/container_writer.h"

namespace lexmira::testing {

// Drives the program's real windows in a throwaway program directory and compares what they show
// with fixed lists of Bulgarian and English texts. A test first writes any settings or data file
// it wants, then calls Start, which puts the texts on; from there the Lng action switches between
// the two languages. The number of the language, 1 for English and 2 for Bulgarian, sits in the
// global InterfaceLanguage and in the settings file, and the tests check both against the windows.
// Because a running program works in the directory and with the engine, it is destroyed before
// either of them is replaced.
class InterfaceLanguageTest : public QObject {
  Q_OBJECT

 private:
  // Members are destroyed in reverse order, so the program goes first, then the engine and the
  // directory it was using.
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<TestEngine> engine_;
  std::unique_ptr<Program> program_;

  void StoreLanguage(int language) {
    const QString file = SettingsFileIn(*dir_);
    // MakeProgramDir makes no config folder, and ofstream does not create missing folders, so
    // without this the write would be lost.
    std::filesystem::create_directories(std::filesystem::path(file.toStdString()).parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // Start reads the file. The %20 is how QSettings spells a space in an INI key.
    std::ofstream(file.toStdString())
        << "[General]\nMax%20Plans=25\nComplexity=5\nInterfaceLanguage=" << language << "\n";
  }
  void Start() {
    // The options carry a bare pointer to the engine; ownership stays with engine_, which has to
    // outlive the program.
    program_ = std::make_unique<Program>(TestOptions(*dir_, engine_.get()));
    QVERIFY(program_->Start({}));
  }
  int StoredLanguage() const {
    // A missing record reads as 0, which is neither language, so it cannot be mistaken for a
    // stored choice.
    return QSettings(SettingsFileIn(*dir_), QSettings::IniFormat)
        .value("InterfaceLanguage")
        .toInt();
  }
  template <typename T>
  T* In(QWidget* window, const char* name) {
    // The search goes through all descendants and needs both the type and the object name to
    // match. qFatal ends the process, so callers can use the result without a null check.
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) qFatal("no %s", name);
    return found;
  }
  QWidget* Main() { return program_->MainForm(); }
  QString TrayHint() { return In<QSystemTrayIcon>(Main(), "CoolTrayIcon1")->toolTip(); }
  QString OptionsTab() {
    // A tab's text belongs to the tab widget and not to the page, so it is read by index.
    auto* tabs = In<QTabWidget>(program_->OptionsForm(), "PageControl");
    return tabs->tabText(0);
  }

  // What a user reads on the windows, one component of each kind.
  QStringList Captions() {
    // The order is shared with the two lists below, since QCOMPARE compares string lists position
    // by position.
    return {Main()->windowTitle(),
            In<QMenu>(Main(), "Extras")->title(),
            In<QAction>(Main(), "DictionaryMI")->text(),
            In<QAction>(Main(), "Lng")->text(),
            In<QLabel>(Main(), "Label1")->text(),
            In<QToolButton>(Main(), "btnTranslate")->toolTip(),
            program_->OptionsForm()->windowTitle(),
            OptionsTab(),
            In<QLabel>(program_->OptionsForm(), "lTime")->text(),
            In<QPushButton>(program_->OptionsForm(), "okBtn")->text(),
            In<QPushButton>(program_->ProgressDialog(), "BitBtn1")->text()};
  }

  // The fourth text is English here because the item names the language it switches to. Trailing
  // spaces count in the comparison.
  const QStringList kBulgarianCaptions = {QStringLiteral("Norvane Lexmira 2.5.0:12"),
                                          QStringLiteral("Допълнения"),
                                          QStringLiteral("Речник"),
                                          QStringLiteral("Interface in English"),
                                          QStringLiteral("Филтър:"),
                                          QStringLiteral("Преведи"),
                                          QStringLiteral("Настройка на обкръжението"),
                                          QStringLiteral("Обкръжение"),
                                          QStringLiteral("Макс. брой на активни фрагменти - "),
                                          QStringLiteral("Запиши"),
                                          QStringLiteral("Прекъсни")};
  const QStringList kEnglishCaptions = {QStringLiteral("Norvane Lexmira 2.5.0:12"),
                                        QStringLiteral("Extras"),
                                        QStringLiteral("Dictionary"),
                                        QStringLiteral("Интерфейс на български"),
                                        QStringLiteral("Filter:"),
                                        QStringLiteral("Translate"),
                                        QStringLiteral("Environment settings"),
                                        QStringLiteral("Environment"),
                                        QStringLiteral("Max. number of active fragments - "),
                                        QStringLiteral("Save"),
                                        QStringLiteral("Interrupt")};

  QString AboutVersion() {
    QString version;
    // exec blocks in an event loop of its own, so the reader has to be queued before it. The timer
    // fires inside that loop, copies the label while the dialog is open, and accept then lets exec
    // return.
    QTimer::singleShot(0, program_->AboutForm(), [&] {
      version = In<QLabel>(program_->AboutForm(), "Version")->text();
      program_->AboutForm()->accept();
    });
    program_->AboutForm()->exec();
    return version;
  }

 private slots:
  void init() {
    // This does not name InterfaceLanguage, so a test can rely on its value only after Start.
    ResetEngineState();
    dir_ = std::make_unique<TempDir>();
    engine_ = std::make_unique<TestEngine>();
    MakeProgramDir(*dir_);
  }
  void cleanup() {
    // The program goes before ResetEngineState installs a null engine, so it never runs without
    // one.
    program_.reset();
    ResetEngineState();
  }

  void theProgramStartsInBulgarian() {
    Start();
    // No settings file was written, so this is the language in force when nothing is stored.
    QCOMPARE(InterfaceLanguage.load(), kBulgarian);
    QCOMPARE(Captions(), kBulgarianCaptions);
    QCOMPARE(TrayHint(),
             QStringLiteral("Lexmira 2.5 - Щракнете с десен бутон,\nи след това щракнете с "
                            "ляв бутон прозореца,\nкойто да бъде преведен"));
    QCOMPARE(AboutVersion(), QStringLiteral("Версия 2.5.0:12"));
  }

  void theMenuSwitchesTheLanguageBackAndForthAndStoresIt() {
    Start();
    QAction* lng = In<QAction>(Main(), "Lng");
    // The captions are read right after trigger with no event loop in between, so the switch has
    // to be complete when trigger returns.
    lng->trigger();
    QCOMPARE(InterfaceLanguage.load(), kEnglish);
    QCOMPARE(Captions(), kEnglishCaptions);
    // The choice is on disk while the program still runs, not only after it closes.
    QCOMPARE(StoredLanguage(), 1);
    QCOMPARE(TrayHint(), QStringLiteral("Lexmira 2.5 - Click the right mouse button,\nand then "
                                        "left-click the window you want translated"));
    QCOMPARE(AboutVersion(), QStringLiteral("Version 2.5.0:12"));

    lng->trigger();
    QCOMPARE(InterfaceLanguage.load(), kBulgarian);
    QCOMPARE(Captions(), kBulgarianCaptions);
    QCOMPARE(StoredLanguage(), 2);
  }

  void qtsOwnDialogsSpeakTheInterfaceLanguage() {
    // This has to equal Qt's own source text to the letter, because translate looks it up by that
    // text and returns it unchanged when no translation is found.
    const char* replace = "%1 already exists.\nDo you want to replace it?";
    auto lookIn = [] {
      // Each call builds a new dialog, so its labels are made in the language of that moment. A
      // native dialog would have no lookInLabel child to read.
      QFileDialog dialog;
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      return dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text();
    };
    Start();
    QCOMPARE(lookIn(), QStringLiteral("Преглед на:"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", replace),
             QStringLiteral("%1 вече съществува.\nИскате ли да го замените?"));
    In<QAction>(Main(), "Lng")->trigger();
    QCOMPARE(lookIn(), QStringLiteral("Look in:"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", replace), QString::fromLatin1(replace));
    In<QAction>(Main(), "Lng")->trigger();
    QCOMPARE(lookIn(), QStringLiteral("Преглед на:"));
    // Gone with the program.
    program_.reset();
    QCOMPARE(QCoreApplication::translate("QFileDialog", replace), QString::fromLatin1(replace));
  }

  void theLanguageItemShowsTheBadgeOfTheLanguageItSwitchesTo() {
    Start();
    auto picture = [this] {
      // Icons have no comparison by content, so both sides are drawn at the same size and compared
      // as images.
      return In<QAction>(Main(), "Lng")->icon().pixmap(QSize(24, 16)).toImage();
    };
    const QImage english = FlagIcon(kEnglishFlagImage).pixmap(QSize(24, 16)).toImage();
    const QImage bulgarian = FlagIcon(kBulgarianFlagImage).pixmap(QSize(24, 16)).toImage();
    // If the two badges looked alike, the comparisons below would prove nothing.
    QVERIFY(english != bulgarian);
    QCOMPARE(picture(), english);  // the Bulgarian interface offers English
    In<QAction>(Main(), "Lng")->trigger();
    QCOMPARE(picture(), bulgarian);
  }

  void aStoredChoiceIsInForceAtTheNextStart() {
    StoreLanguage(1);
    Start();
    QCOMPARE(InterfaceLanguage.load(), kEnglish);
    QCOMPARE(Captions(), kEnglishCaptions);
  }

  void aComponentWithoutATextKeepsTheOneItHas() {
    // Only the Bulgarian label exists: switching to English leaves it Bulgarian.
    const std::string bytes = datac::MaskedGzip(datac::SizedPayload(
        "MainForm.Label1;2;\"\xD4\xE8\xEB\xF2\xFA\xF0:\"\r\nMainForm.Label2;1;\"To:\"\r\n"
        "MainForm.Label2;2;\"\xCA\xFA\xEC:\"\r\n"));
    // Replaces the file that init compiled, and has to come before Start, which loads it.
    std::ofstream(dir_->path() / "DATA" / "interface.dat", std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Start();
    QCOMPARE(In<QLabel>(Main(), "Label1")->text(), QStringLiteral("Филтър:"));
    In<QAction>(Main(), "Lng")->trigger();
    QCOMPARE(In<QLabel>(Main(), "Label1")->text(), QStringLiteral("Филтър:"));
    // Label2 has a record in both languages, so its change shows that the switch did take place
    // while Label1 stayed.
    QCOMPARE(In<QLabel>(Main(), "Label2")->text(), QStringLiteral("To:"));
    // Without a record the design texts stay.
    QCOMPARE(In<QMenu>(Main(), "Extras")->title(), QStringLiteral("Extras"));
  }

  void anUnknownStoredLanguageKeepsTheDesignTexts() {
    StoreLanguage(3);
    Start();
    // The number is kept as stored and not corrected to one of the two known languages.
    QCOMPARE(InterfaceLanguage.load(), 3);
    // No record exists for language 3, so each component keeps the text it was built with, and
    // those are mixed: this label is English, the button below Bulgarian.
    QCOMPARE(In<QLabel>(Main(), "Label1")->text(), QStringLiteral("Filter:"));
    QCOMPARE(In<QPushButton>(program_->OptionsForm(), "okBtn")->text(), QStringLiteral("Запиши"));
    // Texts chosen in code are Bulgarian for anything but 1, the tray hint only for 2.
    QCOMPARE(AboutVersion(), QStringLiteral("Версия 2.5.0:12"));
    QVERIFY(TrayHint().startsWith(QStringLiteral("Lexmira 2.5 - Click")));
  }
};

}  // namespace lexmira::testing

// Widgets need a QApplication, which this macro creates. The moc include after it is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(lexmira::testing::InterfaceLanguageTest)
#include "interface_language_test.moc"
