// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/my_words_form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>
#include <span>

#include "app/interface_table.h"
#include "app/message_box.h"
#include "base/encoding.h"
#include "base/error.h"
#include "engine/engine_state.h"
#include "filters/interface_language.h"

namespace lexmira {

namespace {

// Lets the user edit a glossary file as a table of source term, translation, part of speech and
// gender. Reload parses the file into document_ and Fill copies its rows into the table; Save goes
// the other way, collecting Rows, checking them, combining them with document_ and writing the
// result. Lines that are no entries stay in document_ and are listed under the table. Three flags
// steer this: filling_ keeps the program's own table writes from counting as edits, modified_
// guards unsaved edits against a reload or a close, and unreadable_ blocks saving.
constexpr int kWidth = 600;
constexpr int kHeight = 400;
// Where an item keeps the file's name of a choice, and a row the line it was read from.
constexpr int kCodeRole = Qt::UserRole;
// Kept on the source cell. An imported row that is new to the table has 0 here, as it comes from
// no line of this file.
constexpr int kLineRole = Qt::UserRole + 1;

QString Q(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)); }

bool English(std::int32_t language) { return language == kEnglish; }

std::span<const std::string_view> CodesOf(int column) {
  if (column == TMyWordsForm::kPartOfSpeechColumn) return kGlossaryPartsOfSpeech;
  return kGlossaryGenders;
}

// A choice edited in place: a drop-down of the names, committed as soon as one is picked.
class ChoiceDelegate : public QStyledItemDelegate {
 public:
  // The names are asked for each time an editor opens, so a drop-down follows a change of the
  // interface language.
  ChoiceDelegate(int column, std::function<QString(const std::string&)> nameOf, QObject* parent)
      : QStyledItemDelegate(parent), column_(column), nameOf_(std::move(nameOf)) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("ChoiceBox"));
    for (std::string_view code : CodesOf(column_)) {
      // Each choice pairs the translated name with the file's code; the code travels as item data,
      // so the interface language does not affect what is stored.
      const std::string name(code);
      box->addItem(nameOf_(name), QString::fromStdString(name));
    }
    // The activated signal comes from a pick by the user, not from setCurrentIndex, so filling the
    // editor does not close it. The commit has to precede the close, which disposes of the box.
    // The casts are needed because this method is const and the signals are not.
    connect(box, &QComboBox::activated, this, [this, box] {
      emit const_cast<ChoiceDelegate*>(this)->commitData(box);
      emit const_cast<ChoiceDelegate*>(this)->closeEditor(box);
    });
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* box = static_cast<QComboBox*>(editor);
    // findData gives -1 for a code that is not in the list; the first choice is then preselected.
    box->setCurrentIndex(std::max(0, box->findData(index.data(kCodeRole).toString())));
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    auto* box = static_cast<QComboBox*>(editor);
    // Code and name are written together: Rows reads the code, the user sees the name, and the two
    // must not drift apart.
    model->setData(index, box->currentData(), kCodeRole);
    model->setData(index, box->currentText(), Qt::DisplayRole);
  }

 private:
  int column_;
  std::function<QString(const std::string&)> nameOf_;
};

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

// Why a line is not an entry, in the user's language.
std::u16string Reason(GlossaryFault fault, bool english) {
  // Without a default branch the compiler can warn when a new fault has no text here.
  switch (fault) {
    case GlossaryFault::kUnreadable:
      return english ? u"the file cannot be read" : u"файлът не може да бъде прочетен";
    case GlossaryFault::kNoTarget:
      return english ? u"no source term and target term separated by a tab"
                     : u"няма изходен термин и превод, разделени с табулация";
    case GlossaryFault::kTooManyFields:
      return english ? u"more than four fields (source, target, part of speech, gender)"
                     : u"повече от четири полета (термин, превод, част на речта, род)";
    case GlossaryFault::kNotUtf8:
      return english ? u"the line is not UTF-8 text" : u"редът не е текст в UTF-8";
    case GlossaryFault::kMixedScript:
      return english ? u"the source term is written neither all in Latin nor all in Cyrillic "
                       u"letters"
                     : u"изходният термин не е написан нито само на латиница, нито само на "
                       u"кирилица";
    case GlossaryFault::kPartOfSpeech:
      return english ? u"unknown part of speech" : u"непозната част на речта";
    case GlossaryFault::kGender:
      return english ? u"unknown gender" : u"непознат род";
  }
  return {};
}

