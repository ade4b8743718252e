// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The Options dialog: the two engine settings as track bars. Moving "Complexity" changes the
// engine at once, so the user can try a value on the next translation before keeping it; only
// "Запиши" stores the values, and Cancel leaves the stored ones as they were (the engine keeps
// the tried value until the next confirmation or start).

#include <QDialog>
#include <string>

class QLabel;
class QSlider;
class QTabWidget;
class QPushButton;

namespace lexmira {

class Settings;

class TEoptionsForm : public QDialog {
  Q_OBJECT

 public:
  TEoptionsForm(std::string programDir, const Settings& settings);

  int ChosenMaxPlans() const;
  int ChosenComplexity() const;

 protected:
  // The stored values are shown afresh on every show, whatever was tried before.
  void showEvent(QShowEvent* event) override;

 private:
  void TimeBarChange();
  void ComplexBarChange();
  // Installs our Writer extension, with the "Преведи" button, and says how it went.
  void InstallWordButtonClick();

  std::string programDir_;
  const Settings& settings_;
  QTabWidget* pageControl_;
  QLabel* mainDirLabel_;
  QLabel* lSec_;
  QLabel* lComp_;
  QSlider* timeBar_;
  QSlider* complexBar_;
};

}  // namespace lexmira
