// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The Filters window: the table of the installed filters with their number, name, description,
// author and e-mail address.

#include <QDialog>
#include <vector>

class QTableWidget;

namespace lexmira {

struct FilterRecord;

class TdlgFilters : public QDialog {
  Q_OBJECT

 public:
  TdlgFilters();

  void ShowFilters(const std::vector<FilterRecord>& filters);

 private:
  QTableWidget* grid_;
};

}  // namespace lexmira