std::u16string LineProblem(const GlossaryProblem& problem, bool english) {
  return (english ? u"Line " : u"Ред ") + Utf8ToWide(std::to_string(problem.line)) + u": " +
         Reason(problem.fault, english);
}

QStringList TsvFilters(bool english) {
  return english ? QStringList{QStringLiteral("TSV files (*.tsv)"), QStringLiteral("All files (*)")}
                 : QStringList{QStringLiteral("TSV файлове (*.tsv)"),
                               QStringLiteral("Всички файлове (*)")};
}

void ShowError(std::u16string_view text) { ShowMessageBox(text, kErrorMessage, kOkButton); }

// A row added and left empty holds nothing to keep.
bool Unfilled(const GlossaryRow& row) { return row.source.empty() && row.target.empty(); }

}  // namespace

TMyWordsForm::TMyWordsForm(std::string glossaryFile, const InterfaceTexts& texts)
    : QWidget(nullptr, Qt::Window),
      file_(std::move(glossaryFile)),
      texts_(texts),
      language_(InterfaceLanguage.load()) {
  setObjectName(QStringLiteral("MyWordsForm"));
  setWindowTitle(QStringLiteral("My words"));
  resize(kWidth, kHeight);

  table_ = new QTableWidget(0, 4, this);
  table_->setObjectName(QStringLiteral("WordsTable"));
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
  table_->horizontalHeader()->setSectionResizeMode(kSourceColumn, QHeaderView::Stretch);
  table_->horizontalHeader()->setSectionResizeMode(kTargetColumn, QHeaderView::Stretch);
  table_->verticalHeader()->setVisible(false);
  for (int column : {kPartOfSpeechColumn, kGenderColumn}) {
    // The table does not take ownership of a delegate, so each is given the table as its parent.
    // Its callback uses this form, which owns the table and so outlives the delegate's use.
    table_->setItemDelegateForColumn(
        column,
        new ChoiceDelegate(
            column, [this, column](const std::string& code) { return ChoiceName(column, code); },
            table_));
  }

  addBtn_ = MakeButton(this, "AddBtn", "Add");
  editBtn_ = MakeButton(this, "EditBtn", "Edit");
  removeBtn_ = MakeButton(this, "RemoveBtn", "Remove");
  importBtn_ = MakeButton(this, "ImportBtn", "Import...");
  exportBtn_ = MakeButton(this, "ExportBtn", "Export...");
  saveBtn_ = MakeButton(this, "SaveBtn", "Save");
  closeBtn_ = MakeButton(this, "CloseBtn", "Close");

  problemsLabel_ = new QLabel(
      QStringLiteral("These lines of the file are not entries; they stay in the file as they are:"),
      this);
  problemsLabel_->setObjectName(QStringLiteral("ProblemsLabel"));
  problemsLabel_->setWordWrap(true);
  problemsList_ = new QPlainTextEdit(this);
  problemsList_->setObjectName(QStringLiteral("ProblemsList"));
  problemsList_->setReadOnly(true);
  problemsList_->setMaximumHeight(80);

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {addBtn_, editBtn_, removeBtn_}) buttons->addWidget(b);
  buttons->addSpacing(12);
  for (QPushButton* b : {importBtn_, exportBtn_}) buttons->addWidget(b);
  buttons->addStretch(1);
  for (QPushButton* b : {saveBtn_, closeBtn_}) buttons->addWidget(b);
  auto* top = new QHBoxLayout;
  top->addWidget(table_, 1);
  top->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(problemsLabel_);
  layout->addWidget(problemsList_);

  // The signal also fires when the program itself changes items, hence the test of filling_. Code
  // that fills the table without meaning an edit must set that flag first.
  connect(table_, &QTableWidget::itemChanged, this, [this] {
    if (!filling_) modified_ = true;
  });
  connect(addBtn_, &QPushButton::clicked, this, &TMyWordsForm::AddClick);
  connect(editBtn_, &QPushButton::clicked, this, &TMyWordsForm::EditClick);
  connect(removeBtn_, &QPushButton::clicked, this, &TMyWordsForm::RemoveClick);
  connect(importBtn_, &QPushButton::clicked, this, &TMyWordsForm::ImportClick);
  connect(exportBtn_, &QPushButton::clicked, this, &TMyWordsForm::ExportClick);
  connect(saveBtn_, &QPushButton::clicked, this, &TMyWordsForm::Save);
  connect(closeBtn_, &QPushButton::clicked, this, &QWidget::close);

  // Headers and language come first, as Reload fills in choice names and problem texts in
  // language_.
  ApplyLanguage(language_);
  Reload();
}

