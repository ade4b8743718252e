// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The splash window shown while the main window starts: one picture, no border, on top.

#include <QWidget>

namespace lexmira {

class TStartForm : public QWidget {
  Q_OBJECT

 public:
  explicit TStartForm(QWidget* owner);
};

}  // namespace lexmira
