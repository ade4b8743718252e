// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The program's own message box: one of four kinds, each with its title and icon, and any of the
// buttons OK, No and Yes. It is modal, always on top and made anew for each message, so no
// interface language reaches it; its texts are fixed.
//
// Any thread may ask for a box. A worker's request is shown on the user-interface thread and the
// worker waits for the answer, as a worker that reports an error must not go on before the user
// has seen it.

#include <QDialog>
#include <string_view>

class QLabel;
class QPushButton;

namespace lexmira {

enum MessageKind : int {
  kWarningMessage = 0,
  kErrorMessage = 1,
  kInformationMessage = 2,
  kConfirmationMessage = 3,
};

// The button set is a sum of these.
inline constexpr int kYesButton = 1;
inline constexpr int kNoButton = 2;
inline constexpr int kOkButton = 4;

// The answers, with the values the program has always used.
inline constexpr int kOkResult = 1;
inline constexpr int kCancelResult = 2;  // closed without a button
inline constexpr int kYesResult = 6;
inline constexpr int kNoResult = 7;

class TMsgDlg : public QDialog {
  Q_OBJECT

 public:
  TMsgDlg();

  void Prepare(std::u16string_view text, int kind, int buttons);
  void reject() override;

 private:
  QLabel* errorIcon_;
  QLabel* warningIcon_;
  QLabel* infoIcon_;
  QLabel* confirmIcon_;
  QLabel* text_;
  QPushButton* okButton_;
  QPushButton* noButton_;
  QPushButton* yesButton_;
};

// Shows the box modally and returns the answer (kOkResult, kNoResult, kYesResult, or
// kCancelResult when the box was closed otherwise).
int ShowMessageBox(std::u16string_view text, int kind, int buttons);

// With false, a worker's request returns kCancelResult at once instead of waiting for the
// user-interface thread: that thread is about to wait for the workers itself.
void AllowMessageBoxesFromWorkers(bool allowed);

}  // namespace lexmira
