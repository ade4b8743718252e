// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The small list beside a picked window: every text the window could not take back in place,
// with its translation. It stays on top without taking the focus from the window beside it.

#include <QWidget>

class QTreeWidget;

namespace lexmira {

struct FloatingList;

class TFloatingListForm : public QWidget {
  Q_OBJECT

 public:
  TFloatingListForm();
  // Replaces the rows and moves beside the list's window.
  void ShowList(const FloatingList& list);
  QTreeWidget* Rows() const { return rows_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QTreeWidget* rows_;
};

}  // namespace lexmira
