// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The About box: product name, version and the web site's address, which opens in the browser.

#include <QDialog>

class QLabel;

namespace lexmira {

class TAboutForm : public QDialog {
  Q_OBJECT

 public:
  TAboutForm();

  bool eventFilter(QObject* watched, QEvent* event) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* version_;
  QLabel* label4_;
};

}  // namespace lexmira
