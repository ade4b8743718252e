// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The progress dialog that every translation worker of the program shares: a gauge and the
// Interrupt button. Interrupt only raises StopRequested and announces itself; each worker's owner
// asks its worker to stop and stops waiting for it. The dialog never hides itself; its owner hides
// it when its run is over.

#include <QDialog>

class QProgressBar;
class QPushButton;

namespace lexmira {

class TdlgProgress : public QDialog {
  Q_OBJECT

 public:
  TdlgProgress();

  void SetGauge(int value);
  int Gauge() const;

 signals:
  void InterruptRequested();

 private:
  void Interrupt();

  QProgressBar* gauge_;
  QPushButton* bitBtn1_;
};

}  // namespace lexmira