// Looks the caption up by path and language; a negative index means there is none, and the given
// English text is used.
QString TMyWordsForm::Text(const char* path, const char* english) const {
  const int index = texts_.FindText(path, language_);
  if (index < 0) return QString::fromUtf8(english);
  return Q(texts_.Records()[static_cast<std::size_t>(index)].Caption);
}

// The path is built from the column and the code: a gender code "m" would be looked up as
// "MyWordsForm.gender_m". Without a caption the bare code is shown. An empty code means no choice
// and gives an empty cell.
QString TMyWordsForm::ChoiceName(int column, const std::string& code) const {
  if (code.empty()) return {};
  const std::string path =
      std::string(column == kPartOfSpeechColumn ? "MyWordsForm.pos_" : "MyWordsForm.gender_") +
      code;
  return Text(path.c_str(), code.c_str());
}

void TMyWordsForm::ApplyLanguage(std::int32_t language) {
  language_ = language;
  table_->setHorizontalHeaderLabels({Text("MyWordsForm.SourceColumn", "Source term"),
                                     Text("MyWordsForm.TargetColumn", "Translation"),
                                     Text("MyWordsForm.PosColumn", "Part of speech"),
                                     Text("MyWordsForm.GenderColumn", "Gender")});
  // The former value is put back at the end rather than false, so a call made during a fill would
  // not end that fill's protection.
  const bool filling = filling_;
  filling_ = true;
  for (int row = 0; row < table_->rowCount(); ++row) {
    for (int column : {kPartOfSpeechColumn, kGenderColumn}) {
      QTableWidgetItem* item = table_->item(row, column);
      // Just the shown name changes; the code under kCodeRole stays, so a switch of language is no
      // edit.
      item->setText(ChoiceName(column, item->data(kCodeRole).toString().toStdString()));
    }
  }
  filling_ = filling;
  ShowProblems();
}

void TMyWordsForm::Open() {
  // Without unsaved edits the file is read again, which brings in changes made elsewhere. With
  // them the table is left alone, as Reload would discard them.
  if (!modified_) Reload();
  // Clears the minimized bit alone, so a maximized window comes back maximized.
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

void TMyWordsForm::AddWord(const QString& source) {
  Open();
  const std::u16string term = source.trimmed().toStdU16String();
  // An empty term is not searched for, since it would match a row whose source is still blank. A
  // known term leads to its existing row instead of a second one.
  int row = term.empty() ? -1 : FindRow(term);
  if (row < 0) {
    row = table_->rowCount();
    GlossaryRow entry;
    entry.source = term;
    table_->insertRow(row);
    SetRow(row, entry);
    modified_ = true;
  }
  // With the term given, the translation is what is left to type; a blank row starts at its source
  // cell.
  EditCell(row, term.empty() ? kSourceColumn : kTargetColumn);
}

// Replaces document_ and the table with the file's contents and drops any edits, so callers test
// modified_ first where edits matter.
void TMyWordsForm::Reload() {
  unreadable_ = false;
  try {
    document_ = ParseGlossaryDocument(ReadGlossaryFile(file_), file_);
  } catch (...) {
    // The failure becomes a single problem in an otherwise empty document, so ShowProblems can
    // display it like any other. The flag unreadable_ then keeps Save from replacing a file whose
    // contents were not seen.
    document_ = GlossaryDocument{};
    document_.problems.push_back({file_, 0, CurrentExceptionMessage(), GlossaryFault::kUnreadable});
    unreadable_ = true;
  }
  Fill(document_.rows);
  // Cleared after Fill, when table and document_ agree.
  modified_ = false;
  ShowProblems();
}

void TMyWordsForm::Fill(const std::vector<GlossaryRow>& rows) {
  filling_ = true;
  // Dropping to zero rows first deletes the old items, so no cell keeps data from the previous
  // contents.
  table_->setRowCount(0);
  table_->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) SetRow(static_cast<int>(i), rows[i]);
  filling_ = false;
}

