// SPDX-License-Identifier: GPL-3.0-or-later
// "My words" driven as a user drives it, over the real engine with the small fixture data set
// (tests/translation/data): an entry typed into the table is used by the next translation of the
// main window and is still there after a restart; the dictionary window hands its word over;
// export and import give back the same table; lines of the file that are not entries are named
// by number and kept in the file.

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <fstream>
#include <sstream>

#include "app/dictionary_form.h"
#include "app/main_form.h"
#include "app/my_words_form.h"
#include "app_test_support.h"
#include "engine/load_database.h"

namespace lexmira::testing {

// Each slot works on real widgets and then compares the table, or the exact bytes of the glossary
// file, with what the user would expect. init() makes a fresh directory, a test may seed the
// glossary with WriteFile(), and Start() then builds the Program through which the widget helpers
// reach their windows, so those helpers need Start() first. A second Start() in one test is the
// restart: the program is new, while dir_ and its files stay. Buttons, actions and cell editors
// are found by object name or by visibility, so renaming a widget breaks the tests at run time,
// not at compile time.
class MyWordsTest : public QObject {
  Q_OBJECT

 private:
  // Declared before program_, so it is destroyed after it: the directory outlives the program that
  // uses its files.
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<Program> program_;

  // A failed QVERIFY in a helper returns from that helper only, so the calling test runs on with
  // the failure already recorded.
  void Start() {
    // The old program must be gone before the next is built. Assigning over it would construct the
    // new one while the old one still lived on the same directory.
    program_.reset();
    StartupOptions options = TestOptions(*dir_, nullptr);
    // No TestEngine is passed above; this loader supplies the real one from the fixture data.
    options.loadDatabase = LoadTranslator;
    program_ = std::make_unique<Program>(std::move(options));
    QVERIFY(program_->Start({}));
  }
  TMyWordsForm& Words() { return *program_->MyWordsForm(); }
  // Searches the whole child tree by type and object name. A missing widget ends the run with its
  // name, so callers use the result without a null check.
  template <typename T>
  T* In(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) qFatal("no %s", name);
    return found;
  }
  QTableWidget* Table() { return In<QTableWidget>(&Words(), "WordsTable"); }
  void Click(const char* button) {
    QTest::mouseClick(In<QPushButton>(&Words(), button), Qt::LeftButton);
  }
  void OpenWords() { In<QAction>(program_->MainForm(), "MyWordsMI")->trigger(); }

