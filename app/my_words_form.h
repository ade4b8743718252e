// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The "My words" window: the user's glossary as a table (source term, target term, part of
// speech, gender), edited in place, saved whole into the user's glossary file, which the engine
// reads again at its next translation. Lines of the file that are not entries are listed with
// their numbers and written back where they were; comments and blank lines stay too. Import
// merges a TSV file of entries into the table, Export writes the table as one.

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/glossary_file.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace lexmira {

class InterfaceTexts;

class TMyWordsForm : public QWidget {
  Q_OBJECT

 public:
  enum Column { kSourceColumn, kTargetColumn, kPartOfSpeechColumn, kGenderColumn };

  TMyWordsForm(std::string glossaryFile, const InterfaceTexts& texts);

  // Shows the window in front; without unsaved changes it shows the file as it is now.
  void Open();
  // Opens the window on the entry for the term, a new one when the table has none, with the
  // target term ready for typing.
  void AddWord(const QString& source);

  // Writes the table into the glossary file; false (shown to the user) when an entry is not
  // right, the file changed meanwhile and the user keeps it, or it cannot be written.
  bool Save();
  // Merges the entries of a TSV file into the table: an entry for a term the table has replaces
  // it. Lines that are not entries are named to the user and left out. False when the file
  // cannot be read.
  bool Import(const QString& path);
  // The table's entries into a TSV file; false (shown) when they cannot be written.
  bool Export(const QString& path);
  // Asks about unsaved changes: true when the window may go (saved or given up).
  bool ConfirmClose();

  // The column titles and the names of the choices in the language.
  void ApplyLanguage(std::int32_t language);

  std::vector<GlossaryRow> Rows() const;
  // What the file holds that is not an entry, as the window lists it.
  QStringList Problems() const;
  bool Modified() const { return modified_; }
  const std::string& GlossaryFile() const { return file_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Reload();
  void Fill(const std::vector<GlossaryRow>& rows);
  void SetRow(int row, const GlossaryRow& entry);
  void SetChoice(int row, int column, const std::string& code);
  QString ChoiceName(int column, const std::string& code) const;
  QString Text(const char* path, const char* english) const;
  int FindRow(const std::u16string& source) const;
  void EditCell(int row, int column);
  void AddClick();
  void EditClick();
  void RemoveClick();
  void ImportClick();
  void ExportClick();
  // The first entry that is not right is shown and selected; false then. Rows left empty are
  // not written and pass.
  bool CheckRows(const std::vector<GlossaryRow>& rows);
  void ShowProblems();

  std::string file_;
  const InterfaceTexts& texts_;
  std::int32_t language_;
  GlossaryDocument document_;
  // The file could not be read: writing it would lose what it holds.
  bool unreadable_ = false;
  bool modified_ = false;
  bool filling_ = false;

  QTableWidget* table_;
  QPushButton* addBtn_;
  QPushButton* editBtn_;
  QPushButton* removeBtn_;
  QPushButton* importBtn_;
  QPushButton* exportBtn_;
  QPushButton* saveBtn_;
  QPushButton* closeBtn_;
  QLabel* problemsLabel_;
  QPlainTextEdit* problemsList_;
};

}  // namespace lexmira