// Gives all four cells of the row an item. Rows, FindRow and ApplyLanguage use these items without
// a null test, so a row inserted elsewhere must pass through here at once. The table owns the
// items and deletes those they replace.
void TMyWordsForm::SetRow(int row, const GlossaryRow& entry) {
  auto* source = new QTableWidgetItem(Q(entry.source));
  source->setData(kLineRole, entry.line);
  table_->setItem(row, kSourceColumn, source);
  table_->setItem(row, kTargetColumn, new QTableWidgetItem(Q(entry.target)));
  SetChoice(row, kPartOfSpeechColumn, entry.partOfSpeech);
  SetChoice(row, kGenderColumn, entry.gender);
}

void TMyWordsForm::SetChoice(int row, int column, const std::string& code) {
  auto* item = new QTableWidgetItem(ChoiceName(column, code));
  item->setData(kCodeRole, QString::fromStdString(code));
  table_->setItem(row, column, item);
}

std::vector<GlossaryRow> TMyWordsForm::Rows() const {
  // What is being typed into a cell counts, though Enter has not been pressed yet.
  const QModelIndex current = table_->currentIndex();
  // The cell's item still has the old text while its editor is open. The delegate writes the
  // editor's contents into the model without closing it, so this const method can change the
  // table.
  if (QWidget* editor = current.isValid() ? table_->indexWidget(current) : nullptr) {
    table_->itemDelegateForIndex(current)->setModelData(editor, table_->model(), current);
  }
  std::vector<GlossaryRow> rows;
  rows.reserve(static_cast<std::size_t>(table_->rowCount()));
  for (int row = 0; row < table_->rowCount(); ++row) {
    GlossaryRow entry;
    // Spaces around a term or translation are dropped here, so a cell holding just spaces counts
    // as empty.
    entry.source = table_->item(row, kSourceColumn)->text().trimmed().toStdU16String();
    entry.target = table_->item(row, kTargetColumn)->text().trimmed().toStdU16String();
    entry.partOfSpeech =
        table_->item(row, kPartOfSpeechColumn)->data(kCodeRole).toString().toStdString();
    entry.gender = table_->item(row, kGenderColumn)->data(kCodeRole).toString().toStdString();
    entry.line = table_->item(row, kSourceColumn)->data(kLineRole).toInt();
    // Entry i of the result is table row i, blank rows included; CheckRows depends on that to
    // select the row at fault.
    rows.push_back(std::move(entry));
  }
  return rows;
}

// Compares GlossaryKey of both sides rather than the raw text and returns the first match from the
// top, or -1. It scans the whole table, so an import costs one scan for each entry.
int TMyWordsForm::FindRow(const std::u16string& source) const {
  const std::u16string key = GlossaryKey(source);
  for (int row = 0; row < table_->rowCount(); ++row) {
    if (GlossaryKey(table_->item(row, kSourceColumn)->text().toStdU16String()) == key) return row;
  }
  return -1;
}

void TMyWordsForm::EditCell(int row, int column) {
  table_->setCurrentCell(row, column);
  table_->scrollToItem(table_->item(row, column));
  // The cell may be open already (Edit pressed twice): its editor keeps what is typed so far.
  if (QWidget* editor = table_->indexWidget(table_->model()->index(row, column))) {
    editor->setFocus();
    return;
  }
  table_->setFocus();
  table_->editItem(table_->item(row, column));
}

// An empty term makes AddWord append a blank row and open its source cell.
void TMyWordsForm::AddClick() { AddWord(QString()); }

void TMyWordsForm::EditClick() {
  const int row = table_->currentRow();
  if (row < 0) return;
  const int column = table_->currentColumn();
  EditCell(row, column < 0 ? kTargetColumn : column);
}

void TMyWordsForm::RemoveClick() {
  std::vector<int> rows;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows())
    rows.push_back(index.row());
  // With nothing selected, the current row is taken.
  if (rows.empty() && table_->currentRow() >= 0) rows.push_back(table_->currentRow());
  // Removes from the bottom up, so the remaining numbers stay valid. With rows 1 and 3 of five,
  // removing 1 first would move row 3 to 2, and the second removal would hit the former row 4.
  std::sort(rows.rbegin(), rows.rend());
  for (int row : rows) table_->removeRow(row);
  // Removing a row does not fire itemChanged, so the edit is recorded by hand.
  if (!rows.empty()) modified_ = true;
}