  // The editor of the cell being edited, if one is.
  QLineEdit* OpenEditor() {
    for (QLineEdit* editor : Table()->viewport()->findChildren<QLineEdit*>()) {
      // An editor that has closed can remain a hidden child until Qt deletes it later, so being
      // found is not enough.
      if (editor->isVisible()) return editor;
    }
    return nullptr;
  }
  // Types into the cell's editor, opened as Edit opens it, and commits with Enter.
  void TypeInto(int row, int column, const QString& text) {
    // The Edit button is given no cell, so the current cell has to be set before the click.
    Table()->setCurrentCell(row, column);
    Click("EditBtn");
    QLineEdit* editor = OpenEditor();
    QVERIFY(editor != nullptr);
    // insert() replaces the selection; without this the new text would be added to the old.
    editor->selectAll();
    editor->insert(text);  // as typed: key clicks carry only ASCII
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(OpenEditor() == nullptr);  // Enter commits once the events run
  }
  // Picks a choice in the cell's drop-down, by the word the file writes.
  void Choose(int row, int column, const QString& code) {
    Table()->setCurrentCell(row, column);
    Click("EditBtn");
    QComboBox* box = nullptr;
    for (QComboBox* b :
         Table()->viewport()->findChildren<QComboBox*>(QStringLiteral("ChoiceBox"))) {
      if (b->isVisible()) box = b;
    }
    QVERIFY(box != nullptr);
    // Looks up the item's data, not its caption, so "noun" is found whatever the interface
    // language.
    const int index = box->findData(code);
    // Refuses -1, a code that is not in the list, and also 0, the first item.
    QVERIFY(index > 0);
    box->setCurrentIndex(index);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex(), so the
    // signal is given by hand.
    emit box->activated(index);
    QTRY_VERIFY(!box->isVisible());
  }
  // Returns the output box's text, or a marker in place of it after a minute, so that the caller's
  // comparison fails with a readable value.
  QString Translate(const QString& text) {
    TMainForm& form = *program_->MainForm();
    form.Input()->setPlainText(text);
    // The spy is connected before the click. wait() counts only signals that come after it is
    // called, so the translation has to finish after the click has returned.
    QSignalSpy finished(&form, &TMainForm::TranslationFinished);
    QTest::mouseClick(In<QToolButton>(&form, "btnTranslate"), Qt::LeftButton);
    if (!finished.wait(60000)) return QStringLiteral("(no translation)");
    return form.OutPut()->toPlainText().trimmed();
  }
  // A missing file and an empty one both give an empty string, so comparing with "" does not tell
  // them apart.
  std::string FileText() const {
    std::ostringstream text;
    text << std::ifstream(GlossaryFileIn(*dir_), std::ios::binary).rdbuf();
    return text.str();
  }
  // Replaces the whole file, making its directory if need be, so it works before the first
  // Start(). Binary mode keeps the bytes as given.
  void WriteFile(const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(GlossaryFileIn(*dir_)).parent_path());
    std::ofstream(GlossaryFileIn(*dir_), std::ios::binary | std::ios::trunc) << text;
  }
  // Every column of the row must hold an item, since item() returns null for a cell that was never
  // set.
  QStringList Cells(int row) {
    QStringList cells;
    for (int column = 0; column < Table()->columnCount(); ++column)
      cells << Table()->item(row, column)->text();
    return cells;
  }

 private slots:
  // Runs before each test and does not start the program, which leaves room to write a glossary
  // first.
  void init() {
    ResetEngineState();
    dir_ = std::make_unique<TempDir>();
    MakeProgramDir(*dir_, {"libtxtfilter.so"}, LEXMIRA_FIXTURE_DIR);
  }
  // Runs after a failed test too. The program is destroyed first and the engine state reset after
  // it, so nothing carries over to the next test.
  void cleanup() {
    program_.reset();
    ResetEngineState();
  }

  void anEntryAddedIsUsedByTheNextTranslationAndSurvivesARestart() {
    Start();
    // The answer without an entry, to show that the later change comes from the table.
    QCOMPARE(Translate(QStringLiteral("the big houses")), QStringLiteral("големите къщи"));

    OpenWords();
    QVERIFY(Words().isVisible());
    QCOMPARE(Table()->rowCount(), 0);
    Click("AddBtn");
    QCOMPARE(Table()->rowCount(), 1);
    TypeInto(0, TMyWordsForm::kSourceColumn, QStringLiteral("house"));
    TypeInto(0, TMyWordsForm::kTargetColumn, QStringLiteral("град"));
    Choose(0, TMyWordsForm::kPartOfSpeechColumn, QStringLiteral("noun"));
    // The choice was made by its code, "noun", but the cell shows the Bulgarian caption. The
    // gender was never chosen and stays empty.
    QCOMPARE(Cells(0), (QStringList{QStringLiteral("house"), QStringLiteral("град"),
                                    QStringLiteral("съществително"), QString()}));
    QVERIFY(Words().Modified());
    Click("SaveBtn");
    QVERIFY(!Words().Modified());
    // The file holds the code, not the caption, and an empty gender at the end leaves no tab
    // behind.
    QCOMPARE(FileText(), std::string("house\tград\tnoun\n"));

    // Taken as its word, a masculine noun: plural and definite.
    QCOMPARE(Translate(QStringLiteral("the big houses")), QStringLiteral("големите градове"));

    Start();
    OpenWords();
    QCOMPARE(Table()->rowCount(), 1);
    QCOMPARE(Cells(0).first(), QStringLiteral("house"));
    QCOMPARE(Translate(QStringLiteral("the old house")), QStringLiteral("старият град"));

    // Removed and saved: the dictionary is back.
    Table()->selectRow(0);
    Click("RemoveBtn");
    Click("SaveBtn");
    QCOMPARE(FileText(), std::string());
    QCOMPARE(Translate(QStringLiteral("the old house")), QStringLiteral("старата къща"));
  }

  void theDictionaryWindowHandsItsWordOver() {
    WriteFile("city\tкъща\tnoun\n");
    Start();
    TDictionaryForm* dictionary = program_->DictionaryForm();
    In<QAction>(program_->MainForm(), "DictionaryMI")->trigger();
    QCOMPARE(In<QPushButton>(dictionary, "AddToMyWordsBtn")->text(),
             QStringLiteral("Добави в моите думи"));
    auto* word = In<QLineEdit>(dictionary, "WordEdit");

    // A word the table has not: a new entry, its translation being typed.
    word->setText(QStringLiteral(" house "));
    QTest::mouseClick(In<QPushButton>(dictionary, "AddToMyWordsBtn"), Qt::LeftButton);
    QVERIFY(Words().isVisible());
    QCOMPARE(Table()->rowCount(), 2);
    // The spaces around " house " are gone.
    QCOMPARE(Table()->item(1, 0)->text(), QStringLiteral("house"));
    // QCOMPARE wants both sides of one type, hence the cast of the column constant.
    QCOMPARE(Table()->currentColumn(), int(TMyWordsForm::kTargetColumn));
    QLineEdit* editor = OpenEditor();
    QVERIFY(editor != nullptr);
    editor->insert(QStringLiteral("хижа"));
    Click("SaveBtn");  // what is typed counts without Enter
    QCOMPARE(FileText(), std::string("city\tкъща\tnoun\nhouse\tхижа\n"));

    // A word it has, in other letters: that entry, not a second one.
    word->setText(QStringLiteral("CITY"));
    QTest::mouseClick(In<QPushButton>(dictionary, "AddToMyWordsBtn"), Qt::LeftButton);
    QCOMPARE(Table()->rowCount(), 2);
    // "CITY" finds "city" in row 0, and its translation is opened for editing.
    QCOMPARE(Table()->currentRow(), 0);
    QCOMPARE(Table()->currentColumn(), int(TMyWordsForm::kTargetColumn));
    QVERIFY(OpenEditor() != nullptr);
  }

  void exportAndImportGiveBackTheSameTable() {
    WriteFile("# mine\nhouse\tхижа\tnoun\tfem\ncity\tград\nLexmira\tLexmira\n");
    Start();
    OpenWords();
    std::vector<GlossaryRow> before = Words().Rows();
    // The comment line is not a row: four lines in the file, three entries.
    QCOMPARE(before.size(), 3u);

    const QString exported = QString::fromStdString((dir_->path() / "exported.tsv").string());
    {
      // The answerer must exist before the click, as its title is checked right after it without
      // waiting.
      FileDialogAnswerer answer(exported);
      Click("ExportBtn");
      QCOMPARE(answer.title, QStringLiteral("Изнасяне на моите думи във файл"));
    }
    std::ostringstream text;
    text << std::ifstream(exported.toStdString(), std::ios::binary).rdbuf();
    // Only entries are exported; "# mine" stays behind.
    QCOMPARE(text.str(), std::string("house\tхижа\tnoun\tfem\ncity\tград\nLexmira\tLexmira\n"));

    Table()->selectAll();
    Click("RemoveBtn");
    QCOMPARE(Table()->rowCount(), 0);
    {
      FileDialogAnswerer answer(exported);
      Click("ImportBtn");
    }
    std::vector<GlossaryRow> after = Words().Rows();
    for (GlossaryRow& row : before) row.line = 0;  // their lines were taken out
    // The comparison covers line as well, so imported rows must carry 0 there.
    QVERIFY(after == before);

    // Importing over the table replaces the entries it has and adds the others; the lines
    // that are no entries are named and left out.
    const std::string other = (dir_->path() / "other.tsv").string();
    // One entry the table has in other letters, one line without a tab, one new entry. The
    // temporary stream closes at the end of the statement, so the file is complete before it is
    // read.
    std::ofstream(other, std::ios::binary) << "CITY\tградче\nno tab\ntree\tдърво\tnoun\n";
    MessageBoxAnswerer seen;
    QVERIFY(Words().Import(QString::fromStdString(other)));
    QTRY_COMPARE(seen.SeenBoxes().size(), 1u);
    QVERIFY(seen.Texts()[0].contains(QStringLiteral("Ред 2: ")));
    // Three entries, one replaced and one added: 3 + 1 = 4.
    QCOMPARE(Table()->rowCount(), 4);
    QCOMPARE(Table()->item(1, 1)->text(), QStringLiteral("градче"));
    QCOMPARE(Table()->item(3, 0)->text(), QStringLiteral("tree"));
    Click("SaveBtn");
    // The removal was never saved, so the file still had its first text until now. The comment
    // keeps its place, the replaced entry takes the import's spelling "CITY", and "no tab" is not
    // written.
    QCOMPARE(FileText(),
             std::string("# mine\nhouse\tхижа\tnoun\tfem\nCITY\tградче\nLexmira\tLexmira\n"
                         "tree\tдърво\tnoun\n"));
  }

  void linesThatAreNoEntriesAreNamedByNumberAndKeptInTheFile() {
    WriteFile(
        "# my words\nhouse\tхижа\na line without a "
        "tab\ncity\tград\tnoun\tplural\nold\tстар\tadj\n");
    Start();
    OpenWords();
    QCOMPARE(Table()->rowCount(), 2);
    QCOMPARE(
        Words().Problems(),
        (QStringList{QStringLiteral("Ред 3: няма изходен термин и превод, разделени с табулация"),
                     QStringLiteral("Ред 4: непознат род")}));
    QVERIFY(In<QPlainTextEdit>(&Words(), "ProblemsList")->isVisible());
    QVERIFY(In<QPlainTextEdit>(&Words(), "ProblemsList")
                ->toPlainText()
                .contains(QStringLiteral("Ред 4")));

    // The entries still apply.
    QCOMPARE(Translate(QStringLiteral("the house")), QStringLiteral("хижа"));

    TypeInto(1, TMyWordsForm::kTargetColumn, QStringLiteral("вехт"));
    Click("SaveBtn");
    QCOMPARE(FileText(), std::string("# my words\nhouse\tхижа\na line without a tab\n"
                                     "city\tград\tnoun\tplural\nold\tвехт\tadj\n"));
    // The two lines were written back, so they are still reported after the save.
    QCOMPARE(Words().Problems().size(), 2);

    program_->SwitchLanguage();
    // The messages follow the interface language without the file being opened again.
    QCOMPARE(Words().Problems().at(1), QStringLiteral("Line 4: unknown gender"));
  }

  void anEntryThatIsNotRightIsNotSaved() {
    WriteFile("house\tхижа\n");
    Start();
    OpenWords();
    TypeInto(0, TMyWordsForm::kSourceColumn, QStringLiteral("house къща"));
    MessageBoxAnswerer seen;
    Click("SaveBtn");
    QTRY_COMPARE(seen.SeenBoxes().size(), 1u);
    // The message counts entries from 1, so row 0 is entry 1.
    QVERIFY(seen.Texts()[0].startsWith(QStringLiteral("Запис 1 (\"house къща\"): ")));
    QVERIFY(Words().Modified());
    QCOMPARE(FileText(), std::string("house\tхижа\n"));

    // Put right, with a row added and left empty: the entry is written, the empty row is not.
    TypeInto(0, TMyWordsForm::kSourceColumn, QStringLiteral("hut"));
    Click("AddBtn");
    Click("SaveBtn");
    QVERIFY(!Words().Modified());
    // Still the one box from before: the empty row raised no complaint.
    QCOMPARE(seen.SeenBoxes().size(), 1u);
    QCOMPARE(FileText(), std::string("hut\tхижа\n"));
    // The empty row leaves the table as well as the file.
    QCOMPARE(Table()->rowCount(), 1);
  }

  void aFileChangedMeanwhileIsReplacedOnlyWhenTheUserSaysSo() {
    WriteFile("house\tхижа\n");
    Start();
    OpenWords();
    TypeInto(0, TMyWordsForm::kTargetColumn, QStringLiteral("град"));
    WriteFile("house\tхижа\ncity\tградче\n");  // lexmira-cli glossary add, say
    {
      // The block ends this answerer before the next one is made, so that only one replies to each
      // question.
      MessageBoxAnswerer keep(QStringLiteral("NoBtn"));
      Click("SaveBtn");
      QTRY_COMPARE(keep.SeenBoxes().size(), 1u);
    }
    QCOMPARE(FileText(), std::string("house\tхижа\ncity\tградче\n"));
    MessageBoxAnswerer replace(QStringLiteral("YesBtn"));
    Click("SaveBtn");
    QTRY_COMPARE(replace.SeenBoxes().size(), 1u);
    // Yes writes the table as it stands and merges nothing: the other writer's "city" is lost.
    QCOMPARE(FileText(), std::string("house\tград\n"));
  }

  void unsavedWordsAreAskedAboutWhenTheProgramCloses() {
    Start();
    OpenWords();
    Click("AddBtn");
    TypeInto(0, TMyWordsForm::kSourceColumn, QStringLiteral("house"));
    TypeInto(0, TMyWordsForm::kTargetColumn, QStringLiteral("хижа"));
    MessageBoxAnswerer save(QStringLiteral("YesBtn"));
    program_->MainForm()->close();
    QTRY_COMPARE(save.SeenBoxes().size(), 1u);
    QVERIFY(program_->Terminated());
    // Answering Yes saved the entry before the program ended.
    QCOMPARE(FileText(), std::string("house\tхижа\n"));
  }

  void theWindowSpeaksBothLanguages() {
    WriteFile("house\tхижа\tnoun\tfem\n");
    Start();
    OpenWords();
    // Reads the widgets anew at each call, so the same lambda serves before and after the switch.
    auto texts = [this] {
      return QStringList{Words().windowTitle(),
                         In<QAction>(program_->MainForm(), "MyWordsMI")->text(),
                         In<QPushButton>(&Words(), "ImportBtn")->text(),
                         Table()->horizontalHeaderItem(TMyWordsForm::kSourceColumn)->text(),
                         Table()->item(0, TMyWordsForm::kPartOfSpeechColumn)->text(),
                         Table()->item(0, TMyWordsForm::kGenderColumn)->text()};
    };
    QCOMPARE(texts(), (QStringList{QStringLiteral("Моите думи"), QStringLiteral("Моите думи"),
                                   QStringLiteral("Внеси..."), QStringLiteral("Термин"),
                                   QStringLiteral("съществително"), QStringLiteral("женски")}));
    program_->SwitchLanguage();
    QCOMPARE(texts(), (QStringList{QStringLiteral("My words"), QStringLiteral("My words"),
                                   QStringLiteral("Import..."), QStringLiteral("Source term"),
                                   QStringLiteral("noun"), QStringLiteral("feminine")}));
    // The switch rewrites cell texts, which must not count as an edit.
    QVERIFY(!Words().Modified());
  }
};

}  // namespace lexmira::testing

// Supplies main() with an application object. The .moc include after it is needed because a
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(lexmira::testing::MyWordsTest)
#include "my_words_test.moc"