// Stops at the first row that CheckGlossaryRow rejects, selects it and says why; blank rows pass.
// The rows must still be in table order with none left out. The message counts from 1, so i = 2 is
// reported as entry 3.
bool TMyWordsForm::CheckRows(const std::vector<GlossaryRow>& rows) {
  const bool english = English(language_);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    GlossaryProblem problem;
    if (Unfilled(rows[i]) || CheckGlossaryRow(rows[i], problem)) continue;
    const int row = static_cast<int>(i);
    table_->setCurrentCell(row, kSourceColumn);
    ShowError((english ? u"Entry " : u"Запис ") + Utf8ToWide(std::to_string(row + 1)) + u" (\"" +
              rows[i].source + u"\"): " + Reason(problem.fault, english) + u".");
    return false;
  }
  return true;
}

bool TMyWordsForm::Save() {
  const bool english = English(language_);
  const std::u16string name = u"\"" + Utf8ToWide(file_) + u"\"";
  if (unreadable_) {
    // Whatever the file holds would be lost.
    ShowError(english ? u"The file " + name + u" cannot be read, so it is not written over."
                      : u"Файлът " + name + u" не може да бъде прочетен, затова не се презаписва.");
    return false;
  }
  std::vector<GlossaryRow> rows = Rows();
  if (!CheckRows(rows)) return false;
  // Blank rows go after the check, as erasing them earlier would shift the indexes that CheckRows
  // uses to select a row.
  std::erase_if(rows, Unfilled);
  std::vector<std::string> now;
  try {
    now = ReadGlossaryFile(file_);
  } catch (...) {
    // A file that cannot be read now is compared as if it had no lines.
    now.clear();
  }
  // Compares the file with the lines held since the last load or save. An answer other than Yes,
  // closing the box included, leaves file and table untouched.
  if (now != document_.lines &&
      ShowMessageBox(english ? u"The file " + name +
                                   u" has been changed by another program since it was opened. "
                                   u"Replace it with this table?"
                             : u"Файлът " + name +
                                   u" е променен от друга програма, откакто е отворен. Да бъде ли "
                                   u"заменен с тази таблица?",
                     kConfirmationMessage, kYesButton | kNoButton) != kYesResult) {
    return false;
  }
  // Built from document_ as well as the rows: lines that are no entries are missing from the
  // table, and the label above the problem list says they stay in the file.
  const std::vector<std::string> lines = GlossaryDocumentLines(document_, rows);
  try {
    WriteGlossaryFile(file_, lines);
  } catch (...) {
    // On failure document_ and modified_ keep their values, so the edits remain and the user can
    // try again.
    const std::u16string reason = Utf8ToWide(CurrentExceptionMessage());
    ShowError(english ? u"Cannot save " + name + u": " + reason
                      : u"Файлът " + name + u" не може да бъде записан: " + reason);
    return false;
  }
  const int current = table_->currentRow();
  // The lines just written become the new basis: rows get their current line numbers and the next
  // save compares against this state. Fill rebuilds the rows, so the current one was noted
  // beforehand; dropped blank rows can make the table shorter, hence the range test.
  document_ = ParseGlossaryDocument(lines, file_);
  Fill(document_.rows);
  if (current >= 0 && current < table_->rowCount()) table_->setCurrentCell(current, kSourceColumn);
  modified_ = false;
  ShowProblems();
  return true;
}

// Merges another file into the table; nothing is written until Save. Reading and parsing finish
// before the table is touched, so a failure there changes nothing.
bool TMyWordsForm::Import(const QString& path) {
  const bool english = English(language_);
  GlossaryDocument imported;
  try {
    imported = ParseGlossaryDocument(ReadGlossaryFile(path.toStdString()), path.toStdString());
  } catch (...) {
    const std::u16string reason = Utf8ToWide(CurrentExceptionMessage());
    ShowError(english
                  ? u"Cannot import \"" + path.toStdU16String() + u"\": " + reason
                  : u"Файлът \"" + path.toStdU16String() + u"\" не може да бъде внесен: " + reason);
    return false;
  }
  filling_ = true;
  for (GlossaryRow entry : imported.rows) {
    // The search includes rows added earlier in this loop, so when a term occurs twice in the
    // imported file the later entry wins.
    int row = FindRow(entry.source);
    if (row < 0) {
      row = table_->rowCount();
      table_->insertRow(row);
      // The imported number counts lines of the other file and must not pass for a line of this
      // one.
      entry.line = 0;
    } else {
      entry.line = table_->item(row, kSourceColumn)->data(kLineRole).toInt();
    }
    SetRow(row, entry);
  }
  filling_ = false;
  // The signal handler ignored the changes made under filling_, so they are recorded here.
  if (!imported.rows.empty()) modified_ = true;
  if (!imported.problems.empty()) {
    std::u16string text =
        (english ? u"These lines of \"" : u"Тези редове на \"") + path.toStdU16String() +
        (english ? u"\" are not entries and were left out:" : u"\" не са думи и са пропуснати:");
    for (const GlossaryProblem& problem : imported.problems) {
      text += u"\n" + LineProblem(problem, english);
    }
    // Rejected lines give a warning, not a failure: the good entries are already in the table and
    // the result is true.
    ShowMessageBox(text, kWarningMessage, kOkButton);
  }
  return true;
}

// Writes the table as it stands, unsaved edits included, with no blank rows and no problem lines.
// It does not clear modified_, since the glossary file itself has not been saved.
bool TMyWordsForm::Export(const QString& path) {
  const bool english = English(language_);
  std::vector<GlossaryRow> rows = Rows();
  if (!CheckRows(rows)) return false;
  std::erase_if(rows, Unfilled);
  std::vector<std::string> lines;
  lines.reserve(rows.size());
  for (const GlossaryRow& row : rows) lines.push_back(GlossaryRowLine(row));
  try {
    WriteGlossaryFile(path.toStdString(), lines);
  } catch (...) {
    const std::u16string reason = Utf8ToWide(CurrentExceptionMessage());
    ShowError(english ? u"Cannot export to \"" + path.toStdU16String() + u"\": " + reason
                      : u"Файлът \"" + path.toStdU16String() + u"\" не може да бъде записан: " +
                            reason);
    return false;
  }
  return true;
}

void TMyWordsForm::ImportClick() {
  const bool english = English(language_);
  QFileDialog dialog(this);
  dialog.setObjectName(QStringLiteral("ImportDialog"));
  dialog.setWindowTitle(english ? QStringLiteral("Choose a list of words to import")
                                : QStringLiteral("Изберете списък с думи за внасяне"));
  dialog.setNameFilters(TsvFilters(english));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  Import(dialog.selectedFiles().constFirst());
}

void TMyWordsForm::ExportClick() {
  const bool english = English(language_);
  QFileDialog dialog(this);
  dialog.setObjectName(QStringLiteral("ExportDialog"));
  dialog.setWindowTitle(english ? QStringLiteral("Export my words to a file")
                                : QStringLiteral("Изнасяне на моите думи във файл"));
  dialog.setNameFilters(TsvFilters(english));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // A name typed without an extension gets one: "words" becomes "words.tsv".
  dialog.setDefaultSuffix(QStringLiteral("tsv"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  Export(dialog.selectedFiles().constFirst());
}

// Label and list are hidden together when there are no problems, which leaves their space to the
// table.
void TMyWordsForm::ShowProblems() {
  const QStringList lines = Problems();
  problemsList_->setPlainText(lines.join(QLatin1Char('\n')));
  problemsLabel_->setVisible(!lines.isEmpty());
  problemsList_->setVisible(!lines.isEmpty());
}

QStringList TMyWordsForm::Problems() const {
  const bool english = English(language_);
  QStringList lines;
  for (const GlossaryProblem& problem : document_.problems) {
    if (problem.fault == GlossaryFault::kUnreadable) {
      lines << Q(Reason(problem.fault, english)) + QStringLiteral(": ") +
                   QString::fromStdString(problem.message);
    } else {
      lines << Q(LineProblem(problem, english));
    }
  }
  return lines;
}

// Tells whether the window may close. Yes allows it if Save succeeds, so a rejected row or a
// failed write keeps the window open with its edits; closing the question without a button keeps
// it open too.
bool TMyWordsForm::ConfirmClose() {
  if (!modified_) return true;
  const bool english = English(language_);
  const int answer = ShowMessageBox(
      english ? u"Save the changes to your words?" : u"Да бъдат ли записани промените в думите ви?",
      kConfirmationMessage, kYesButton | kNoButton);
  if (answer == kYesResult) return Save();
  if (answer != kNoResult) return false;
  // Given up: the next opening shows the file as it is.
  modified_ = false;
  return true;
}

// The Close button and the window's own close control both arrive here; ignoring the event keeps
// the window open.
void TMyWordsForm::closeEvent(QCloseEvent* event) {
  if (ConfirmClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace lexmira
